// The engine's HTTP interface for the page in a plain browser: PDF bytes in, an answer out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/document_store.h"
#include "plicora/engine.h"

namespace plicora::host {

struct EngineAnswer {
  int status = 200;
  std::string contentType;
  SharedBytes body;
  // Headers beyond the content type.
  std::vector<std::pair<std::string, std::string>> headers;
  // The document POST /api/open read, to keep under the request's handle.
  std::shared_ptr<EngineSource> opened;
};

struct EngineRequest {
  std::string path;
  std::optional<std::string> layout;
  std::optional<std::string> options;
  // The handle that POST /api/open keeps the document under.
  std::string handle;
  // The body: a PDF, or a plan's steps as JSON.
  SharedBytes source;
  // The kept document a request by handle works on, instead of a PDF in `source`.
  std::shared_ptr<EngineSource> kept;
  // The name of the file POST /api/open reads, which the messages of a file that is not a PDF,
  // or is damaged, name.
  std::optional<std::string> name;
};

// POST /api/count answers {"pages": n, "mixedSizes": whether the pages differ in size};
// POST /api/open?name=… the same with "handle" first, the handle the server keeps the source
// under (a file that is not a PDF, or is damaged, fails naming the file);
// POST /api/impose?layout=…&options=… the output PDF (options absent: "{}");
// POST /api/plan?handle=… with {"steps": [...], "sheets": [...]} the face plan of the kept document
// (docs/bridge.md);
// POST /api/duplex-test?options=… the duplex test sheet for the booklet's options (the body is
// not read). A failure of the engine or of the request answers 422 with the message as plain
// text. Runs the engine in the calling thread.
EngineAnswer answerEngineRequest(const EngineRequest& request);

// True for the paths of the server's interface, all of them POST: those answerEngineRequest
// serves and POST /api/release?handle=….
bool isEnginePath(const std::string& path);

}  // namespace plicora::host
