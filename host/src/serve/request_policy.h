// Who may talk to the local server: pages of its own origin on this computer, nobody else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plicora::host {

// The largest request body the server reads: 256 MiB.
inline constexpr std::uint64_t kMaxRequestBody = 256ull << 20;

struct RequestHeaders {
  // The Host header.
  std::optional<std::string_view> host;
  // The host and port the request is for, "<host>:<port>": the request line's own when it names
  // them ("GET http://host:port/ HTTP/1.1"), else Host's.
  std::string_view target;
  std::optional<std::string_view> origin;
  // Every Content-Length the request gave, joined by ", " as repeated headers are.
  std::optional<std::string_view> contentLengths;
  // Absent when the body's length is not announced (chunked), or for a request without one.
  std::optional<std::uint64_t> contentLength;
  bool chunked = false;
};

// The status that refuses the request before its body is read, or 0 to go on:
// 403 when Host or the request's target is not 127.0.0.1:<port> or localhost:<port> (a page on
// another site that reaches the server through a renamed address), or when Origin is present and
// is not the origin of that Host; 400 when the Content-Length headers disagree, so that the body's
// end is unclear; 411 for a chunked body, whose size is unknown in advance; 413 for a body above
// kMaxRequestBody.
int refusalStatus(const RequestHeaders& request, int port);

}  // namespace plicora::host
