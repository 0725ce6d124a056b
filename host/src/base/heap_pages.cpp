#include "base/heap_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace plicora::host {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugeHeapPages = "glibc.malloc.hugetlb=1";
// Set for the started program only: the tunables were not in the environment before.
constexpr const char* kStartedAgain = "PLICORA_HEAP_PAGES_SET";

}  // namespace

void startWithHugeHeapPages(char** argv) {
  const char* tunables = std::getenv(kTunables);
  if (std::getenv(kStartedAgain) != nullptr) {
    unsetenv(kStartedAgain);
    if (tunables != nullptr && std::string_view(tunables) == kHugeHeapPages) {
      unsetenv(kTunables);
    }
    return;
  }
  if (tunables != nullptr) {
    return;
  }
  setenv(kTunables, kHugeHeapPages, 1);
  setenv(kStartedAgain, "1", 1);
  execv("/proc/self/exe", argv);
  unsetenv(kStartedAgain);
  unsetenv(kTunables);
}

}  // namespace plicora::host
