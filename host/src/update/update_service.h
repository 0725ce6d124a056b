// The update service: asks the update endpoint whether a newer release exists, and downloads a
// release and checks its signature before anything of it reaches the disk.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "update/https_client.h"
#include "update/release_manifest.h"
#include "update/semantic_version.h"

namespace plicora::host {

// The largest release manifest and release file the service downloads.
inline constexpr std::uint64_t kMaxManifestBytes = 1ull << 20;
inline constexpr std::uint64_t kMaxReleaseFileBytes = 512ull << 20;

struct UpdaterConfig {
  // Where the release manifest is fetched; it must be an https address.
  std::string endpoint;
  // Base64 of the minisign public-key file whose secret half signs the releases.
  std::string publicKey;
  // The running program's version, a semantic version.
  std::string currentVersion;
  // Certificate authorities to trust instead of the system's. Only tests set it.
  std::string trustedCaFile;
  // The largest manifest and release file downloaded; only tests change them.
  std::uint64_t maxManifestBytes = kMaxManifestBytes;
  std::uint64_t maxReleaseFileBytes = kMaxReleaseFileBytes;
  // How long a download may receive nothing before it fails; only tests change it.
  long stallSeconds = kStallSeconds;
};

// The endpoint of this build's update host: "https://<host>/dl/linux/latest.json".
std::string linuxUpdateEndpoint(const std::string& updateHost);

// What a check found: a release newer than the running program.
struct UpdateRecord {
  // The handle under which the service keeps the release for download and install.
  std::int64_t rid = 0;
  std::string currentVersion;
  std::string version;
  // The publication date in RFC 3339 form, and the release notes, when the manifest has them.
  std::optional<std::string> date;
  std::optional<std::string> body;
  nlohmann::json rawJson;
};

// The page's view of an update record.
nlohmann::json toJson(const UpdateRecord& record);

// Blocking calls: run them off the main thread. Safe to use from several threads.
class UpdateService {
 public:
  // Throws UpdateError when the endpoint is not an https address or the current version is no
  // semantic version.
  explicit UpdateService(UpdaterConfig config);

  // The newer release, or nothing when the endpoint answers 204 or offers no newer version.
  // A release is never offered in place of a newer running version. Throws UpdateError.
  std::optional<UpdateRecord> check();

  // Downloads the release kept under `rid` into memory and verifies its signature. The bytes
  // come back only when the signature holds. Throws UpdateError.
  std::vector<std::uint8_t> downloadVerified(std::int64_t rid, const DownloadProgress& progress);

 private:
  HttpsRequest request(std::string url, std::string accept, std::uint64_t maxBody,
                       std::string_view what) const;

  UpdaterConfig config_;
  SemanticVersion currentVersion_;
  std::mutex mutex_;
  std::int64_t nextRid_ = 1;
  std::map<std::int64_t, ReleaseDownload> releases_;
};

}  // namespace plicora::host
