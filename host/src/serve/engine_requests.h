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
  std::optional<std::string> sheet;
  // The handle that POST /api/open keeps the document under.
  std::string handle;
  SharedBytes source;
  // The kept document a request by handle works on, instead of `source`.
  std::shared_ptr<EngineSource> kept;
};

// POST /api/count answers {"pages": n, "mixedSizes": whether the pages differ in size};
// POST /api/open the same with "handle" first, the handle the server keeps the source under;
// POST /api/impose?layout=…&options=… the output PDF (options absent: "{}");
// POST /api/impose-sheet?layout=…&options=…&sheet=k sheet face k (counted from 1) of that output
// alone, or the source itself where the layout has nothing to do, with the headers
// "Plicora-Sheets" (the faces of the whole output), "Plicora-Sheet" (the face made: k, or the last
// one when there are fewer) and "Plicora-Whole" ("true" when the answer is the source itself);
// POST /api/duplex-test?options=… the duplex test sheet for the booklet's options (the body is
// not read). A failure of the engine or of the request answers 422 with the message as plain
// text. Runs the engine in the calling thread.
EngineAnswer answerEngineRequest(const EngineRequest& request);

// True for the paths of the server's interface, all of them POST: those answerEngineRequest
// serves and POST /api/release?handle=….
bool isEnginePath(const std::string& path);

}  // namespace plicora::host
