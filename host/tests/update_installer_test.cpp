// Telling a verified release file's kind, the installer command lines, and staging a package.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "update/installer_kind.h"
#include "update/package_installer.h"
#include "update/update_error.h"

namespace plicora::host {
namespace {

// Takes a view so that zero bytes inside a literal with the sv suffix are kept; a plain literal
// would end at the first one.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// An `ar` archive whose first member header names `member` (16 bytes, blank padded).
std::vector<std::uint8_t> arArchive(std::string member) {
  member.resize(16, ' ');
  // With the 16-byte name these fields make a full 60-byte header, and the size field 4 counts the
  // content, 2.0 and a newline.
  std::string header = member + "0           0     0     100644  4         `\n";
  return bytesOf("!<arch>\n" + header + "2.0\n");
}

// The two Debian rows show that the member name counts with or without the trailing slash that
// some ar tools write.
TEST(InstallerKindTest, RecognisesEachKindByItsFirstBytes) {
  using namespace std::string_view_literals;
  const std::pair<std::vector<std::uint8_t>, InstallerKind> kKinds[] = {
      {bytesOf("MZ\x90\x00"sv), InstallerKind::kNsis},
      {bytesOf("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00"sv), InstallerKind::kMsi},
      {bytesOf("PK\x03\x04rest"sv), InstallerKind::kZip},
      {bytesOf("PK\x05\x06rest"sv), InstallerKind::kZip},
      {bytesOf("PK\x07\x08rest"sv), InstallerKind::kZip},
      {arArchive("debian-binary"), InstallerKind::kDebianPackage},
      {arArchive("debian-binary/"), InstallerKind::kDebianPackage},
  };
  for (const auto& [file, kind] : kKinds) {
    EXPECT_EQ(recogniseInstaller(file), kind);
  }
}

TEST(InstallerKindTest, RefusesEveryOtherFile) {
  using namespace std::string_view_literals;
  // Mostly near misses: half of MZ, PK with other bytes after it, the first four of the eight MSI
  // bytes, an archive without a member, and a member name with one character too many.
  const std::vector<std::uint8_t> kOthers[] = {
      {},
      bytesOf("M"),
      bytesOf("%PDF-1.7"),
      bytesOf("PK\x01\x02"sv),
      bytesOf("\xD0\xCF\x11\xE0"sv),
      bytesOf("!<arch>\n"),
      arArchive("control.tar.xz"),
      arArchive("debian-binaryX"),
  };
  for (const auto& file : kOthers) {
    // EXPECT_THROW checks only the type, so the inner handler checks the text and rethrows for the
    // outer check.
    EXPECT_THROW(
        {
          try {
            recogniseInstaller(file);
          } catch (const UpdateError& error) {
            EXPECT_STREQ(error.what(), "invalid updater binary format");
            throw;
          }
        },
        UpdateError);
  }
}

// Each row: an argument, then how the Windows command line must carry it.
TEST(InstallerCommandTest, QuotesArgumentsForTheWindowsCommandLine) {
  const std::pair<std::string, std::string> kQuoted[] = {
      {"report.pdf", "report.pdf"},
      {"", "\"\""},
      {"C:\\My Files\\a.pdf", "\"C:\\My Files\\a.pdf\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
  };
  for (const auto& [argument, quoted] : kQuoted) {
    EXPECT_EQ(quoteWindowsArgument(argument), quoted) << argument;
  }
}

TEST(InstallerCommandTest, RunsTheNsisInstallerPassivelyWithTheProgramsArguments) {
  InstallerCommand command =
      nsisInstallerCommand("C:\\Temp\\u1\\plicora.exe", {"a.pdf", "C:\\My Files\\b.pdf"});
  EXPECT_EQ(command.program, "C:\\Temp\\u1\\plicora.exe");
  EXPECT_EQ(command.parameters, "/P /R /UPDATE /ARGS a.pdf \"C:\\My Files\\b.pdf\"");
  EXPECT_EQ(nsisInstallerCommand("setup.exe", {}).parameters, "/P /R /UPDATE /ARGS");
}

TEST(InstallerCommandTest, RunsMsiexecFromSystem32WithTheArgumentsInOneProperty) {
  // The arguments are quoted as for NSIS and then wrapped as one property value, in which each
  // inner quote is doubled; the three quotes at the end are a doubled one and the closing one.
  InstallerCommand command = msiInstallerCommand(
      std::string("C:\\Windows"), "C:\\Temp\\u1\\plicora.msi", {"a.pdf", "C:\\My Files\\b.pdf"});
  EXPECT_EQ(command.program, "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(command.parameters,
            "/i C:\\Temp\\u1\\plicora.msi /passive /promptrestart AUTOLAUNCHAPP=True "
            "LAUNCHAPPARGS=\"a.pdf \"\"C:\\My Files\\b.pdf\"\"\"");
  // Without a Windows folder the bare program name is used, and the empty property is still
  // passed.
  InstallerCommand withoutRoot = msiInstallerCommand(std::nullopt, "C:\\u\\p.msi", {});
  EXPECT_EQ(withoutRoot.program, "msiexec.exe");
  EXPECT_EQ(withoutRoot.parameters,
            "/i C:\\u\\p.msi /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"");
}

TEST(PackageStagingTest, WritesTheVerifiedPackageIntoAPrivateFolder) {
  std::vector<std::uint8_t> package = arArchive("debian-binary");
  std::string path = stageUpdatePackage(package);
  std::ifstream written(path, std::ios::binary);
  std::vector<std::uint8_t> contents{std::istreambuf_iterator<char>(written), {}};
  EXPECT_EQ(contents, package);
  std::string folder = path.substr(0, path.rfind('/'));
  struct stat folderInfo {};
  ASSERT_EQ(stat(folder.c_str(), &folderInfo), 0);
  // The mask drops the file-type bits that st_mode also holds.
  EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
  EXPECT_TRUE(path.ends_with("/plicora-update.deb")) << path;
  // rmdir removes only empty folders, so the file goes first.
  std::remove(path.c_str());
  rmdir(folder.c_str());
}

TEST(PackageStagingTest, WritesNothingForAWindowsInstaller) {
  EXPECT_THROW(stageUpdatePackage(bytesOf("MZ")), UpdateError);
}

}  // namespace
}  // namespace plicora::host
