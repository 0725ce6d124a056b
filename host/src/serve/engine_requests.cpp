#include "serve/engine_requests.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace plicora::host {

namespace {

SharedBytes textBytes(const std::string& text) {
  return shareBytes(Bytes(text.begin(), text.end()));
}

EngineAnswer runEngine(const std::string& path, const std::optional<std::string>& layout,
                       const std::optional<std::string>& options, const SharedBytes& body) {
  if (path == "/api/count") {
    PageCount count = countPagesAndSizes(body);
    return {200, "application/json",
            textBytes(R"({"pages":)" + std::to_string(count.pages) + R"(,"mixedSizes":)" +
                      (count.mixedSizes ? "true" : "false") + "}")};
  }
  if (path == "/api/duplex-test") {
    return {200, "application/pdf",
            makeDuplexTestSheetWithParsedOptions(parseJsonOptions(options.value_or("{}")))};
  }
  if (!layout) {
    throw std::runtime_error("the request names no layout");
  }
  return {200, "application/pdf", imposeWithJsonOptions(*layout, body, options.value_or("{}"))};
}

}  // namespace

bool isEnginePath(const std::string& path) {
  return path == "/api/count" || path == "/api/impose" || path == "/api/duplex-test";
}

EngineAnswer answerEngineRequest(const std::string& path, const std::optional<std::string>& layout,
                                 const std::optional<std::string>& options,
                                 const SharedBytes& body) {
  try {
    return runEngine(path, layout, options, body);
  } catch (const std::exception& error) {
    return {422, "text/plain; charset=utf-8", textBytes(error.what())};
  }
}

}  // namespace plicora::host
