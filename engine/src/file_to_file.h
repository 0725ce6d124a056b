// A file-to-file imposition in progress on this thread.
//
// The layouts take the source as bytes; a file-to-file imposition hands them a stand-in instead
// (an empty buffer of its own). A source document loaded from the stand-in reads the source file,
// as the work needs it, and the output made from it goes to the imposition's sink instead of into
// bytes.
#pragma once

#include <qpdf/InputSource.hh>

#include <memory>

#include "plicora/engine.h"

namespace plicora {

class FileToFile {
 public:
  // Runs on this thread until destroyed; `source` and `output` must outlive it.
  FileToFile(int source, const OutputSink& output);
  ~FileToFile();
  FileToFile(const FileToFile&) = delete;
  FileToFile& operator=(const FileToFile&) = delete;

  // The imposition running on this thread whose stand-in the bytes are; null for other bytes.
  static const FileToFile* standingInFor(const SharedBytes& bytes);

  const SharedBytes& standIn() const { return standIn_; }
  // The source file as qpdf reads it.
  std::shared_ptr<InputSource> openSource() const;
  const OutputSink& output() const { return output_; }

 private:
  int source_;
  const OutputSink& output_;
  SharedBytes standIn_;
};

}  // namespace plicora
