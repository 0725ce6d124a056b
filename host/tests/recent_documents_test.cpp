#include "desktop/recent_documents.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display_test_support.h"
#include "service_test_support.h"

namespace plicora::host {
namespace {

namespace fs = std::filesystem;

class RecentDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list reads its limits from the display's settings; without them it may drop entries.
    if (!testing::displayOpened()) {
      GTEST_SKIP() << testing::kNeedsDisplay;
    }
    char pattern[] = "/tmp/plicora-recent-XXXXXX";
    folder_ = mkdtemp(pattern);
    listFile_ = folder_ / "recently-used.xbel";
    // A list of its own, as the desktop keeps it in a home folder.
    recent_ = GTK_RECENT_MANAGER(
        g_object_new(GTK_TYPE_RECENT_MANAGER, "filename", listFile_.c_str(), nullptr));
  }
  void TearDown() override {
    if (recent_ != nullptr) {
      g_object_unref(recent_);
      fs::remove_all(folder_);
    }
  }

  // Gives an empty string while the list file doesn't exist yet, so it can be polled.
  std::string listText() {
    std::ifstream file(listFile_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path folder_;
  fs::path listFile_;
  GtkRecentManager* recent_ = nullptr;
};

TEST_F(RecentDocumentsTest, AnOpenedDocumentIsWrittenToTheRecentList) {
  fs::path document = folder_ / "Report 1.pdf";
  std::ofstream(document) << testing::smallPdf(1);
  addRecentDocument(recent_, document);
  // The list writes itself out from the main loop.
  std::string uri = "file://" + folder_.string() + "/Report%201.pdf";
  testing::runMainLoopUntil([&] { return listText().find(uri) != std::string::npos; });
  EXPECT_NE(listText().find("href=\"" + uri + "\""), std::string::npos) << listText();
  EXPECT_TRUE(gtk_recent_manager_has_item(recent_, uri.c_str()));
}

TEST_F(RecentDocumentsTest, AnEmptyPathChangesNothing) {
  addRecentDocument(recent_, "");
  addRecentDocument(recent_, "relative/name.pdf");
  // Handles whatever is pending without blocking, so that a late change to the list would show up
  // in the count below.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  GList* items = gtk_recent_manager_get_items(recent_);
  EXPECT_EQ(g_list_length(items), 0u);
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
}

}  // namespace
}  // namespace plicora::host
