// Fetching update manifests and release files over HTTPS only: plain HTTP and every other
// protocol are refused, redirects included.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plicora::host {

struct HttpsResponse {
  long status = 0;
  // The body of a 2xx answer; other answers' bodies are not kept.
  std::vector<std::uint8_t> body;
};

// How a download goes: "Started" once the answer's headers are in (with the announced length,
// if any), "Progress" for every piece received, "Finished" once the body is complete.
struct DownloadEvent {
  enum class Kind { kStarted, kProgress, kFinished };
  Kind kind = Kind::kStarted;
  std::optional<std::uint64_t> contentLength;
  std::size_t chunkLength = 0;
};
using DownloadProgress = std::function<void(const DownloadEvent&)>;

struct HttpsRequest {
  std::string url;
  std::string accept;
  std::string userAgent;
  // A file of certificate authorities to trust instead of the system's; empty for the system's.
  std::string trustedCaFile;
};

// Sends a GET request and waits for the whole answer; progress events are sent only for a 2xx
// answer. Throws UpdateError with the transfer library's description when no answer arrives. A
// stalled transfer counts as failed; a slow one is never cut short.
HttpsResponse httpsGet(const HttpsRequest& request, const DownloadProgress& progress = {});

}  // namespace plicora::host
