// The page scheme in a real web view: the documents the host keeps for the preview, served whole
// and by ranges to a page at the program's origin, and the page's own files.
#include "shell/page_scheme.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "display_test_support.h"
#include "documents/document_store.h"
#include "service_test_support.h"

namespace plicora::host {
namespace {

using testing::runMainLoopUntil;

// What a fetch from the page saw: the status, three headers and the body's text.
struct Fetched {
  int status = 0;
  std::string contentType;
  // Kept as text, just as the header reads, so a missing header shows as empty and not as 0.
  std::string contentLength;
  std::string contentRange;  // empty when absent
  std::string body;

  bool operator==(const Fetched&) const = default;
};

// Cuts the body to 40 characters, so that a failed comparison of a whole page stays readable.
void PrintTo(const Fetched& f, std::ostream* out) {
  *out << f.status << " type \"" << f.contentType << "\" length " << f.contentLength << " range \""
       << f.contentRange << "\" body \"" << f.body.substr(0, 40) << "\"";
}

// Runs in the page: one fetch, its answer as JSON text.
constexpr char kFetch[] = R"(
  const response = await fetch(url, range === '' ? {} : { headers: { Range: range } });
  const header = (name) => response.headers.get(name) ?? '';
  return JSON.stringify({ status: response.status, type: header('Content-Type'),
    length: header('Content-Length'), range: header('Content-Range'), body: await response.text() });
)";

// Loads the program's page in an offscreen web view and sends fetches from it, so that requests
// pass through WebKit and the registered scheme as the page's own do.
class PageSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping leaves SetUp at once, with window_ still null, but TearDown runs regardless.
    if (!testing::displayOpened()) {
      GTEST_SKIP() << testing::kNeedsDisplay;
    }
    // Both texts are 26 bytes long, with the last ten starting at offset 16; the range cases count
    // on this.
    source_ = store_.keep(testing::bytesOf("%PDF-1.7 source 0123456789"));
    output_ = store_.keep(testing::bytesOf("%PDF-1.7 output abcdefghij"));
    WebKitWebContext* context = webkit_web_context_new();
    // Looks the handle up anew for each request, so a released document is gone at the next fetch.
    // The null result becomes the 404 answer.
    registerPageScheme(context, [this](std::int64_t handle) -> SharedBytes {
      auto kept = store_.find(handle);
      return kept ? kept->bytes : nullptr;
    });
    window_ = gtk_offscreen_window_new();
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    // The view holds its own reference to the context, so this one can be given up.
    g_object_unref(context);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    // The program's page, at its origin, from which the fetches go out.
    bool loaded = false;
    // Connected before the load starts, so that its end cannot be missed.
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                       if (event == WEBKIT_LOAD_FINISHED) {
                         *static_cast<bool*>(done) = true;
                       }
                     }),
                     &loaded);
    webkit_web_view_load_uri(view_, "plicora://localhost/index.html");
    runMainLoopUntil([&] { return loaded; });
    // The handler points at a local variable; left connected, a later load would write to it after
    // SetUp has returned.
    g_signal_handlers_disconnect_by_data(view_, &loaded);
    ASSERT_TRUE(loaded) << "the page at plicora://localhost/ did not load";
  }

  void TearDown() override {
    if (window_ != nullptr) {
      // The view is a child of the window and goes with it.
      gtk_widget_destroy(window_);
    }
  }

  // Fetches `path` of the program's origin from the page, with a Range header unless `range` is
  // empty.
  Fetched fetched(const std::string& path, const std::string& range = "") {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // The names "url" and "range" become the variables that the script in kFetch uses.
    g_variant_dict_insert(&arguments, "url", "s", ("plicora://localhost" + path).c_str());
    g_variant_dict_insert(&arguments, "range", "s", range.c_str());
    std::optional<std::string> answer;
    // The call returns at once and the callback fills `answer` later, from the main loop, which
    // therefore has to run below.
    webkit_web_view_call_async_javascript_function(
        view_, kFetch, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          g_autoptr(GError) error = nullptr;
          g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(view), result, &error);
          // The value is null when the script failed, for instance when fetch rejected; the error
          // then supplies the text.
          g_autofree char* text = value ? jsc_value_to_string(value) : nullptr;
          *static_cast<std::optional<std::string>*>(data) =
              text ? std::string(text) : "failed: " + std::string(error->message);
        },
        &answer);
    runMainLoopUntil([&] { return answer.has_value(); });
    // The script's own answer is JSON that starts with "{", so it cannot be mistaken for a
    // failure. Failures return an empty Fetched with status 0, which matches no expected answer.
    if (!answer || answer->starts_with("failed: ")) {
      ADD_FAILURE() << path << ": " << answer.value_or("no answer");
      return {};
    }
    const nlohmann::json seen = nlohmann::json::parse(*answer);
    return {seen["status"], seen["type"], seen["length"], seen["range"], seen["body"]};
  }

  DocumentStore store_;
  std::int64_t source_ = 0;
  std::int64_t output_ = 0;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

TEST_F(PageSchemeTest, ServesKeptDocumentsWholeAndByRanges) {
  // The paths in the table spell out the handles, so the store must have numbered the two
  // documents 1 and 2.
  ASSERT_EQ(source_, 1);
  ASSERT_EQ(output_, 2);
  struct Case {
    const char* path;
    const char* range;
    Fetched answer;
  };
  const char* pdf = "application/pdf";
  // Offsets run from 0 to 25. "bytes=16-" gives the 10 bytes 16 to 25, "bytes=-3" the last three,
  // and "bytes=20-99" is cut at 25. "bytes=26-" starts past the end and gets 416 with an empty
  // body.
  const Case cases[] = {
      {"/output/1.pdf", "", {200, pdf, "26", "", "%PDF-1.7 source 0123456789"}},
      {"/output/2.pdf", "", {200, pdf, "26", "", "%PDF-1.7 output abcdefghij"}},
      {"/output/1.pdf", "bytes=0-7", {206, pdf, "8", "bytes 0-7/26", "%PDF-1.7"}},
      {"/output/2.pdf", "bytes=16-", {206, pdf, "10", "bytes 16-25/26", "abcdefghij"}},
      {"/output/2.pdf", "bytes=-3", {206, pdf, "3", "bytes 23-25/26", "hij"}},
      {"/output/1.pdf", "bytes=20-99", {206, pdf, "6", "bytes 20-25/26", "456789"}},
      {"/output/1.pdf", "bytes=26-", {416, pdf, "0", "bytes */26", ""}},
      // Several ranges are not served piecewise: the whole document comes.
      {"/output/2.pdf", "bytes=0-1,4-5", {200, pdf, "26", "", "%PDF-1.7 output abcdefghij"}},
      {"/output/3.pdf", "", {404, "text/plain; charset=utf-8", "9", "", "not found"}},
      {"/output/3.pdf", "bytes=0-1", {404, "text/plain; charset=utf-8", "9", "", "not found"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fetched(c.path, c.range), c.answer) << c.path << " " << c.range;
  }
}

TEST_F(PageSchemeTest, ForgetsAReleasedDocument) {
  EXPECT_EQ(fetched("/output/2.pdf").status, 200);
  store_.release(output_);
  // A released handle answers just like one that was never kept, and the other document stays
  // available.
  EXPECT_EQ(fetched("/output/2.pdf"),
            (Fetched{404, "text/plain; charset=utf-8", "9", "", "not found"}));
  EXPECT_EQ(fetched("/output/1.pdf").status, 200);
}

TEST_F(PageSchemeTest, ServesThePageFilesBesideTheDocuments) {
  const Fetched page = fetched("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<html"), std::string::npos) << page.body.substr(0, 80);
  // Compares status, headers and body at once: "/" and "/index.html" are the same page.
  EXPECT_EQ(fetched("/index.html"), page);
}

}  // namespace
}  // namespace plicora::host
