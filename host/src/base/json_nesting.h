// How deeply JSON text nests, found without parsing it: JSON from outside the program is refused
// beyond a fixed depth before anything copies or serialises it recursively.
#pragma once

#include <cstddef>
#include <string_view>

namespace plicora::host {

// The deepest nesting of JSON that the program takes from outside.
inline constexpr std::size_t kMaxJsonNesting = 64;

// True when arrays and objects in `json` nest more than `levels` deep. Brackets inside strings
// do not count; text that is not JSON is judged by its brackets alone.
bool nestsDeeperThan(std::string_view json, std::size_t levels);

}  // namespace plicora::host
