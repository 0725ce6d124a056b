#include "serve/engine_requests.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <stdexcept>

namespace plicora::host {

namespace {

SharedBytes textBytes(const std::string& text) {
  return shareBytes(Bytes(text.begin(), text.end()));
}

EngineAnswer countAnswer(const std::string& handleMember, const PageCount& count) {
  return {200,
          "application/json",
          textBytes("{" + handleMember + R"("pages":)" + std::to_string(count.pages) +
                    R"(,"mixedSizes":)" + (count.mixedSizes ? "true" : "false") + "}"),
          {},
          nullptr};
}

// The engine reads the document once; it is kept as read.
EngineAnswer openAnswer(const EngineRequest& request) {
  auto read = std::make_unique<KeptSource>(request.source);
  EngineAnswer answer = countAnswer(R"("handle":")" + request.handle + R"(",)", read->pageCount());
  answer.opened = std::make_shared<EngineSource>(request.source, std::move(read));
  return answer;
}

// Runs `work` on the kept document, or on the request's body read for this request alone.
template <typename Work>
auto runOnSource(const EngineRequest& request, Work work) {
  if (request.kept) {
    return request.kept->run(work);
  }
  KeptSource read(request.source);
  return work(read);
}

int sheetNumber(const std::optional<std::string>& text) {
  int sheet = 0;
  const char* end = text ? text->data() + text->size() : nullptr;
  if (!text || std::from_chars(text->data(), end, sheet) != std::from_chars_result{end, {}}) {
    throw std::runtime_error("the request names no sheet");
  }
  return sheet;
}

EngineAnswer sheetAnswer(const EngineRequest& request, const std::string& layout,
                         const nlohmann::json& options) {
  const int sheet = sheetNumber(request.sheet);
  SheetFace face = runOnSource(
      request, [&](KeptSource& read) { return read.imposeSheet(layout, options, sheet); });
  return {200,
          "application/pdf",
          face.pdf,
          {{"Plicora-Sheets", std::to_string(face.sheets)},
           {"Plicora-Sheet", std::to_string(face.sheet)},
           {"Plicora-Whole", face.whole ? "true" : "false"}},
          nullptr};
}

EngineAnswer pdfAnswer(SharedBytes pdf) {
  return {200, "application/pdf", std::move(pdf), {}, nullptr};
}

EngineAnswer runEngine(const EngineRequest& request) {
  if (request.path == "/api/open") {
    return openAnswer(request);
  }
  if (request.path == "/api/count") {
    return countAnswer(
        "", request.kept ? request.kept->run([](KeptSource& read) { return read.pageCount(); })
                         : countPagesAndSizes(request.source));
  }
  const nlohmann::json options = parseJsonOptions(request.options.value_or("{}"));
  if (request.path == "/api/duplex-test") {
    return pdfAnswer(makeDuplexTestSheetWithParsedOptions(options));
  }
  if (!request.layout) {
    throw std::runtime_error("the request names no layout");
  }
  const std::string& layout = *request.layout;
  if (request.path == "/api/impose-sheet") {
    return sheetAnswer(request, layout, options);
  }
  if (request.kept) {
    return pdfAnswer(
        request.kept->run([&](KeptSource& read) { return read.impose(layout, options); }));
  }
  return pdfAnswer(imposeWithParsedOptions(layout, request.source, options));
}

}  // namespace

bool isEnginePath(const std::string& path) {
  return path == "/api/count" || path == "/api/open" || path == "/api/impose" ||
         path == "/api/impose-sheet" || path == "/api/duplex-test" || path == "/api/release";
}

EngineAnswer answerEngineRequest(const EngineRequest& request) {
  try {
    return runEngine(request);
  } catch (const std::exception& error) {
    return {422, "text/plain; charset=utf-8", textBytes(error.what()), {}, nullptr};
  }
}

}  // namespace plicora::host
