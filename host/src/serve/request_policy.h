// Who may talk to the local server: pages of its own origin on this computer, nobody else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plicora::host {

// The largest request body the server reads: 256 MiB.
inline constexpr std::uint64_t kMaxRequestBody = 256ull << 20;

struct RequestHeaders {
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  // Absent when the body's length is not announced (chunked), or for a request without one.
  std::optional<std::uint64_t> contentLength;
  bool chunked = false;
};

// The status that refuses the request before its body is read, or 0 to go on:
// 403 when Host is not 127.0.0.1:<port> or localhost:<port> (a page on another site that
// reaches the server through a renamed address), or when Origin is present and is not the
// origin of that Host; 411 for a chunked body, whose size is unknown in advance; 413 for a body
// above kMaxRequestBody.
int refusalStatus(const RequestHeaders& request, int port);

}  // namespace plicora::host
