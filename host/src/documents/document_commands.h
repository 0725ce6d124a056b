// The page's commands for documents and outputs: open, impose, release, export, print file.
#pragma once

#include "base/worker_pool.h"
#include "bridge/command_table.h"
#include "documents/chosen_paths.h"
#include "documents/document_store.h"

namespace plicora::host {

// What the document commands work with; each must outlive the commands, and the workers must
// stop before the store goes.
struct DocumentServices {
  DocumentStore& store;
  WorkerPool& workers;
  const ChosenPaths& chosenPaths;
};

// Adds open_document, plan, impose, duplex_test_sheet, release, export_output and
// write_print_file. File reads and writes and the engine run on the workers; every answer arrives
// on the main thread. An opened document is read by the engine once and kept so for every plan
// and imposition from it, until its handle is released or the store goes.
// export_output writes only to a path in `chosenPaths`; any other fails with kPathNotChosen.
void addDocumentCommands(CommandTable& commands, DocumentServices services);

}  // namespace plicora::host
