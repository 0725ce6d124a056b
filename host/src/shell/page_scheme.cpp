/*
 * Answers the web view's requests for the page's own scheme from memory. The path decides the
 * route: an output handle leads to a PDF held by the output source, with range support, and other
 * paths lead to the bundled page files. Each route fills an Answer, and one function turns that
 * into the WebKit response with the common headers. The output source is stored on the heap at
 * registration, because requests arrive long after that call has returned.
 */
#include "shell/page_scheme.h"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/page_origin.h"
#include "shell/asset_store.h"
#include "shell/byte_range.h"

namespace plicora::host {

namespace {

struct Answer {
  int status = 200;
  // Needed for errors too: respond reads its size without a null check.
  GBytesPtr body;
  std::string contentType;
  std::string contentRange;
};

// A GBytes view of shared output bytes that keeps them alive without copying.
GBytesPtr bytesOf(plicora::SharedBytes output) {
  // GBytes stores only a raw pointer, so this heap copy holds a share of the output until the free
  // function deletes it.
  auto* keeper = new plicora::SharedBytes(std::move(output));
  return GBytesPtr(g_bytes_new_with_free_func(
      (*keeper)->data(), (*keeper)->size(),
      [](gpointer data) { delete static_cast<plicora::SharedBytes*>(data); }, keeper));
}

Answer notFound() {
  // The 9 is the length of "not found" without its terminator; the static text is not copied.
  return Answer{
      404, GBytesPtr(g_bytes_new_static("not found", 9)), "text/plain; charset=utf-8", {}};
}

Answer outputAnswer(const OutputSource& outputs, std::int64_t handle,
                    std::optional<std::string_view> range) {
  plicora::SharedBytes output = outputs(handle);
  if (!output) {
    return notFound();
  }
  // The size is read here because the next line moves `output` away.
  const RangeAnswer part = answerRange(range, output->size());
  GBytesPtr whole = bytesOf(std::move(output));
  return Answer{part.status,
                GBytesPtr(g_bytes_new_from_bytes(whole.get(), part.offset, part.length)),
                "application/pdf", part.contentRange};
}

Answer pageAnswer(std::string_view path) {
  auto asset = findAsset(path == "/" ? "/index.html" : path);
  if (!asset) {
    return notFound();
  }
  return Answer{200, std::move(asset->bytes), std::move(asset->contentType), {}};
}

// The returned view points into the request's headers and is valid only while they are.
std::optional<std::string_view> requestRange(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* range = headers ? soup_message_headers_get_one(headers, "Range") : nullptr;
  return range ? std::optional<std::string_view>(range) : std::nullopt;
}

Answer answerRequest(const OutputSource& outputs, WebKitURISchemeRequest* request) {
  // Parsing separates the query and fragment from the path, which findAsset requires, and decodes
  // percent escapes.
  g_autoptr(GUri) uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  // g_strcmp0 accepts null, so a URI without a host is answered with 404 as well.
  if (uri == nullptr || g_strcmp0(g_uri_get_host(uri), "localhost") != 0) {
    return notFound();
  }
  // The path points into `uri`, which is freed on return; the Answer keeps nothing of it.
  const std::string_view path = g_uri_get_path(uri);
  if (const auto handle = outputHandle(path)) {
    return outputAnswer(outputs, *handle, requestRange(request));
  }
  return pageAnswer(path);
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 416:
      return "Range Not Satisfiable";
    // Stands for 404, the one other status the answers here use.
    default:
      return "Not Found";
  }
}

void respond(WebKitURISchemeRequest* request, gpointer outputs) {
  Answer answer = answerRequest(*static_cast<const OutputSource*>(outputs), request);
  // For a partial answer this is the length of the slice; the full size appears only in
  // Content-Range.
  const gsize length = g_bytes_get_size(answer.body.get());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(answer.body.get());
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, answer.status, reasonPhrase(answer.status));
  // Once custom headers are given, the separate content type is ignored: it goes in here.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", answer.contentType.c_str());
  soup_message_headers_replace(headers, "Content-Length", std::to_string(length).c_str());
  soup_message_headers_replace(headers, "Content-Security-Policy",
                               std::string(contentSecurityPolicy()).c_str());
  soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
  // Keeps responses out of the web view's cache.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  if (!answer.contentRange.empty()) {
    soup_message_headers_replace(headers, "Content-Range", answer.contentRange.c_str());
  }
  // The response takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void registerPageScheme(WebKitWebContext* context, OutputSource outputs) {
  // WebKit passes the heap-held source to respond with each request and calls the deleter when it
  // no longer needs it.
  webkit_web_context_register_uri_scheme(
      context, kPageScheme, respond, new OutputSource(std::move(outputs)),
      [](gpointer data) { delete static_cast<OutputSource*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A custom scheme has no standing of its own: the first call lets it count as a secure origin,
  // the second allows cross-origin requests to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

}  // namespace plicora::host
