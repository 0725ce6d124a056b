// The page's commands for documents and outputs: open, impose, release, export, print file.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/command_table.h"
#include "documents/document_store.h"

namespace plicora::host {

// Adds open_document, impose, release, export_output and write_print_file. File reads and
// writes and the engine run on worker threads; every answer arrives on the main thread. The
// store must outlive every command it serves.
void addDocumentCommands(CommandTable& commands, DocumentStore& store);

// The address at which the preview reads an output.
std::string outputUrl(std::int64_t handle);

}  // namespace plicora::host
