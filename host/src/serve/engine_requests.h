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

// POST /api/count answers {"pages": n, "mixedSizes": whether the pages differ in size};
// POST /api/impose?layout=…&options=… the output PDF (options absent: "{}");
// POST /api/duplex-test?options=… the duplex test sheet for the booklet's options (the body is
// not read). A failure of the engine or of the request answers 422 with the message as plain
// text. Runs the engine in the calling thread.
EngineAnswer answerEngineRequest(const std::string& path, const std::optional<std::string>& layout,
                                 const std::optional<std::string>& options,
                                 const SharedBytes& body);

// True for the paths answerEngineRequest serves.
bool isEnginePath(const std::string& path);

}  // namespace plicora::host
