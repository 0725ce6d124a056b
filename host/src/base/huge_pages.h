// Memory for a large buffer, asked of the kernel in huge pages.
#pragma once

#include <cstddef>

namespace plicora::host {

// Asks the kernel to back the whole 2 MiB pages within the memory, not yet touched, with huge
// pages: a large buffer then costs a fault per 2 MiB instead of one per 4 KiB page as it is
// filled, which on some machines is most of the time its filling takes. Only advice: where the
// kernel has none to give, nothing changes.
void adviseHugePages(const void* memory, std::size_t length);

}  // namespace plicora::host
