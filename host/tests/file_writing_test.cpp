/*
 * Tests replacing a file in one step and, built on that, the private folder that holds files for
 * printing. Each fixture test works below a new root_, which takes the place of the system's
 * temporary folder, and the print folder below it is named after the effective user id. Writing
 * and clearing both have to refuse a print folder that is a link, and writing also refuses one
 * with wider permissions or another owner. The number of entries in a folder shows whether a
 * temporary file was left behind. The last two tests check the path and name rules as plain
 * functions on text.
 */
#include "documents/file_writing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "documents/print_folder.h"

namespace plicora::host {
namespace {

namespace fs = std::filesystem;

// Returns a view, not a copy. A literal passed here makes a temporary string that lives until the
// end of the whole statement, which is long enough for a call argument but not for a stored span.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Looks at one level only and does not count "." and "..". A leftover temporary file is counted
// whatever its name.
int countEntries(const fs::path& folder) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class FileWritingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plicora-files-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(FileWritingTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  fs::path target = root_ / "out.pdf";
  std::ofstream(target) << "old";
  replaceFile(target, bytesOf("%PDF new"));
  EXPECT_EQ(contentsOf(target), "%PDF new");
  // The one entry is the target itself, so the temporary file has been renamed and not copied.
  EXPECT_EQ(countEntries(root_), 1);
}

TEST_F(FileWritingTest, AFailedRenameRemovesTheTemporaryFileAndKeepsTheTarget) {
  // A folder of the target's name cannot be replaced by a file: the write itself succeeds and
  // the final step fails, as it would on a full disk, and for every user, root included.
  fs::path target = root_ / "out.pdf";
  fs::create_directory(target);
  std::ofstream(target / "inside") << "kept";
  try {
    replaceFile(target, bytesOf("new"));
    // FAIL returns from the test and throws nothing, so the handler below cannot mistake it for
    // the expected error.
    FAIL() << "the write should fail";
  } catch (const std::runtime_error& error) {
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    // The system's reason after the colon is left open.
    EXPECT_EQ(std::string(error.what()).rfind("can't write " + target.string() + ": ", 0), 0u)
        << error.what();
  }
  EXPECT_EQ(contentsOf(target / "inside"), "kept");
  EXPECT_EQ(countEntries(root_), 1);
}

TEST_F(FileWritingTest, AMissingFolderFailsWithItsName) {
  fs::path target = root_ / "missing" / "out.pdf";
  try {
    replaceFile(target, bytesOf("new"));
    FAIL() << "the write should fail";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find((root_ / "missing").string()), std::string::npos);
  }
  // The missing folder is reported and not created.
  EXPECT_EQ(countEntries(root_), 0);
}

TEST_F(FileWritingTest, PrintFilesGoIntoAPrivateFolderOfTheUser) {
  std::string path = writePrintFile(root_, "Report-booklet.pdf", bytesOf("%PDF one"));
  fs::path folder = root_ / ("plicora-" + std::to_string(geteuid()));
  EXPECT_EQ(path, (folder / "Report-booklet.pdf").string());
  EXPECT_EQ(contentsOf(path), "%PDF one");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // The mask 07777 takes in the set-id and sticky bits beside the permissions, so the mode must be
  // exactly 0700, with nothing for group or others.
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  // The second write finds the folder already there and has to accept it, then replaces the file
  // of the same name instead of adding another.
  writePrintFile(root_, "Report-booklet.pdf", bytesOf("%PDF two"));
  EXPECT_EQ(contentsOf(path), "%PDF two");
  EXPECT_EQ(countEntries(folder), 1);
}

TEST_F(FileWritingTest, APlantedPrintFolderIsRefused) {
  fs::path folder = root_ / ("plicora-" + std::to_string(geteuid()));
  fs::path elsewhere = root_ / "elsewhere";
  fs::create_directory(elsewhere);
  // Gives the link's target the right owner and mode, so that being a link is all that is wrong
  // with the print folder.
  fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(elsewhere, folder);
  EXPECT_THROW(writePrintFile(root_, "a.pdf", bytesOf("x")), std::runtime_error);
  EXPECT_EQ(countEntries(elsewhere), 0);

  // Removes the link and leaves its target. The next case is a real folder of the right owner that
  // the group can read.
  fs::remove(folder);
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  EXPECT_THROW(writePrintFile(root_, "a.pdf", bytesOf("x")), std::runtime_error);
  EXPECT_EQ(countEntries(folder), 0);

  if (geteuid() == 0) {
    // Another user's folder, private to them.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    // Giving a folder to another user takes root, so this case runs only then. The mode is
    // owner-only again, which leaves the owner as the sole reason to refuse.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_THROW(writePrintFile(root_, "a.pdf", bytesOf("x")), std::runtime_error);
    EXPECT_EQ(countEntries(folder), 0);
  }
}

TEST_F(FileWritingTest, APrintFileThatIsALinkIsReplacedNotFollowed) {
  // The first write creates the print folder with the mode that later writes require. The file in
  // it is then swapped for a link.
  writePrintFile(root_, "a.pdf", bytesOf("first"));
  fs::path folder = root_ / ("plicora-" + std::to_string(geteuid()));
  fs::path victim = root_ / "victim";
  std::ofstream(victim) << "untouched";
  fs::remove(folder / "a.pdf");
  fs::create_symlink(victim, folder / "a.pdf");
  // Renaming over a link replaces the link itself. Opening the path for writing would have gone
  // through it and overwritten the victim.
  writePrintFile(root_, "a.pdf", bytesOf("second"));
  EXPECT_EQ(contentsOf(victim), "untouched");
  EXPECT_FALSE(fs::is_symlink(folder / "a.pdf"));
  EXPECT_EQ(contentsOf(folder / "a.pdf"), "second");
}

TEST_F(FileWritingTest, PrintFilesOverADayOldAreRemoved) {
  fs::path folder = root_ / ("plicora-" + std::to_string(geteuid()));
  struct Case {
    const char* name;
    std::chrono::hours age;
    bool kept;
  };
  // The ages of 23 and 25 hours lie on either side of one day, so a lifetime moved by more than an
  // hour in either direction fails here.
  const Case cases[] = {
      {"fresh.pdf", std::chrono::hours(0), true},
      {"this-morning.pdf", std::chrono::hours(23), true},
      {"yesterday.pdf", std::chrono::hours(25), false},
      {"last-month.pdf", std::chrono::hours(24 * 30), false},
  };
  for (const Case& c : cases) {
    writePrintFile(root_, c.name, bytesOf("%PDF"));
    // The modification time is what makes a file old, and it is set after the write because
    // writing would renew it.
    fs::last_write_time(folder / c.name, fs::file_time_type::clock::now() - c.age);
  }
  removeStalePrintFiles(root_, kPrintFileLifetime);
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(folder / c.name), c.kept) << c.name;
  }
  // With no root there is nothing to clear, and the call has to return without throwing.
  removeStalePrintFiles(root_ / "no-such-root", kPrintFileLifetime);
}

TEST_F(FileWritingTest, APlantedPrintFolderIsNotCleared) {
  fs::path folder = root_ / ("plicora-" + std::to_string(geteuid()));
  fs::path elsewhere = root_ / "elsewhere";
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream(elsewhere / "old.pdf") << "%PDF";
  // At 48 hours the file is old enough to be removed, so it survives only if clearing does not go
  // through the link.
  fs::last_write_time(elsewhere / "old.pdf",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  fs::create_directory_symlink(elsewhere, folder);
  removeStalePrintFiles(root_, kPrintFileLifetime);
  EXPECT_TRUE(fs::exists(elsewhere / "old.pdf"));
}

TEST(PrintFolderTest, OnlyFilesDirectlyInThePrintFolderArePrintFiles) {
  const std::string folder = printFolderPath("/tmp");
  struct Case {
    std::string path;
    bool inside;
  };
  // The test creates none of these files. "..a.pdf" is an ordinary name despite its dots, while
  // the folder's name with an "x" added shares the prefix but is another folder.
  const Case cases[] = {
      {folder + "/a-booklet.pdf", true},
      {folder + "/..a.pdf", true},
      {folder, false},
      {folder + "/", false},
      {folder + "/../a.pdf", false},
      {folder + "/sub/a.pdf", false},
      {folder + "x/a.pdf", false},
      {"/home/someone/a.pdf", false},
      {"a.pdf", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isInPrintFolder(c.path, "/tmp"), c.inside) << c.path;
  }
}

TEST(PrintFileNameTest, OnlyBareFileNamesAreAccepted) {
  struct Case {
    std::string name;
    bool bare;
  };
  // The length 7 is given because a literal alone would end at the zero byte. To system calls that
  // name would be just "a", so it is refused.
  const Case cases[] = {
      {"a.pdf", true},       {"Report-2x1.pdf", true},
      {"..a.pdf", true},     {"", false},
      {".", false},          {"..", false},
      {"../a.pdf", false},   {"sub/a.pdf", false},
      {"/tmp/a.pdf", false}, {std::string("a\0b.pdf", 7), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isBareFileName(c.name), c.bare) << c.name;
  }
}

}  // namespace
}  // namespace plicora::host
