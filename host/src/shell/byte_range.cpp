/*
 * Turns a Range header and a body size into a status, a slice and a Content-Range text, without
 * touching the body. The header is checked for its unit and for a single range, then split at the
 * dash; wherever it does not fit, the answer is the whole body. A well-formed range that selects
 * no byte gives 416.
 */
#include "shell/byte_range.h"

#include <charconv>

namespace plicora::host {

namespace {

// The whole text must be a number: from_chars stops at the first other character, so the end check
// rejects "12x", and the error check rejects values beyond 64 bits.
std::optional<std::uint64_t> parseCount(std::string_view digits) {
  std::uint64_t value = 0;
  if (digits.empty()) {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

RangeAnswer whole(std::uint64_t size) {
  return RangeAnswer{200, 0, size, {}};
}

RangeAnswer unsatisfiable(std::uint64_t size) {
  return RangeAnswer{416, 0, 0, "bytes */" + std::to_string(size)};
}

// Both ends are inclusive, hence the plus one: 0 to 499 of 1000 gives length 500 and "bytes
// 0-499/1000".
RangeAnswer part(std::uint64_t first, std::uint64_t last, std::uint64_t size) {
  return RangeAnswer{
      206, first, last - first + 1,
      "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size)};
}

}  // namespace

RangeAnswer answerRange(std::optional<std::string_view> rangeHeader, std::uint64_t size) {
  if (!rangeHeader) {
    return whole(size);
  }
  std::string_view spec = trimmed(*rangeHeader);
  constexpr std::string_view kUnit = "bytes=";
  if (spec.substr(0, kUnit.size()) != kUnit) {
    return whole(size);
  }
  spec = trimmed(spec.substr(kUnit.size()));
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) {
    return whole(size);
  }
  const std::string_view firstText = trimmed(spec.substr(0, dash));
  const std::string_view lastText = trimmed(spec.substr(dash + 1));
  if (firstText.empty()) {
    // "bytes=-n": the last n bytes.
    const auto suffix = parseCount(lastText);
    if (!suffix) {
      return whole(size);
    }
    // Refusing an empty body here also keeps size - 1 below from wrapping.
    if (*suffix == 0 || size == 0) {
      return unsatisfiable(size);
    }
    // Of 1000 bytes, "bytes=-200" starts at 800, while "bytes=-5000" is cut to the whole body but
    // still answered as 206.
    return part(*suffix >= size ? 0 : size - *suffix, size - 1, size);
  }
  const auto first = parseCount(firstText);
  // An open end becomes the largest value, which passes the order check and is later cut to the
  // last byte.
  const auto last =
      lastText.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : parseCount(lastText);
  if (!first || !last || *last < *first) {
    return whole(size);
  }
  // This also catches size 0, so size - 1 below cannot wrap.
  if (*first >= size) {
    return unsatisfiable(size);
  }
  return part(*first, std::min(*last, size - 1), size);
}

}  // namespace plicora::host
