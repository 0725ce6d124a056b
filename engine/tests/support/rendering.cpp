/*
 * Writes PDF bytes into a throwaway folder, runs pdftoppm or qpdf on them through the shell, and
 * turns the exit status and the files left behind into images, text or gtest results. Each helper
 * keeps its own TemporaryFolder alive until the tool's result has been read back into memory.
 */
#include "rendering.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace plicora::testing {
namespace {

// One pixel covers 3.6 points, so a 595 x 842 point page becomes only about 165 x 234 pixels.
constexpr int kDotsPerInch = 20;

// Gives -1 when the command did not end by exiting, for instance on a signal; a tool the shell
// cannot find gives 127.
int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Image::Image(int width, int height, std::vector<std::uint8_t> rgb, double dotsPerPoint)
    : width_(width), height_(height), rgb_(std::move(rgb)), dotsPerPoint_(dotsPerPoint) {}

Colour Image::atPoint(double x, double y) const {
  int column = std::clamp(static_cast<int>(x * dotsPerPoint_), 0, width_ - 1);
  // Image rows run downward while y runs upward: at 20/72 pixels per point and a height of 234, y
  // = 100 gives 27 and so row 233 - 27 = 206. Points off the page read the nearest edge pixel.
  int row = std::clamp(height_ - 1 - static_cast<int>(y * dotsPerPoint_), 0, height_ - 1);
  std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(column)) *
                   3;
  return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

::testing::AssertionResult rendererInstalled() {
  if (std::string(PDFTOPPM_TOOL).find("NOTFOUND") == std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pdftoppm is not installed (Debian package poppler-utils; scripts/install-deps.sh "
            "installs it)";
}

Image renderPage(const SharedBytes& pdf, int number) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *pdf);
  std::string page = std::to_string(number);
  // With -singlefile pdftoppm adds no page number to the name, so the result is always out.ppm.
  std::string command = std::string(PDFTOPPM_TOOL) + " -r " + std::to_string(kDotsPerInch) +
                        " -f " + page + " -l " + page + " -singlefile '" + folder.path("in.pdf") +
                        "' '" + folder.path("out") + "'";
  if (run(command) != 0) {
    throw std::runtime_error("pdftoppm failed on page " + page);
  }
  // A binary PPM: "P6", width, height, maximum value, one whitespace, then RGB bytes.
  std::ifstream in(folder.path("out.ppm"), std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // The extraction above stops before the whitespace that follows the maximum; left unread, it
  // would shift every colour channel by one byte.
  in.get();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  // A file that is missing or holds fewer pixel bytes than its header promises leaves the stream
  // failed.
  if (magic != "P6" || maximum != 255 || !in) {
    throw std::runtime_error("pdftoppm wrote an image that could not be read");
  }
  return Image(width, height, std::move(rgb), kDotsPerInch / 72.0);
}

::testing::AssertionResult passesQpdfCheck(const SharedBytes& pdf) {
  TemporaryFolder folder;
  writeFile(folder.path("check.pdf"), *pdf);
  int status = run(std::string(QPDF_TOOL) + " --check '" + folder.path("check.pdf") + "' >'" +
                   folder.path("report.txt") + "' 2>&1");
  // qpdf exits with 3 when it has only warnings, so those fail here too.
  if (status == 0) {
    return ::testing::AssertionSuccess();
  }
  Bytes report = readFile(folder.path("report.txt"));
  return ::testing::AssertionFailure() << "qpdf --check exited with " << status << ":\n"
                                       << std::string(report.begin(), report.end());
}

std::string qpdfJson(const SharedBytes& pdf) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *pdf);
  // Only standard output goes to the file, which keeps qpdf's messages out of the JSON.
  if (run(std::string(QPDF_TOOL) + " --json=2 --json-key=qpdf '" + folder.path("in.pdf") + "' >'" +
          folder.path("out.json") + "'") != 0) {
    throw std::runtime_error("qpdf --json failed");
  }
  Bytes json = readFile(folder.path("out.json"));
  return std::string(json.begin(), json.end());
}

::testing::AssertionResult looksLike(const Image& image, double x, double y, Colour expected) {
  constexpr int kTolerance = 48;
  Colour seen = image.atPoint(x, y);
  bool near = std::abs(seen.red - expected.red) <= kTolerance &&
              std::abs(seen.green - expected.green) <= kTolerance &&
              std::abs(seen.blue - expected.blue) <= kTolerance;
  // The text is attached to a success as well, so that a test expecting a different colour can
  // show what was seen.
  return (near ? ::testing::AssertionSuccess() : ::testing::AssertionFailure())
         << "at (" << x << ", " << y << ") the colour is " << seen << ", expected " << expected
         << " within " << kTolerance << " per channel";
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "plicora-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, which would end the test
  // program from a destructor.
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace plicora::testing
