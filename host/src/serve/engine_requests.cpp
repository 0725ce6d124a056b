/*
 * Carries out one engine request and returns its status, content type and bytes, without touching
 * HTTP itself. answerEngineRequest wraps runEngine, which picks the work by path and takes the
 * document from `kept` or from the request's body. Nothing is stored here: a newly opened document
 * travels back in the answer's `opened`, and the caller keeps it under the handle.
 */
#include "serve/engine_requests.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "documents/opened_document.h"

namespace plicora::host {

namespace {

SharedBytes textBytes(const std::string& text) {
  return shareBytes(Bytes(text.begin(), text.end()));
}

// `handleMember` is spliced in as it stands, so it must be empty or a whole JSON member with its
// trailing comma: "handle":"h1", with 3 equal pages gives
// {"handle":"h1","pages":3,"mixedSizes":false}.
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
  auto read = readOpenedDocument(request.source, request.name.value_or("The file"));
  // Counted first, because the next line gives `read` away.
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

EngineAnswer planAnswer(const EngineRequest& request) {
  // A plan needs both: the document comes from `kept`, the steps from `source`.
  if (!request.kept || !request.source) {
    throw std::runtime_error("a plan names the handle of an opened document");
  }
  const nlohmann::json body = parseJsonOptions(std::string_view(
      reinterpret_cast<const char*>(request.source->data()), request.source->size()));
  const nlohmann::json plan =
      request.kept->run([&](KeptSource& read) { return planFacesJson(read, body); });
  return {200, "application/json", textBytes(plan.dump()), {}, nullptr};
}

EngineAnswer pdfAnswer(SharedBytes pdf) {
  return {200, "application/pdf", std::move(pdf), {}, nullptr};
}

EngineAnswer runEngine(const EngineRequest& request) {
  if (request.path == "/api/open") {
    return openAnswer(request);
  }
  if (request.path == "/api/plan") {
    return planAnswer(request);
  }
  if (request.path == "/api/count") {
    return countAnswer(
        "", request.kept ? request.kept->run([](KeptSource& read) { return read.pageCount(); })
                         : countPagesAndSizes(request.source));
  }
  // Parsed only here, so opening, planning and counting never look at the options.
  const nlohmann::json options = parseJsonOptions(request.options.value_or("{}"));
  if (request.path == "/api/duplex-test") {
    return pdfAnswer(makeDuplexTestSheetWithParsedOptions(options));
  }
  // Every path not matched above ends here and is treated as an imposition.
  if (!request.layout) {
    throw std::runtime_error("the request names no layout");
  }
  const std::string& layout = *request.layout;
  if (request.kept) {
    return pdfAnswer(
        request.kept->run([&](KeptSource& read) { return read.impose(layout, options); }));
  }
  return pdfAnswer(imposeWithParsedOptions(layout, request.source, options));
}

}  // namespace

// A new engine path needs an entry here as well as a branch in runEngine; otherwise the server
// looks for a page file of that name.
bool isEnginePath(const std::string& path) {
  return path == "/api/count" || path == "/api/open" || path == "/api/impose" ||
         path == "/api/plan" || path == "/api/duplex-test" || path == "/api/release";
}

EngineAnswer answerEngineRequest(const EngineRequest& request) {
  try {
    return runEngine(request);
  } catch (const std::exception& error) {
    // The message is copied into the body, since `error` ends with this block.
    return {422, "text/plain; charset=utf-8", textBytes(error.what()), {}, nullptr};
  }
}

}  // namespace plicora::host
