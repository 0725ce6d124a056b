/*
 * Checking files the chosen download in `releases_` under a fresh rid, and downloading looks that
 * rid up, so a rid means something only after a check() that returned a record. Both methods build
 * their transfer through request(), which puts the size limit, stall time and certificate file on
 * it. The configuration and parsed version are set at construction and only read afterwards; the
 * mutex guards just the map and the rid counter and is not held during a transfer.
 */
#include "update/update_service.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "update/minisign.h"
#include "update/update_error.h"

namespace plicora::host {
namespace {

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextFree {
  void operator()(char* text) const { curl_free(text); }
};

// Only an address that the URL parser reads with the scheme "https" is accepted: release files
// are signed, but which release is offered is only as trustworthy as the transport.
void requireSecureEndpoint(const std::string& endpoint) {
  std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  char* scheme = nullptr;
  // The flags are 0, so an address without a scheme fails to parse instead of getting a guessed
  // one. `scheme` stays null when any step fails.
  bool secure = url && curl_url_set(url.get(), CURLUPART_URL, endpoint.c_str(), 0) == CURLUE_OK &&
                curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  // The text belongs to libcurl's allocator; taking ownership before the throw frees it on both
  // paths.
  std::unique_ptr<char, CurlTextFree> ownedScheme(scheme);
  // `!secure` has to come first, since a string_view must not be built from a null `scheme`.
  if (!secure || std::string_view(scheme) != "https") {
    throw UpdateError("The configured updater endpoint must use a secure protocol like `https`.");
  }
}

// Runs in the constructor's initialiser list, so a bad version is reported before the endpoint is
// examined.
SemanticVersion readCurrentVersion(const std::string& text) {
  try {
    return parseSemanticVersion(text);
  } catch (const std::invalid_argument& error) {
    throw UpdateError("the program's version \"" + text + "\" is not valid: " + error.what());
  }
}

}  // namespace

std::string linuxUpdateEndpoint(const std::string& updateHost) {
  return "https://" + updateHost + "/dl/linux/latest.json";
}

// A missing date or body becomes an explicit null, so the page finds the same six keys in every
// record.
nlohmann::json toJson(const UpdateRecord& record) {
  return {{"rid", record.rid},
          {"currentVersion", record.currentVersion},
          {"version", record.version},
          {"date", record.date ? nlohmann::json(*record.date) : nlohmann::json()},
          {"body", record.body ? nlohmann::json(*record.body) : nlohmann::json()},
          {"rawJson", record.rawJson}};
}

// The version is read from `config_`, not from the moved-from parameter; this relies on `config_`
// being declared before `currentVersion_`.
UpdateService::UpdateService(UpdaterConfig config)
    : config_(std::move(config)), currentVersion_(readCurrentVersion(config_.currentVersion)) {
  requireSecureEndpoint(config_.endpoint);
}

// `what` names the download in the failure when it is larger than `maxBody` (whole MiB).
HttpsRequest UpdateService::request(std::string url, std::string accept, std::uint64_t maxBody,
                                    std::string_view what) const {
  // The shift turns bytes into MiB for the message: 512 << 20 bytes reads as "is larger than 512
  // MiB".
  return {std::move(url),
          std::move(accept),
          "Plicora-Updater/" + config_.currentVersion,
          config_.trustedCaFile,
          maxBody,
          std::string(what) + " is larger than " + std::to_string(maxBody >> 20) + " MiB",
          config_.stallSeconds};
}

std::optional<UpdateRecord> UpdateService::check() {
  HttpsResponse response = httpsGet(request(config_.endpoint, "application/json",
                                            config_.maxManifestBytes, "The release manifest"));
  // 204 lies within the accepted 2xx range but carries no body, so it must be taken out before the
  // manifest is parsed.
  if (response.status == 204) {
    return std::nullopt;
  }
  if (response.status < 200 || response.status >= 300) {
    throw UpdateError("Could not fetch a valid release JSON from the remote");
  }
  ReleaseManifest manifest = readReleaseManifest(
      std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
  // A manifest without a download for this platform is broken even when it offers nothing new.
  ReleaseDownload download = chooseDownload(manifest, kPlatformKeys);
  // With 2.1.1 running, both 2.1.1 and 2.1.1-beta end here, while 2.1.1+5 goes on because build
  // metadata breaks the tie.
  if (manifest.version <= currentVersion_) {
    return std::nullopt;
  }
  UpdateRecord record;
  record.currentVersion = config_.currentVersion;
  record.version = toString(manifest.version);
  if (manifest.pubDate) {
    record.date = formatRfc3339(*manifest.pubDate);
  }
  record.body = manifest.notes;
  record.rawJson = std::move(manifest.raw);
  // Each check that finds a release adds its own entry, even for the same version, so rids handed
  // out earlier stay usable.
  std::lock_guard lock(mutex_);
  record.rid = nextRid_++;
  releases_.emplace(record.rid, std::move(download));
  return record;
}

std::vector<std::uint8_t> UpdateService::downloadVerified(std::int64_t rid,
                                                          const DownloadProgress& progress) {
  ReleaseDownload download;
  {
    std::lock_guard lock(mutex_);
    auto found = releases_.find(rid);
    if (found == releases_.end()) {
      throw UpdateError("there is no update with the handle " + std::to_string(rid));
    }
    // The entry is copied out so that the lock ends before the transfer, which may take long.
    download = found->second;
  }
  HttpsResponse response = httpsGet(request(download.url, "application/octet-stream",
                                            config_.maxReleaseFileBytes, "The update package"),
                                    progress);
  if (response.status < 200 || response.status >= 300) {
    throw UpdateError("Download request failed with status: " + std::to_string(response.status));
  }
  // A throw here is what keeps unverified bytes from being returned; its place before the return
  // matters.
  verifyMinisignSignature(response.body, download.signature, config_.publicKey);
  // `response.body` is a member, so without the explicit move the whole package would be copied.
  return std::move(response.body);
}

}  // namespace plicora::host
