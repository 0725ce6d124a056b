#include "serve/engine_requests.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace plicora::host {

namespace {

SharedBytes textBytes(const std::string& text) {
  return shareBytes(Bytes(text.begin(), text.end()));
}

std::string handleMember(const EngineRequest& request) {
  return request.path == "/api/open" ? R"("handle":")" + request.handle + R"(",)" : "";
}

EngineAnswer runEngine(const EngineRequest& request) {
  if (request.path == "/api/count" || request.path == "/api/open") {
    PageCount count = countPagesAndSizes(request.source);
    return {200, "application/json",
            textBytes("{" + handleMember(request) + R"("pages":)" + std::to_string(count.pages) +
                      R"(,"mixedSizes":)" + (count.mixedSizes ? "true" : "false") + "}")};
  }
  const std::string options = request.options.value_or("{}");
  if (request.path == "/api/duplex-test") {
    return {200, "application/pdf",
            makeDuplexTestSheetWithParsedOptions(parseJsonOptions(options))};
  }
  if (!request.layout) {
    throw std::runtime_error("the request names no layout");
  }
  return {200, "application/pdf", imposeWithJsonOptions(*request.layout, request.source, options)};
}

}  // namespace

bool isEnginePath(const std::string& path) {
  return path == "/api/count" || path == "/api/open" || path == "/api/impose" ||
         path == "/api/duplex-test" || path == "/api/release";
}

EngineAnswer answerEngineRequest(const EngineRequest& request) {
  try {
    return runEngine(request);
  } catch (const std::exception& error) {
    return {422, "text/plain; charset=utf-8", textBytes(error.what())};
  }
}

}  // namespace plicora::host
