/*
 * Keeps a per-thread pointer to the imposition in progress, set on construction and cleared on
 * destruction, through which code given only bytes finds the source and sink.
 */
#include "file_to_file.h"

#include "file_source.h"

namespace plicora {
namespace {

thread_local const FileToFile* running = nullptr;

}  // namespace

FileToFile::FileToFile(int source, const OutputSink& output)
    : source_(source), output_(output), standIn_(shareBytes({})) {
  running = this;
}

FileToFile::~FileToFile() {
  running = nullptr;
}

// With no imposition running on this thread, the answer is null whatever the bytes.
const FileToFile* FileToFile::standingInFor(const SharedBytes& bytes) {
  return running != nullptr && running->standIn_ == bytes ? running : nullptr;
}

std::shared_ptr<InputSource> FileToFile::openSource() const {
  return std::make_shared<FileSource>(source_, "source PDF");
}

}  // namespace plicora
