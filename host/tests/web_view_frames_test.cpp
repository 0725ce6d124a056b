/*
 * Checks that handFramesInSharedMemory() sets the variable to "1" only when the environment has
 * none, so a value of "0" or "1" given beforehand survives the call.
 */
#include "shell/web_view_frames.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace plicora::host {
namespace {

constexpr const char* kVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";

TEST(WebViewFramesTest, FramesGoInSharedMemoryUnlessTheUserChoseOtherwise) {
  const struct {
    std::optional<std::string> given;
    std::string kept;
  } cases[] = {{std::nullopt, "1"}, {"0", "0"}, {"1", "1"}};
  for (const auto& [given, kept] : cases) {
    if (given) {
      g_setenv(kVariable, given->c_str(), TRUE);
    } else {
      g_unsetenv(kVariable);
    }
    handFramesInSharedMemory();
    const char* value = g_getenv(kVariable);
    // A null is turned into text first, as comparing a null pointer with a std::string is
    // undefined.
    EXPECT_EQ(value ? value : "(unset)", kept) << "given " << given.value_or("(unset)");
  }
  g_unsetenv(kVariable);
}

}  // namespace
}  // namespace plicora::host
