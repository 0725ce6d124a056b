/*
 * Tables of addresses and exact expected texts pin down what crosses between the page and the
 * host: who may invoke commands, where a navigation goes, which dropped files count and how an
 * event reaches the page. The functions under test are called directly with plain values, without
 * a window or a web view.
 */
#include <gtest/gtest.h>

#include "base/page_origin.h"
#include "bridge/caller_check.h"
#include "shell/file_drop.h"
#include "shell/navigation_policy.h"
#include "shell/page_events.h"

namespace plicora::host {
namespace {

TEST(CallerCheck, OnlyTheMainWindowsPageAtTheOwnOrigin) {
  // Both conditions must hold: the fifth row has the right address but the wrong window. The rows
  // after it differ from the own origin in one part each, and "localhost.evil" would slip through
  // a mere prefix comparison.
  const std::vector<std::tuple<const char*, bool, bool>> cases{
      {"plicora://localhost/index.html", true, true},
      {"plicora://localhost/", true, true},
      {"plicora://localhost", true, true},
      {"plicora://localhost/index.html?x#y", true, true},
      {"plicora://localhost/index.html", false, false},
      {"plicora://localhost.evil/index.html", true, false},
      {"plicora://localhost:8080/index.html", true, false},
      {"plicora://user@localhost/index.html", true, false},
      {"plicora://other/index.html", true, false},
      {"http://localhost/index.html", true, false},
      {"https://example.org/", true, false},
      {"file:///tmp/index.html", true, false},
      {"about:blank", true, false},
      {"", true, false},
  };
  for (const auto& [uri, fromMain, allowed] : cases) {
    EXPECT_EQ(mayInvokeCommands(uri, fromMain), allowed) << uri << " main=" << fromMain;
  }
}

TEST(NavigationPolicy, StaysHomeAndSendsLinksOutside) {
  // Scheme and host match in any letter case. A blob address is refused although it contains the
  // own origin, and another plicora host is refused rather than handed to the desktop.
  const std::vector<std::pair<const char*, NavigationVerdict>> cases{
      {"plicora://localhost/index.html", NavigationVerdict::kLoad},
      {"PLICORA://LOCALHOST/index.html", NavigationVerdict::kLoad},
      {"https://example.org/download", NavigationVerdict::kOpenOutside},
      {"http://example.org/", NavigationVerdict::kOpenOutside},
      {"HTTPS://example.org/", NavigationVerdict::kOpenOutside},
      {"mailto:help@example.org", NavigationVerdict::kOpenOutside},
      {"tel:+4912345", NavigationVerdict::kOpenOutside},
      {"file:///etc/passwd", NavigationVerdict::kRefuse},
      {"javascript:alert(1)", NavigationVerdict::kRefuse},
      {"data:text/html,hi", NavigationVerdict::kRefuse},
      {"blob:plicora://localhost/1234", NavigationVerdict::kRefuse},
      {"plicora://elsewhere/", NavigationVerdict::kRefuse},
      {"ftp://example.org/", NavigationVerdict::kRefuse},
      {"about:blank", NavigationVerdict::kRefuse},
      {"", NavigationVerdict::kRefuse},
  };
  for (const auto& [uri, verdict] : cases) {
    EXPECT_EQ(judgeNavigation(uri), verdict) << uri;
  }
}

TEST(FileDrop, LocalPathsOfTheDroppedUris) {
  // "%20" is decoded to a space, entries that are no file URI are skipped without failing the
  // rest, and order and letter case are kept.
  EXPECT_EQ(droppedPaths({"file:///home/u/My%20Report.pdf", "https://example.org/a.pdf",
                          "file:///tmp/b.PDF", "not a uri"}),
            (std::vector<std::string>{"/home/u/My Report.pdf", "/tmp/b.PDF"}));
}

TEST(PageEvents, TheDispatchScriptCarriesNameAndPayloadAsLiterals) {
  // Quotes are escaped so that a file name cannot end its literal, and U+2028 because older
  // JavaScript takes it for a line break inside a string. The typeof test makes the script do
  // nothing on a page without the dispatcher.
  EXPECT_EQ(pageEventScript("open-files", Json{"/a \"b\".pdf", "/c\u2028.pdf"}),
            "if (typeof window.__plicoraDispatch === \"function\") "
            "window.__plicoraDispatch(\"open-files\", [\"/a \\\"b\\\".pdf\",\"/c\\u2028.pdf\"]);");
}

}  // namespace
}  // namespace plicora::host
