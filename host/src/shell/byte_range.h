// Answering an HTTP Range request for bytes held in memory (the preview reads large outputs
// piecewise).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plicora::host {

struct RangeAnswer {
  int status = 200;          // 200 whole body, 206 one part, 416 nothing satisfiable
  std::uint64_t offset = 0;  // first byte of the body to send
  std::uint64_t length = 0;  // bytes of the body to send
  std::string contentRange;  // the Content-Range header for 206 and 416, else empty
};

// Decides what to send for a body of `size` bytes given the request's Range header (absent:
// nothing). One range of the form "bytes=first-last", "bytes=first-" or "bytes=-suffix" is
// honoured; a header that cannot be parsed, another unit or several ranges are ignored and the
// whole body is sent, as HTTP allows.
RangeAnswer answerRange(std::optional<std::string_view> rangeHeader, std::uint64_t size);

}  // namespace plicora::host
