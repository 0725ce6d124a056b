// What the update tests serve, made at test time with real tools: a certificate authority and a
// server certificate for 127.0.0.1 (openssl), release key pairs and signatures (minisign).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plicora::host::testing {

class ReleaseFixtures {
 public:
  // Makes everything in a new folder; the reason when a tool is missing or fails.
  static std::optional<std::string> make(ReleaseFixtures& fixtures);
  void remove() const;

  std::string folder;
  std::string caFile;
  std::string certificateFile;
  std::string keyFile;

  // Base64 of the public-key files of the release key and of another key.
  std::string releasePublicKey;
  std::string otherPublicKey;

  // Base64 of the signature file that minisign makes for `file`: with `legacy`, "Ed" over the
  // file itself, else "ED" over its hash; with `otherKey`, signed with the other key.
  std::string sign(const std::vector<std::uint8_t>& file, bool legacy = false,
                   bool otherKey = false) const;
};

// A small file that reads as a Debian package.
std::vector<std::uint8_t> debianPackageBytes();

std::string base64(std::string_view text);

}  // namespace plicora::host::testing
