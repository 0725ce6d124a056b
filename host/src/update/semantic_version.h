// Versions as Semantic Versioning 2.0.0 writes and orders them: the updater offers a release
// exactly when its version is greater than the running one.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plicora::host {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated identifiers after "-" and after "+", as written.
  std::vector<std::string> preRelease;
  std::vector<std::string> build;

  // Precedence: major, minor and patch numerically; then a version with a pre-release is the
  // smaller, and pre-releases compare identifier by identifier (numbers numerically and below
  // words, words in ASCII order, a shorter list first when all its identifiers match). Versions
  // equal so far are ordered by their build metadata the same way, none before some.
  std::strong_ordering operator<=>(const SemanticVersion& other) const;
  bool operator==(const SemanticVersion& other) const {
    return (*this <=> other) == std::strong_ordering::equal;
  }
};

// Reads "MAJOR.MINOR.PATCH[-PRE][+BUILD]". Numbers and numeric pre-release identifiers have no
// leading zeros; identifiers are non-empty runs of ASCII letters, digits and "-". Throws
// std::invalid_argument with a message naming what is wrong.
SemanticVersion parseSemanticVersion(std::string_view text);

std::string toString(const SemanticVersion& version);

}  // namespace plicora::host
