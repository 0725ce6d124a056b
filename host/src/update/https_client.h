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

// How long a transfer may receive nothing before it counts as failed.
inline constexpr long kStallSeconds = 60;

struct HttpsRequest {
  std::string url;
  std::string accept;
  std::string userAgent;
  // A file of certificate authorities to trust instead of the system's; empty for the system's.
  std::string trustedCaFile;
  // The largest body taken, announced or not, and the failure's text when more comes.
  std::uint64_t maxBody = 0;
  std::string tooLarge;
  long stallSeconds = kStallSeconds;
};

// Sends a GET request and waits for the whole answer; progress events are sent only for a 2xx
// answer. A 2xx answer that announces or sends more than `maxBody` bytes ends the transfer with
// UpdateError(`tooLarge`). Throws UpdateError with the transfer library's description when no
// answer arrives, or when nothing arrives for `stallSeconds` (a server that holds the connection
// open without ending its answer); a slow but moving transfer is never cut short.
HttpsResponse httpsGet(const HttpsRequest& request, const DownloadProgress& progress = {});

}  // namespace plicora::host
