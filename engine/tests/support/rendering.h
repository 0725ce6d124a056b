// Real tools on real files: rendering a page with pdftoppm and checking a file with qpdf --check.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixture_pdf.h"
#include "plicora/engine.h"

namespace plicora::testing {

class Image {
 public:
  Image(int width, int height, std::vector<std::uint8_t> rgb, double dotsPerPoint);
  // The colour at a point of the page in PDF points (origin lower left, y upward).
  Colour atPoint(double x, double y) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgb_;
  double dotsPerPoint_;
};

// Whether pdftoppm was found when the build was set up; the failure names its package.
::testing::AssertionResult rendererInstalled();
// Renders page `number` (1-based) at 20 dpi.
Image renderPage(const SharedBytes& pdf, int number);

// Whether `qpdf --check` finds the file sound, with no warnings; a failure carries what qpdf
// wrote.
::testing::AssertionResult passesQpdfCheck(const SharedBytes& pdf);
// The file's objects as `qpdf --json=2 --json-key=qpdf` writes them.
std::string qpdfJson(const SharedBytes& pdf);

// Whether the colour at a point of the image is within a small distance of the expected one
// (anti-aliasing and colour management); a failure names the point, the colour seen and the one
// expected.
::testing::AssertionResult looksLike(const Image& image, double x, double y, Colour expected);

// A file in a fresh temporary folder that is removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::string path(const std::string& name) const { return path_ + "/" + name; }
  std::string path() const { return path_; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

}  // namespace plicora::testing
