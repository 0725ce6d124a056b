// Reading a document's file whole into memory, as the engine keeps it.
#pragma once

#include <plicora/engine.h>

#include <string>

namespace plicora::host {

// The file's bytes, read into one buffer of the file's size (a file that grew since is read on
// to its end), which asks the kernel for huge pages. Throws
// std::runtime_error naming the path when the file cannot be read or is no regular file.
Bytes readWholeFile(const std::string& path);

}  // namespace plicora::host
