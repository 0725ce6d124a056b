/*
 * Parses, orders and prints semantic versions. VersionReader consumes the text from left to right
 * through one shared position and throws std::invalid_argument at the first fault, so a
 * SemanticVersion it returns has only non-empty identifiers and no numeric pre-release identifier
 * with a leading zero. The comparison works through the numbers, then the pre-release, then the
 * build metadata, stopping at the first difference. toString joins the same parts back together.
 */
#include "update/semantic_version.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace plicora::host {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isIdentifierChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Also true for an empty string; readIdentifiers refuses empty identifiers, so parsed versions do
// not contain one.
bool isNumeric(std::string_view identifier) {
  return std::all_of(identifier.begin(), identifier.end(), isDigit);
}

std::string describe(char c) {
  return std::string("unexpected character '") + c + "'";
}

// Reads the text left to right; every failure names the part being read.
class VersionReader {
 public:
  explicit VersionReader(std::string_view text) : text_(text) {}

  SemanticVersion read() {
    if (text_.empty()) {
      throw std::invalid_argument("empty string, expected a semantic version");
    }
    SemanticVersion version;
    version.major = readNumber("major version number");
    expectDot("major version number");
    version.minor = readNumber("minor version number");
    expectDot("minor version number");
    version.patch = readNumber("patch version number");
    std::string lastPart = "patch version number";
    // The pre-release must be tried before the build metadata. Once "+" is taken, a hyphen is an
    // ordinary identifier character, so "1.0.0+a-b" has the build "a-b" and no pre-release.
    if (accept('-')) {
      lastPart = "pre-release identifier";
      version.preRelease = readIdentifiers(lastPart, true);
    }
    if (accept('+')) {
      lastPart = "build metadata";
      version.build = readIdentifiers(lastPart, false);
    }
    if (pos_ < text_.size()) {
      throw std::invalid_argument(describe(text_[pos_]) + " after " + lastPart);
    }
    return version;
  }

 private:
  // Moves on only when the character matches, so a caller can test for an optional part without
  // losing its place.
  bool accept(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void expectDot(const std::string& after) {
    // The end of the text is handled first, because the message below reads the character at pos_.
    if (pos_ >= text_.size()) {
      throw std::invalid_argument("unexpected end of input after " + after);
    }
    if (!accept('.')) {
      throw std::invalid_argument(describe(text_[pos_]) + " after " + after);
    }
  }

  std::uint64_t readNumber(const std::string& part) {
    std::size_t start = pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_])) {
      ++pos_;
    }
    std::string_view digits = text_.substr(start, pos_ - start);
    if (digits.empty()) {
      if (pos_ >= text_.size()) {
        throw std::invalid_argument("unexpected end of input while parsing " + part);
      }
      throw std::invalid_argument(describe(text_[pos_]) + " while parsing " + part);
    }
    // A lone "0" is valid, while "01" is not.
    if (digits.size() > 1 && digits[0] == '0') {
      throw std::invalid_argument("invalid leading zero in " + part);
    }
    std::uint64_t value = 0;
    for (char c : digits) {
      std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
      // Tests before multiplying, as unsigned overflow would wrap silently. The maximum is
      // 18446744073709551615: after 1844674407370955161 a final digit 5 still fits, but for 6 the
      // limit drops to 1844674407370955160 and the number is refused.
      if (value > (UINT64_MAX - digit) / 10) {
        throw std::invalid_argument("value of " + part + " exceeds the largest supported number");
      }
      value = value * 10 + digit;
    }
    return value;
  }

  // Identifiers run up to "+" or the end; numeric pre-release identifiers may not start with 0.
  std::vector<std::string> readIdentifiers(const std::string& part, bool numbersWithoutZeros) {
    std::vector<std::string> identifiers;
    // The body runs once before any dot is looked for, so "1.0.0-" fails with an empty identifier,
    // as do "a..b" and a trailing dot.
    do {
      std::size_t start = pos_;
      while (pos_ < text_.size() && isIdentifierChar(text_[pos_])) {
        ++pos_;
      }
      std::string_view identifier = text_.substr(start, pos_ - start);
      if (identifier.empty()) {
        throw std::invalid_argument("empty identifier segment in " + part);
      }
      // In a pre-release "01" is refused, but "01a" is allowed because it is not a number. Build
      // metadata skips this check, so "001" stays as written.
      if (numbersWithoutZeros && identifier.size() > 1 && identifier[0] == '0' &&
          isNumeric(identifier)) {
        throw std::invalid_argument("invalid leading zero in " + part);
      }
      identifiers.emplace_back(identifier);
    } while (accept('.'));
    return identifiers;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Numeric identifiers compare by value: without leading zeros the longer is the greater, and
// digit strings of one length compare like their values. Leading zeros (allowed in build
// metadata) break remaining ties by length.
std::strong_ordering compareIdentifiers(std::string_view a, std::string_view b) {
  bool aNumeric = isNumeric(a);
  bool bNumeric = isNumeric(b);
  // A numeric identifier ranks below one with letters or hyphens, so "1" comes before "alpha".
  if (aNumeric != bNumeric) {
    return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  if (!aNumeric) {
    return a.compare(b) <=> 0;
  }
  // For "000" the search finds nothing, and min turns that into the full length. Zero thus becomes
  // an empty value, shorter than any other number.
  std::string_view aValue = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  std::string_view bValue = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  // "9" comes before "10" here because it is shorter; comparing the text alone would reverse them.
  // Working on digits also avoids any limit on the size of the number.
  if (auto bySize = aValue.size() <=> bValue.size(); bySize != 0) {
    return bySize;
  }
  if (auto byDigits = aValue.compare(bValue) <=> 0; byDigits != 0) {
    return byDigits;
  }
  // Reached only for equal values: "1" comes before "01", so differing texts do not compare as
  // equal.
  return a.size() <=> b.size();
}

std::strong_ordering compareIdentifierLists(const std::vector<std::string>& a,
                                            const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto order = compareIdentifiers(a[i], b[i]); order != 0) {
      return order;
    }
  }
  // When all shared positions are equal, the longer list is greater: "alpha" comes before
  // "alpha.1".
  return a.size() <=> b.size();
}

std::string joinIdentifiers(const std::vector<std::string>& identifiers) {
  std::string text;
  for (const std::string& identifier : identifiers) {
    text += (text.empty() ? "" : ".") + identifier;
  }
  return text;
}

}  // namespace

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
  if (auto order =
          std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch);
      order != 0) {
    return order;
  }
  // A version without a pre-release is the finished one and ranks higher: 1.0.0-rc.1 comes before
  // 1.0.0. This needs its own test because the list comparison would put the empty list first.
  if (preRelease.empty() != other.preRelease.empty()) {
    return preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compareIdentifierLists(preRelease, other.preRelease); order != 0) {
    return order;
  }
  // SemVer precedence ignores build metadata, but here it breaks the tie. An empty list is the
  // lesser this time, so 1.0.0 comes before 1.0.0+1.
  return compareIdentifierLists(build, other.build);
}

SemanticVersion parseSemanticVersion(std::string_view text) {
  return VersionReader(text).read();
}

std::string toString(const SemanticVersion& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  // Empty lists write no "-" or "+", since the parser would refuse a separator with nothing after
  // it.
  if (!version.preRelease.empty()) {
    text += "-" + joinIdentifiers(version.preRelease);
  }
  if (!version.build.empty()) {
    text += "+" + joinIdentifiers(version.build);
  }
  return text;
}

}  // namespace plicora::host
