/*
 * Writes files with known bytes into a temporary folder made for each test, reads them back with
 * `readWholeFile` and compares the two. Further tests check the error for a folder and, through
 * Linux's /proc and /sys, that the buffer of a large file is marked for huge pages. The byte
 * pattern and the search through the process's memory map are free functions that the tests share.
 */
#include "documents/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace plicora::host {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/plicora-whole-XXXXXX";
    // mkdtemp writes the final name over the X's, so `pattern` has to be a writable array and not
    // a pointer to a literal.
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path write(const std::string& name, const Bytes& bytes) const {
    fs::path path = root_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path root_;
};

// Bytes that differ from place to place, so that a piece read twice or skipped shows.
Bytes numbered(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The product alone repeats every 256 bytes. Adding the number of the 4096-byte block sets
    // neighbouring blocks apart: byte 0 is 0 and byte 4096 is 1. The whole pattern starts again
    // after 1 MiB.
    bytes[i] = static_cast<std::uint8_t>((i * 131 + i / 4096) & 0xff);
  }
  return bytes;
}

// The memory-map flags of the mapping that holds `address` in this process.
std::string mappingFlags(const void* address) {
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream range(line);
    // Only the header of a mapping reads as "start-end" in hex. The dash is checked because names
    // such as "AnonHugePages:" also begin with a hex digit.
    if (range >> std::hex >> start >> dash >> end && dash == '-') {
      // The end address is exclusive. Each new header sets `inside` afresh, so the flags returned
      // belong to the mapping that matched.
      inside = wanted >= start && wanted < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

TEST_F(WholeFileTest, ReadsEveryByteOfFilesOfAnySize) {
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{65536 + 7}, std::size_t{5u << 20}}) {
    const Bytes bytes = numbered(size);
    EXPECT_EQ(readWholeFile(write("file-" + std::to_string(size), bytes)), bytes) << size;
  }
}

TEST_F(WholeFileTest, RefusesAFolderByName) {
  EXPECT_THROW(
      {
        try {
          readWholeFile(root_.string());
        } catch (const std::runtime_error& error) {
          EXPECT_EQ(std::string(error.what()), "can't read " + root_.string() + ": Is a directory");
          // Thrown again so that the surrounding EXPECT_THROW still sees it.
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(WholeFileTest, TheBufferOfALargeFileAsksForHugePages) {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(mode, modes);
  // The kernel puts the active mode in brackets, as in "always [madvise] never". The text is empty
  // when the file can't be read.
  if (modes.find("[never]") != std::string::npos || modes.empty()) {
    GTEST_SKIP() << "the kernel gives no transparent huge pages";
  }
  const Bytes bytes = readWholeFile(write("large", numbered(8u << 20)));
  // "hg" is the flag of a mapping advised to use huge pages. The address is 4 MiB into the 8 MiB
  // buffer, away from the ends, where a mapping could be split.
  EXPECT_NE(mappingFlags(bytes.data() + (4u << 20)).find(" hg"), std::string::npos);
}

}  // namespace
}  // namespace plicora::host
