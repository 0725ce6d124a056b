// The release manifest that the update endpoint answers with: which version is offered, and
// where each platform downloads it and its signature.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "update/rfc3339.h"
#include "update/semantic_version.h"

namespace plicora::host {

struct ReleaseDownload {
  std::string url;
  // Base64 of the whole minisign signature file made for the release file.
  std::string signature;
};

struct ReleaseManifest {
  SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<DateTime> pubDate;
  // Downloads per platform key; when present, the top-level url and signature are not read.
  std::optional<std::map<std::string, ReleaseDownload>> platforms;
  // The top-level url and signature, which serve every platform when `platforms` is absent.
  ReleaseDownload everyPlatform;
  // The manifest as received.
  nlohmann::json raw;
};

// The platform keys this build looks for, in order.
inline constexpr std::string_view kPlatformKeys[] = {"linux-x86_64-deb", "linux-x86_64"};

// Reads the body of a manifest answer. The checks run in this order: JSON syntax and fields that
// occur twice; `version` (or `name`), leading "v"s stripped, as a semantic version; `pub_date` as
// RFC 3339; without `platforms`, `url` then `signature` must be set. Throws UpdateError with the
// message the page receives.
ReleaseManifest readReleaseManifest(std::string_view body);

// The download for the first of `keys` present in `platforms`, else the top-level one. Throws
// UpdateError when `platforms` holds none of the keys.
ReleaseDownload chooseDownload(const ReleaseManifest& manifest,
                               std::span<const std::string_view> keys);

}  // namespace plicora::host
