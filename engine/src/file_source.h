// A PDF file as qpdf reads it: from an open descriptor, through a window of the file held in
// memory, so that qpdf's many small reads from many places cost no system call while they fall
// into the window, and the file is never held whole.
#pragma once

#include <qpdf/InputSource.hh>

#include <memory>
#include <string>

namespace plicora {

class FileSource : public InputSource {
 public:
  // Reads the descriptor (a regular file; its own offset is left alone) under the name, which
  // qpdf's messages show.
  FileSource(int descriptor, std::string name);

  qpdf_offset_t findAndSkipNextEOL() override;
  const std::string& getName() const override { return name_; }
  qpdf_offset_t tell() override { return position_; }
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override { position_ = 0; }
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char) override;

 private:
  // Moves the window to the position unless the window holds it; false at the end of the file.
  bool holdPosition();
  // Reads up to `length` bytes at the offset, fewer only at the end of the file.
  std::size_t readAt(qpdf_offset_t offset, char* buffer, std::size_t length) const;

  int descriptor_;
  std::string name_;
  qpdf_offset_t size_;
  qpdf_offset_t position_ = 0;
  std::unique_ptr<char[]> window_;
  qpdf_offset_t windowStart_ = 0;
  qpdf_offset_t windowLength_ = 0;
};

}  // namespace plicora
