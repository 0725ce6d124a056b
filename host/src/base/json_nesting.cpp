/*
 * Tracks bracket depth in one pass, stopping at the first bracket beyond the limit.
 */
#include "base/json_nesting.h"

namespace plicora::host {

bool nestsDeeperThan(std::string_view json, std::size_t levels) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : json) {
    if (inString) {
      // An escaped quote must not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > levels) {
        return true;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Stray closing brackets are ignored, which keeps the unsigned depth from wrapping.
      --depth;
    }
  }
  return false;
}

}  // namespace plicora::host
