/*
 * Narrows a buffer to the whole 2 MiB blocks inside it before calling madvise.
 */
#include "base/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace plicora::host {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void adviseHugePages(const void* memory, std::size_t length) {
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  // The start rounds up and the end down: 3 to 9 MiB becomes 4 to 8.
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + length) & ~(kHugePage - 1);
  if (end > first) {
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
}

}  // namespace plicora::host
