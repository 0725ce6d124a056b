/*
 * Checks what is needed to serve the bundled page: the content type for a path, the security
 * policy, the lookup of a file, and the answer to a Range header. The functions are called
 * directly, with no server or web view. The range answer works from the header and the body's size
 * alone, so its cases need no real body.
 */
#include <gtest/gtest.h>

#include "shell/asset_store.h"
#include "shell/byte_range.h"

namespace plicora::host {
namespace {

TEST(ContentTypes, ByExtension) {
  // The last extension decides, so ".min.mjs" counts as a script. Names without an extension are
  // not all alike: LICENSE is plain text, while LICENSE_FOXIT gets the general binary type.
  const std::vector<std::pair<const char*, const char*>> cases{
      {"/index.html", "text/html; charset=utf-8"},
      {"/app.js", "text/javascript"},
      {"/vendor/pdfjs/pdf.min.mjs", "text/javascript"},
      {"/vendor/pdfjs/pdf.worker.min.mjs", "text/javascript"},
      {"/app.css", "text/css"},
      {"/data.json", "application/json"},
      {"/vendor/pdfjs/cmaps/UniJIS-UCS2-H.bcmap", "application/octet-stream"},
      {"/vendor/pdfjs/standard_fonts/FoxitSerif.pfb", "application/octet-stream"},
      {"/vendor/pdfjs/standard_fonts/LiberationSans-Regular.ttf", "font/ttf"},
      {"/vendor/pdfjs/VERSION.txt", "text/plain"},
      {"/vendor/pdfjs/LICENSE", "text/plain"},
      {"/vendor/pdfjs/standard_fonts/LICENSE_FOXIT", "application/octet-stream"},
      {"/icon.png", "image/png"},
      {"/mark.svg", "image/svg+xml"},
      {"/unknown.bin", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(contentTypeFor(path), type) << path;
  }
}

TEST(ContentSecurityPolicy, IsTheProgramsPolicy) {
  // The policy is compared as one whole text, so a change to any directive, or to their order, has
  // to be made here as well.
  EXPECT_EQ(contentSecurityPolicy(),
            "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:; script-src 'self'; connect-src 'self'; "
            "worker-src 'self' blob:; frame-ancestors 'none'");
}

TEST(AssetStore, FindsBundledPageFilesOnly) {
  const auto page = findAsset("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->contentType, "text/html; charset=utf-8");
  // GLib's byte blocks carry a length and need not end in a zero byte, so the view is built with
  // the size. It points into the block and is valid only while page holds it.
  const std::string_view text(
      static_cast<const char*>(g_bytes_get_data(page->bytes.get(), nullptr)),
      g_bytes_get_size(page->bytes.get()));
  EXPECT_NE(text.find("<html"), std::string_view::npos);
  // Paths are looked up exactly as written. "/vendor/../index.html" and "//index.html" would lead
  // to the bundled page if they were tidied up first, and "/" does not stand for the index page.
  for (const char* path : {"/missing.html", "index.html", "", "/", "/../icons/plicora-32.png",
                           "/vendor/../index.html", "//index.html", "/./index.html"}) {
    EXPECT_FALSE(findAsset(path)) << path;
  }
}

// The answer lists status, offset, length and Content-Range text in that order. An empty header
// means that the request had none.
struct RangeCase {
  std::optional<std::string_view> header;
  std::uint64_t size;
  RangeAnswer answer;
};

TEST(ByteRange, AnswersOneRange) {
  // Ends are inclusive and cut to the size: 900-5000 of 1000 bytes becomes 900-999, which is 100
  // bytes. A leading minus counts from the end, so -300 starts at 1000 - 300 = 700. The
  // twenty-digit start doesn't fit in 64 bits and is ignored as malformed, not answered with 416.
  const std::vector<RangeCase> cases{
      {std::nullopt, 1000, {200, 0, 1000, ""}},
      {"bytes=0-99", 1000, {206, 0, 100, "bytes 0-99/1000"}},
      {"bytes=500-", 1000, {206, 500, 500, "bytes 500-999/1000"}},
      {"bytes=900-5000", 1000, {206, 900, 100, "bytes 900-999/1000"}},
      {"bytes=-300", 1000, {206, 700, 300, "bytes 700-999/1000"}},
      {"bytes=-5000", 1000, {206, 0, 1000, "bytes 0-999/1000"}},
      {"bytes=999-999", 1000, {206, 999, 1, "bytes 999-999/1000"}},
      {" bytes=10-19 ", 1000, {206, 10, 10, "bytes 10-19/1000"}},
      // Nothing satisfiable.
      {"bytes=1000-", 1000, {416, 0, 0, "bytes */1000"}},
      {"bytes=-0", 1000, {416, 0, 0, "bytes */1000"}},
      {"bytes=0-", 0, {416, 0, 0, "bytes */0"}},
      // Ignored: the whole body.
      {"bytes=20-10", 1000, {200, 0, 1000, ""}},
      {"bytes=0-1,5-6", 1000, {200, 0, 1000, ""}},
      {"items=0-1", 1000, {200, 0, 1000, ""}},
      {"bytes=a-b", 1000, {200, 0, 1000, ""}},
      {"bytes=", 1000, {200, 0, 1000, ""}},
      {"bytes=--5", 1000, {200, 0, 1000, ""}},
      {"bytes=99999999999999999999-", 1000, {200, 0, 1000, ""}},
  };
  for (const auto& c : cases) {
    const RangeAnswer answer = answerRange(c.header, c.size);
    const std::string label(c.header.value_or("(none)"));
    EXPECT_EQ(answer.status, c.answer.status) << label;
    EXPECT_EQ(answer.offset, c.answer.offset) << label;
    EXPECT_EQ(answer.length, c.answer.length) << label;
    EXPECT_EQ(answer.contentRange, c.answer.contentRange) << label;
  }
}

}  // namespace
}  // namespace plicora::host
