// The engine's HTTP interface for the page in a plain browser: PDF bytes in, an answer out.
#pragma once

#include <optional>
#include <string>

#include "plicora/engine.h"

namespace plicora::host {

struct EngineAnswer {
  int status = 200;
  std::string contentType;
  SharedBytes body;
};

struct EngineRequest {
  std::string path;
  std::optional<std::string> layout;
  std::optional<std::string> options;
  // The handle that POST /api/open keeps the document under.
  std::string handle;
  SharedBytes source;
};

// POST /api/count answers {"pages": n, "mixedSizes": whether the pages differ in size};
// POST /api/open the same with "handle" first, the handle the server keeps the source under;
// POST /api/impose?layout=…&options=… the output PDF (options absent: "{}");
// POST /api/duplex-test?options=… the duplex test sheet for the booklet's options (the body is
// not read). A failure of the engine or of the request answers 422 with the message as plain
// text. Runs the engine in the calling thread.
EngineAnswer answerEngineRequest(const EngineRequest& request);

// True for the paths of the server's interface, all of them POST: those answerEngineRequest
// serves and POST /api/release?handle=….
bool isEnginePath(const std::string& path);

}  // namespace plicora::host
