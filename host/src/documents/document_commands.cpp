/*
 * Turns the page's JSON commands into work on stored PDFs, each command answered through a Reply.
 * A handler reads its handle and text arguments first, on the thread that calls it, so a wrong one
 * or an unknown handle throws before any work is queued. Except for release, which answers at
 * once, the rest runs on a worker, and its value or failure text comes back through
 * answerInBackground. The work captures shared holders of a document, not its handle, so releasing
 * the handle meanwhile doesn't disturb a run. Outputs the engine makes go back into the same store
 * under new handles.
 */
#include "documents/document_commands.h"

#include <glib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/background_work.h"
#include "base/page_origin.h"
#include "documents/file_writing.h"
#include "documents/opened_document.h"
#include "documents/print_folder.h"
#include "documents/whole_file.h"

namespace plicora::host {

namespace {

// Runs `work` on a worker thread and answers with its value, or with its failure text unchanged.
void answerInBackground(WorkerPool& workers, Reply reply, std::function<Json()> work) {
  // A std::function must be copyable; holding the Reply through a shared pointer allows that,
  // while the one Reply is still moved from to answer.
  auto shared = std::make_shared<Reply>(std::move(reply));
  runInBackground<Json>(workers, std::move(work), [shared](WorkResult<Json> result) {
    if (result.value) {
      std::move(*shared).resolve(std::move(*result.value));
    } else {
      std::move(*shared).reject(std::move(result.failure));
    }
  });
}

KeptDocument requireDocument(const DocumentStore& store, std::int64_t handle) {
  auto document = store.find(handle);
  if (!document) {
    throw std::runtime_error("no document is open under the handle " + std::to_string(handle));
  }
  return *document;
}

// Only the key's presence is checked: an "options" of null passes, and what the value holds is
// judged later by the code that uses it.
Json requireOptions(const Json& args, const char* command) {
  if (!args.is_object() || !args.contains("options")) {
    throw ArgumentError(command, "options", "JSON value");
  }
  return args["options"];
}

// An output kept under a new handle, answered as the page reads it.
Json keepOutput(DocumentStore& store, const SharedBytes& output) {
  std::int64_t kept = store.keep(output);
  return Json{{"handle", kept}, {"url", outputUrl(kept)}, {"size", output->size()}};
}

void openDocument(const DocumentServices& services, const Json& args, Reply reply) {
  std::string path = requireText(args, "open_document", "path");
  DocumentStore& store = services.store;
  answerInBackground(services.workers, std::move(reply), [&store, path] {
    SharedBytes bytes = shareBytes(readWholeFile(path));
    auto read = readOpenedDocument(bytes, std::filesystem::path(path).filename().string());
    PageCount count = read->pageCount();
    // Read now, because the next line moves bytes away. The store gets its entry only after the
    // reading and the page count have succeeded, so a file that fails leaves no handle behind.
    std::size_t size = bytes->size();
    std::int64_t handle = store.keep(std::move(bytes), std::move(read));
    return Json{{"handle", handle},
                {"pages", count.pages},
                {"mixedSizes", count.mixedSizes},
                {"url", outputUrl(handle)},
                {"size", size}};
  });
}

// Runs `work` on the document as the engine read it. The run's hold on the document ends with
// the run, before the answer goes out: a document whose handle was released is freed once the
// run on it is over.
template <typename Work>
auto runEngineOn(std::shared_ptr<EngineSource>& held, Work work) {
  // The move empties the caller's capture, which is why the lambdas calling this are mutable and
  // can each run only once.
  std::shared_ptr<EngineSource> engine = std::move(held);
  return engine->run(work);
}

// A whole output, for Export, Print and the steps before them.
void impose(const DocumentServices& services, const Json& args, Reply reply) {
  std::int64_t handle = requireInt(args, "impose", "source");
  std::string layout = requireText(args, "impose", "layout");
  Json options = requireOptions(args, "impose");
  std::shared_ptr<EngineSource> engine = requireDocument(services.store, handle).engine;
  DocumentStore& store = services.store;
  answerInBackground(
      services.workers, std::move(reply), [&store, engine, layout, options]() mutable {
        SharedBytes output =
            runEngineOn(engine, [&](KeptSource& read) { return read.impose(layout, options); });
        return keepOutput(store, output);
      });
}

// Where every page, line and number of the faces asked for goes, for the preview, which draws
// them from the opened document's own pages: no PDF is made.
void plan(const DocumentServices& services, const Json& args, Reply reply) {
  std::int64_t handle = requireInt(args, "plan", "source");
  std::shared_ptr<EngineSource> engine = requireDocument(services.store, handle).engine;
  // The whole args go to the worker, since planFacesJson reads them there; what it throws reaches
  // the page as failure text, not as an exception from this call.
  answerInBackground(services.workers, std::move(reply), [engine, args]() mutable {
    return runEngineOn(engine, [&](KeptSource& read) { return planFacesJson(read, args); });
  });
}

void duplexTestSheet(const DocumentServices& services, const Json& args, Reply reply) {
  Json options = requireOptions(args, "duplex_test_sheet");
  DocumentStore& store = services.store;
  answerInBackground(services.workers, std::move(reply), [&store, options] {
    return keepOutput(store, makeDuplexTestSheetWithParsedOptions(options));
  });
}

void exportOutput(const DocumentServices& services, const Json& args, Reply reply) {
  std::int64_t handle = requireInt(args, "export_output", "handle");
  std::string path = requireText(args, "export_output", "path");
  // Checked here and not on the worker, because ChosenPaths belongs to the main thread. The match
  // is by exact text: with /a/x.pdf chosen, /a/./x.pdf is refused.
  if (!services.chosenPaths.contains(path)) {
    throw std::runtime_error(std::string(kPathNotChosen));
  }
  KeptDocument output = requireDocument(services.store, handle);
  answerInBackground(services.workers, std::move(reply), [output, path] {
    replaceFile(path, *output.bytes);
    return Json(nullptr);
  });
}

void writePrintFileCommand(const DocumentServices& services, const Json& args, Reply reply) {
  std::int64_t handle = requireInt(args, "write_print_file", "handle");
  std::string name = requireText(args, "write_print_file", "name");
  KeptDocument output = requireDocument(services.store, handle);
  // The captured output holds the bytes until the file is written; the answer is the file's full
  // path.
  answerInBackground(services.workers, std::move(reply), [output, name] {
    return Json(writePrintFile(g_get_tmp_dir(), name, *output.bytes));
  });
}

}  // namespace

// Each handler keeps its own copy of services, but the members are references, so they all work on
// the same store, workers and chosen paths.
void addDocumentCommands(CommandTable& commands, DocumentServices services) {
  commands.add("open_document", [services](const Json& args, Reply reply) {
    openDocument(services, args, std::move(reply));
  });
  commands.add("impose", [services](const Json& args, Reply reply) {
    impose(services, args, std::move(reply));
  });
  commands.add("plan", [services](const Json& args, Reply reply) {
    plan(services, args, std::move(reply));
  });
  commands.add("duplex_test_sheet", [services](const Json& args, Reply reply) {
    duplexTestSheet(services, args, std::move(reply));
  });
  commands.add("release", [services](const Json& args, Reply reply) {
    // An unknown handle is answered as success too, because the store ignores it; runs already
    // under way keep their own hold on the document.
    services.store.release(requireInt(args, "release", "handle"));
    std::move(reply).resolve(nullptr);
  });
  commands.add("export_output", [services](const Json& args, Reply reply) {
    exportOutput(services, args, std::move(reply));
  });
  commands.add("write_print_file", [services](const Json& args, Reply reply) {
    writePrintFileCommand(services, args, std::move(reply));
  });
}

}  // namespace plicora::host
