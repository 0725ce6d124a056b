/*
 * Checks the local HTTP server from its parts up to whole connections: the argument reader, the
 * refusal policy and the document store are called directly, then LocalServer is driven over plain
 * loopback sockets. The server works from the default GLib main loop, so a client that blocks runs
 * on another thread, or its bytes wait in the socket, while the test's thread turns that loop. The
 * fixture gives each test a fresh server, and its send, get and post turn a raw request into a
 * parsed Response. Tests about connections, bodies or kept documents also read the server's own
 * counts.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <source_location>
#include <string>

#include "serve/kept_documents.h"
#include "serve/local_server.h"
#include "serve/request_policy.h"
#include "serve/serve_arguments.h"
#include "service_test_support.h"
#include "shell/asset_store.h"

namespace plicora::host {
namespace {

using testing::runMainLoopUntil;
using testing::smallPdf;

TEST(ServeArgumentsTest, ReadsThePort) {
  struct Case {
    std::vector<std::string> arguments;
    bool serve;
    int port;
    std::string error;
  };
  // An unusable port leaves the default in place beside the error, with serve still true, so a
  // caller has to look at error before serving. 65536 is one past the highest port, and "8x" shows
  // that a number with trailing text is refused whole. A final --port without a value is reported
  // as an unknown argument, not as a bad number.
  const Case cases[] = {
      {{"plicora"}, false, kDefaultServePort, ""},
      {{"plicora", "a.pdf"}, false, kDefaultServePort, ""},
      {{"plicora", "--serve"}, true, kDefaultServePort, ""},
      {{"plicora", "--serve", "--port", "0"}, true, 0, ""},
      {{"plicora", "--serve", "--port=8080"}, true, 8080, ""},
      {{"plicora", "--port", "9000", "--serve"}, true, 9000, ""},
      {{"plicora", "--serve", "--port", "65536"},
       true,
       kDefaultServePort,
       "the port must be a number from 0 to 65535, not \"65536\""},
      {{"plicora", "--serve", "--port=8x"},
       true,
       kDefaultServePort,
       "the port must be a number from 0 to 65535, not \"8x\""},
      {{"plicora", "--serve", "a.pdf"},
       true,
       kDefaultServePort,
       "unknown argument \"a.pdf\"; usage: plicora --serve [--port N]"},
      {{"plicora", "--serve", "--port"},
       true,
       kDefaultServePort,
       "unknown argument \"--port\"; usage: plicora --serve [--port N]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ServeArguments read = readServeArguments(c.arguments);
    EXPECT_EQ(read.serve, c.serve);
    EXPECT_EQ(read.port, c.port);
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(RequestPolicyTest, AnswersOnlyItsOwnOriginWithinTheBodyLimit) {
  struct Case {
    std::optional<std::string_view> host;
    std::string_view target;
    std::optional<std::string_view> origin;
    // The header's text as received, which may list several values, while length is the single
    // number taken from it.
    std::optional<std::string_view> lengths;
    std::optional<std::uint64_t> length;
    bool chunked;
    // 0 means that the request is not refused.
    int status;
  };
  const std::string_view own = "127.0.0.1:8417";
  const Case cases[] = {
      {own, own, std::nullopt, std::nullopt, std::nullopt, false, 0},
      {"localhost:8417", "localhost:8417", std::nullopt, std::nullopt, std::nullopt, false, 0},
      {own, own, "http://127.0.0.1:8417", "268435456", 268435456, false, 0},
      {"localhost:8417", "localhost:8417", "http://localhost:8417", "10", 10, false, 0},
      {own, own, std::nullopt, "10, 10", 10, false, 0},
      {std::nullopt, own, std::nullopt, std::nullopt, std::nullopt, false, 403},
      {"127.0.0.1", "127.0.0.1:80", std::nullopt, std::nullopt, std::nullopt, false, 403},
      {"127.0.0.1:8418", "127.0.0.1:8418", std::nullopt, std::nullopt, std::nullopt, false, 403},
      {"attacker.example:8417", "attacker.example:8417", std::nullopt, std::nullopt, std::nullopt,
       false, 403},
      {own, "other.example:80", std::nullopt, std::nullopt, std::nullopt, false, 403},
      {own, "other.example:8417", std::nullopt, std::nullopt, std::nullopt, false, 403},
      {own, own, "http://attacker.example", std::nullopt, std::nullopt, false, 403},
      {own, own, "null", std::nullopt, std::nullopt, false, 403},
      {own, own, "http://localhost:8417", std::nullopt, std::nullopt, false, 403},
      {own, own, "https://127.0.0.1:8417", std::nullopt, std::nullopt, false, 403},
      {own, own, std::nullopt, "4, 5", 5, false, 400},
      {own, own, std::nullopt, "4,4, 40", 40, false, 400},
      {own, own, std::nullopt, "268435457", 268435457, false, 413},
      {own, own, std::nullopt, std::nullopt, std::nullopt, true, 411},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalStatus({c.host, c.target, c.origin, c.lengths, c.length, c.chunked}, 8417),
              c.status)
        << c.host.value_or("(no host)") << " " << c.target << " "
        << c.origin.value_or("(no origin)") << " " << c.lengths.value_or("(no length)")
        << (c.chunked ? " chunked" : "");
  }
}

// Each step keeps ("+a10": document a of 10 bytes), uses ("?a") or releases ("-a") a document.
TEST(KeptDocumentsTest, DropsTheLeastRecentlyUsedBeyondItsLimits) {
  // The cases below set limits of their own, so the defaults of eight documents and 1 GiB are
  // checked here.
  EXPECT_EQ(KeptDocumentLimits().documents, 8u);
  EXPECT_EQ(KeptDocumentLimits().bytes, 1ull << 30);
  struct Case {
    KeptDocumentLimits limits;
    std::vector<std::string> steps;
    std::string kept;
  };
  // With room for three, a fourth document drops a, unless "?a" has made b the least recently
  // used. Within 25 bytes, 10 + 10 + 6 is 26, so b goes and 16 remain. A document of 30 bytes
  // stays although it exceeds the limit alone, since the newest one is not dropped. Keeping a
  // again replaces its 10 bytes with 20 instead of adding up to 30.
  const Case cases[] = {
      {{3, 100}, {"+a10", "+b10", "+c10", "+d10"}, "bcd"},
      {{3, 100}, {"+a10", "+b10", "+c10", "?a", "+d10"}, "acd"},
      {{3, 100}, {"+a10", "+b10", "-a", "+c10", "+d10"}, "bcd"},
      {{8, 25}, {"+a10", "+b10", "+c10"}, "bc"},
      {{8, 25}, {"+a10", "+b10", "?a", "+c6"}, "ac"},
      {{8, 25}, {"+a10", "+b30"}, "b"},
      {{8, 25}, {"+a10", "+a20"}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.limits.documents << " documents, " << c.limits.bytes
                                      << " bytes: " << ::testing::PrintToString(c.steps));
    KeptDocuments documents(c.limits);
    // The size last kept under each handle, dropped ones included. The map is ordered by handle,
    // so the string built from it below is alphabetical and says nothing about the order of use.
    std::map<std::string, std::size_t> sizes;
    for (const std::string& step : c.steps) {
      // "+a10" splits into the sign, the handle "a" and the size 10, so handles in the table are
      // one letter long.
      const std::string handle = step.substr(1, 1);
      if (step[0] == '+') {
        sizes[handle] = std::stoul(step.substr(2));
        documents.keep(handle, shareBytes(Bytes(sizes[handle], 0)));
      } else if (step[0] == '?') {
        EXPECT_TRUE(documents.find(handle)) << step;
      } else {
        documents.release(handle);
      }
    }
    std::string kept;
    std::size_t bytes = 0;
    for (const auto& [handle, size] : sizes) {
      // Finding a document also counts as using it, but that cannot change the outcome here
      // because nothing is kept afterwards.
      if (auto found = documents.find(handle)) {
        EXPECT_EQ(found->bytes->size(), size) << handle;
        kept += handle;
        bytes += size;
      }
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(documents.count(), kept.size());
    EXPECT_EQ(documents.heldBytes(), bytes);
  }
  // Two handles in a row must differ, because keeping a document under a handle already in use
  // replaces the earlier one.
  EXPECT_NE(KeptDocuments::newHandle(), KeptDocuments::newHandle());
}

// A document as the engine read it counts what it holds parsed, far more than its bytes: two
// such documents exceed a bound that their bytes alone would fit many times over.
TEST(KeptDocumentsTest, CountsADocumentAsReadByItsParsedSize) {
  const SharedBytes source = testing::bytesOf(smallPdf(3));
  const std::uint64_t parsed = KeptSource(source).parsedSize();
  EXPECT_GT(parsed, 4 * source->size());
  // Room for one parsed document and a half: if one counts 100, the limit is 150 and two need 200,
  // so the first must go. Counted by their source bytes, each would be below 25 and both would
  // stay.
  KeptDocuments documents({8, parsed * 3 / 2});
  for (const char* handle : {"a", "b"}) {
    // Both documents share the same source bytes, but each has a KeptSource of its own, so each
    // counts its full parsed size.
    documents.keep(handle, source,
                   std::make_shared<EngineSource>(source, std::make_unique<KeptSource>(source)));
  }
  EXPECT_FALSE(documents.find("a"));
  EXPECT_TRUE(documents.find("b"));
  EXPECT_EQ(documents.heldBytes(), parsed);
}

struct Response {
  // Stays 0 when the connection failed or no status line arrived; the idle connection cases expect
  // exactly that.
  int status = 0;
  std::string head;
  std::string body;
  // The server ended the connection (rather than the client's patience).
  bool closedByServer = false;
};

// A plain socket connected to the server; it waits at most 10 s for anything it receives, so
// that a server that stops answering fails the test instead of holding it up.
int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  const timeval patience{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port and address go into the structure in network byte order, hence the two conversions.
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // The caller only gets -1 and has no descriptor to close, so it is closed here.
    close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends on the connection until it closes it (or the client's patience
// runs out), then the client's end is closed too.
Response answerOn(int fd) {
  std::string received;
  char chunk[65536];
  ssize_t count = 0;
  // recv gives 0 when the server has ended the connection and -1 on a timeout or another error.
  // Both end the loop, and the last value tells them apart afterwards.
  while ((count = recv(fd, chunk, sizeof chunk, 0)) > 0) {
    received.append(chunk, static_cast<std::size_t>(count));
  }
  close(fd);
  Response response;
  response.closedByServer = count == 0;
  std::size_t split = received.find("\r\n\r\n");
  response.head = received.substr(0, split);
  // Without a blank line split is npos, and head has taken everything received. The body must then
  // be set apart, since npos + 4 wraps round to 3 and would copy most of the head.
  response.body = split == std::string::npos ? "" : received.substr(split + 4);
  if (received.size() > 12) {
    // In "HTTP/1.1 200 OK" the three digits start at index 9. The length check above keeps substr
    // from starting past the end of a short or empty answer.
    response.status = std::stoi(received.substr(9, 3));
  }
  return response;
}

// A new connection on which `sent` has been sent.
int connectAndSend(int port, const std::string& sent) {
  int fd = connectTo(port);
  if (fd >= 0) {
    // MSG_NOSIGNAL turns writing to a connection the server has already closed into an error;
    // otherwise SIGPIPE would end the whole test program.
    send(fd, sent.data(), sent.size(), MSG_NOSIGNAL);
  }
  return fd;
}

// One request over a plain socket, so that every header is exactly as the test writes it.
Response exchange(int port, const std::string& request) {
  int fd = connectAndSend(port, request);
  // A failed connection gives an empty Response, whose status 0 then fails the caller's check.
  return fd >= 0 ? answerOn(fd) : Response();
}

// The page's headers over a new connection that stays open (HTTP/1.1 keeps it by default) until
// the client closes it once the answer has arrived; true when the answer was 200.
bool askForHeadersAndHangUp(int port) {
  int fd = connectTo(port);
  if (fd < 0) {
    return false;
  }
  const std::string request =
      "HEAD / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string received;
  char chunk[4096];
  // An answer to HEAD has no body, so the blank line is its end. The count starts at 1 only to
  // enter the loop, and 0 or -1 from recv ends it.
  for (ssize_t count = 1; count > 0 && received.find("\r\n\r\n") == std::string::npos;) {
    count = recv(fd, chunk, sizeof chunk, 0);
    // recv may give -1, which as an unsigned size would be enormous, so it is raised to 0 before
    // the append.
    received.append(chunk, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  }
  close(fd);
  return received.starts_with("HTTP/1.1 200 ");
}

// Runs `work` on a thread of its own while the default main loop serves; returns its result.
template <typename Work>
auto whileServing(Work work) {
  std::atomic<bool> finished = false;
  // Capturing by reference holds because this function does not return before pending.get() has
  // seen the thread's work done.
  auto pending = std::async(std::launch::async, [&] {
    auto result = work();
    // Set before the wakeup: in the other order the loop could wake, still read false and block
    // again with nothing left to wake it.
    finished = true;
    g_main_context_wakeup(nullptr);
    return result;
  });
  while (!finished) {
    // TRUE lets the iteration block until there is something to do, so waiting costs no processor
    // time. A wakeup that comes just before the call is not lost, as it makes the next iteration
    // return without blocking.
    g_main_context_iteration(nullptr, TRUE);
  }
  return pending.get();
}

// Gives every test a server of its own and clients that talk to it through real sockets while the
// test's thread runs the main loop.
class LocalServerTest : public ::testing::Test {
 protected:
  Response send(const std::string& request) {
    // exchange blocks until the connection ends, and the server needs this thread's main loop in
    // order to answer, so the exchange has to run on another thread.
    auto pending = std::async(std::launch::async, exchange, server_.port(), request);
    // A wait of zero seconds only asks whether the answer is there, which keeps the loop turning.
    // The request's first line names the wait in a failure.
    runMainLoopUntil(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        "an answer to " + request.substr(0, request.find('\r')));
    return pending.get();
  }

  // The policy compares the port as well, so the header must carry the one this server really has.
  std::string ownHost() const { return "127.0.0.1:" + std::to_string(server_.port()); }

  // Sends the server's own origin, as its page would, and always names the PDF type, even for the
  // JSON bodies of plans. The extra headers are inserted as they are, so each must end with its
  // own CRLF.
  Response post(const std::string& target, const std::string& body,
                const std::string& extraHeaders = "") {
    return send("POST " + target + " HTTP/1.1\r\nHost: " + ownHost() + "\r\nOrigin: http://" +
                ownHost() + "\r\nConnection: close\r\n" + extraHeaders +
                "Content-Type: application/pdf\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
  }

  // The host is a parameter so that a test can name a foreign one. No Origin is sent unless the
  // extra headers bring it.
  Response get(const std::string& target, const std::string& host,
               const std::string& extraHeaders = "") {
    return send("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extraHeaders +
                "Connection: close\r\n\r\n");
  }

  // Declared before the server, which is constructed with it, so the pool exists first and is
  // destroyed last.
  WorkerPool workers_;
  // Port 0 lets the system pick a free port, so tests do not collide with a running server; port()
  // tells which one it is.
  LocalServer server_{0, workers_};
};

bool hasHeader(const Response& response, const std::string& line) {
  // The head ends before its blank line, so the last header has no CRLF after it and needs the
  // second check. The leading CRLF makes the match start at the beginning of a line; the
  // comparison is exact, letter case included.
  return response.head.find("\r\n" + line + "\r\n") != std::string::npos ||
         response.head.ends_with("\r\n" + line);
}

TEST_F(LocalServerTest, ServesThePageWithItsPolicyToItsOwnOriginOnly) {
  Response page = get("/", ownHost());
  EXPECT_EQ(page.status, 200);
  // The expected size and type come from the same asset store the server uses, so the test holds
  // when the page's content changes.
  auto index = findAsset("/index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(page.body.size(), g_bytes_get_size(index->bytes.get()));
  EXPECT_TRUE(hasHeader(page, "Content-Type: " + index->contentType)) << page.head;
  EXPECT_TRUE(hasHeader(page, "Content-Security-Policy: " + std::string(contentSecurityPolicy())))
      << page.head;

  // The foreign names that follow use the right port or the right Host, so each 403 comes from the
  // one part that differs.
  EXPECT_EQ(get("/index.html", "localhost:" + std::to_string(server_.port())).status, 200);
  EXPECT_EQ(get("/", "attacker.example:" + std::to_string(server_.port())).status, 403);
  EXPECT_EQ(get("/", ownHost(), "Origin: http://attacker.example\r\n").status, 403);
  EXPECT_EQ(get("/no-such-file.js", ownHost()).status, 404);
  EXPECT_EQ(get("/api/count", ownHost()).status, 405);
}

TEST_F(LocalServerTest, CountsAndImposesAPostedPdf) {
  Response counted = post("/api/count", smallPdf(3));
  EXPECT_EQ(counted.status, 200);
  EXPECT_EQ(counted.body, R"({"pages":3,"mixedSizes":false})");
  EXPECT_TRUE(hasHeader(counted, "Content-Type: application/json")) << counted.head;

  // The options decode to " 10 ", with a blank on either side. Cropping gives one page for each
  // page of the source, so three remain.
  Response imposed = post("/api/impose?layout=crop&options=%2010%20", smallPdf(3));
  EXPECT_EQ(imposed.status, 200);
  EXPECT_TRUE(hasHeader(imposed, "Content-Type: application/pdf")) << imposed.head;
  EXPECT_EQ(countPages(testing::bytesOf(imposed.body)), 3);

  // The options decode to {"paper":"a4"}. The test sheet is made without a source document, so the
  // body is empty.
  Response sheet = post("/api/duplex-test?options=%7B%22paper%22%3A%22a4%22%7D", "");
  EXPECT_EQ(sheet.status, 200);
  EXPECT_TRUE(hasHeader(sheet, "Content-Type: application/pdf")) << sheet.head;
  EXPECT_EQ(countPages(testing::bytesOf(sheet.body)), 2);
}

// The handle of an opened document, from the server's answer.
std::string handleIn(const Response& opened) {
  const std::string start = R"({"handle":")";
  // The search starts behind the opening quote. In {"handle":"ab","pages":3} the start is 11
  // characters long, the closing quote is at 13, and the two characters between are the handle.
  // Any other answer gives an empty string.
  const std::size_t end = opened.body.find('"', start.size());
  return opened.body.starts_with(start) && end != std::string::npos
             ? opened.body.substr(start.size(), end - start.size())
             : "";
}

TEST_F(LocalServerTest, KeepsOpenedDocumentsUnderHandlesAndForgetsTheLeastRecentlyUsed) {
  Response opened = post("/api/open", smallPdf(3));
  EXPECT_EQ(opened.status, 200);
  EXPECT_TRUE(hasHeader(opened, "Content-Type: application/json")) << opened.head;
  const std::string first = handleIn(opened);
  EXPECT_EQ(opened.body, R"({"handle":")" + first + R"(","pages":3,"mixedSizes":false})");
  // The handle takes the place of the body: the request is empty, and the pages come from the
  // document kept by the open before it.
  Response imposed = post("/api/impose?handle=" + first + "&layout=crop&options=%7B%7D", "");
  EXPECT_EQ(imposed.status, 200) << imposed.body;
  EXPECT_EQ(countPages(testing::bytesOf(imposed.body)), 3);

  std::vector<std::string> later;
  // One document is kept already, so eight more make nine and push out the first, the least
  // recently used. Their page counts run from 1 to 8, which lets the front one be recognised below
  // by its single page.
  for (int pages = 1; pages <= 8; ++pages) {
    later.push_back(handleIn(post("/api/open", smallPdf(pages))));
  }
  EXPECT_EQ(server_.documents()->count(), 8u);
  // Ends with "handle=" so that a handle can simply be appended.
  const std::string gone = "/api/impose?layout=crop&handle=";
  Response dropped = post(gone + first, "");
  EXPECT_EQ(dropped.status, 410);
  EXPECT_EQ(dropped.body, "the document is no longer kept");
  EXPECT_EQ(countPages(testing::bytesOf(post(gone + later.front(), "").body)), 1);

  // Releasing is repeatable: the second release of the same handle below finds nothing and still
  // gets 204, while imposing from it gets 410.
  EXPECT_EQ(post("/api/release?handle=" + later.front(), "").status, 204);
  EXPECT_EQ(post(gone + later.front(), "").status, 410);
  EXPECT_EQ(post("/api/release?handle=" + later.front(), "").status, 204);
  EXPECT_EQ(server_.documents()->count(), 7u);
  // A body that cannot be read as a PDF takes up no place, so the count stays at seven.
  EXPECT_EQ(post("/api/open", "not a pdf").status, 422);
  EXPECT_EQ(server_.documents()->count(), 7u);

  EXPECT_EQ(get("/api/open", ownHost()).status, 405);
  // The handle is still kept at this point, so the foreign origin alone causes the 403.
  Response foreign = send("POST " + gone + later.back() + " HTTP/1.1\r\nHost: " + ownHost() +
                          "\r\nOrigin: http://attacker.example\r\nConnection: close\r\n"
                          "Content-Length: 0\r\n\r\n");
  EXPECT_EQ(foreign.status, 403);
}

// A plan of a kept document's faces: the engine's own plan, its own failure, or 410 once the
// document is no longer kept; a plan needs a kept document.
TEST_F(LocalServerTest, PlansTheFacesOfAKeptDocument) {
  const std::string handle = handleIn(post("/api/open", smallPdf(3)));
  // The outer braces make a list, here of a single step.
  const nlohmann::json steps = {
      {{"layout", "nup"}, {"options", {{"paper", "letter"}, {"cols", 2}, {"rows", 1}}}}};
  // A second reading of the same bytes, outside the server: the expected plans are computed from
  // it, and its parsed size is compared with what the server holds.
  KeptSource kept(testing::bytesOf(smallPdf(3)));
  struct Case {
    const char* what;
    std::string query;
    std::string body;
    int status;
    std::string answer;
  };
  // The refused plan must fail with the words the engine gives when it imposes with the same
  // options, so that text is taken from the engine and not written out here.
  const Case cases[] = {
      {"sheet 9", "handle=" + handle, nlohmann::json{{"steps", steps}, {"sheets", {9}}}.dump(), 200,
       planFacesJson(kept, {{"steps", steps}, {"sheets", {9}}}).dump()},
      {"every sheet", "handle=" + handle, nlohmann::json{{"steps", steps}}.dump(), 200,
       planFacesJson(kept, {{"steps", steps}}).dump()},
      {"refused options", "handle=" + handle,
       R"({"steps": [{"layout": "nup", "options": {"cols": 0}}]})", 422, testing::failureOf([] {
         imposeWithJsonOptions("nup", testing::bytesOf(smallPdf(3)), R"({"cols":0})");
       })},
      {"not JSON", "handle=" + handle, "not json", 422, ""},
      {"handle no longer kept", "handle=gone", nlohmann::json{{"steps", steps}}.dump(), 410, ""},
      {"no handle", "", nlohmann::json{{"steps", steps}}.dump(), 422,
       "a plan names the handle of an opened document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Response plan = post("/api/plan?" + c.query, c.body);
    EXPECT_EQ(plan.status, c.status) << plan.body;
    // An empty answer in the table means that only the status is compared.
    if (!c.answer.empty()) {
      EXPECT_EQ(plan.body, c.answer);
    }
  }
  // After all the plans the store still counts one parsed document, so planning adds nothing to
  // what is held.
  EXPECT_EQ(server_.documents()->heldBytes(), kept.parsedSize());
}

TEST_F(LocalServerTest, EngineFailuresAnswer422WithTheMessage) {
  Response damaged = post("/api/count", "not a pdf");
  EXPECT_EQ(damaged.status, 422);
  EXPECT_TRUE(hasHeader(damaged, "Content-Type: text/plain; charset=utf-8")) << damaged.head;
  // The expected text is the engine's own failure for the same bytes, so the server has to pass it
  // on unchanged.
  EXPECT_EQ(damaged.body, testing::failureOf([] { countPages(testing::bytesOf("not a pdf")); }));

  // An opened file is named as the page names it.
  Response notOpened = post("/api/open?name=notes%20on%20it.txt", "not a pdf");
  EXPECT_EQ(notOpened.status, 422);
  EXPECT_EQ(notOpened.body, "notes on it.txt is not a PDF file.");

  // The PDF is a readable one, so the missing layout is the only reason for the refusal.
  Response noLayout = post("/api/impose", smallPdf(1));
  EXPECT_EQ(noLayout.status, 422);
  EXPECT_EQ(noLayout.body, "the request names no layout");
}

TEST_F(LocalServerTest, RefusesOversizedAndUnannouncedBodiesBeforeReadingThem) {
  // The length is one byte over the limit and no body follows, so the answer can rest on the
  // headers alone. Because the status is read from the first line received, an interim "100
  // Continue" would show as 100 and fail the check.
  Response tooLarge = send("POST /api/count HTTP/1.1\r\nHost: " + ownHost() +
                           "\r\nConnection: close\r\nExpect: 100-continue\r\n"
                           "Content-Length: 268435457\r\n\r\n");
  EXPECT_EQ(tooLarge.status, 413);
  // The chunked body is complete, ended by its zero chunk, so 411 is about the missing length and
  // not about an unfinished request.
  Response chunked = send("POST /api/count HTTP/1.1\r\nHost: " + ownHost() +
                          "\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 411);
  // All four announced bytes are sent, so nothing but the origin is left to refuse.
  Response foreign = send("POST /api/count HTTP/1.1\r\nHost: " + ownHost() +
                          "\r\nOrigin: http://attacker.example\r\nConnection: close\r\n"
                          "Content-Length: 4\r\n\r\n%PDF");
  EXPECT_EQ(foreign.status, 403);
}

TEST_F(LocalServerTest, RefusesDisagreeingLengthsAndRequestsForOtherHosts) {
  Response twoLengths = send("POST /api/count HTTP/1.1\r\nHost: " + ownHost() +
                             "\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n%PDF-");
  EXPECT_EQ(twoLengths.status, 400);
  // The request does not ask for the connection to end, so this header is the server's own
  // decision. With two lengths there is no telling where a next request would begin.
  EXPECT_TRUE(hasHeader(twoLengths, "Connection: close")) << twoLengths.head;
  // These targets are whole addresses, and they are checked although the Host header is right. The
  // first stands for port 80; the second has the server's port, so only its name is foreign.
  for (const std::string& target :
       {std::string("http://other.example/"),
        "http://other.example:" + std::to_string(server_.port()) + "/index.html"}) {
    EXPECT_EQ(get(target, ownHost()).status, 403) << target;
  }
  // The same form of target is served when it names the server itself.
  EXPECT_EQ(get("http://" + ownHost() + "/", ownHost()).status, 200);
}

// A page file answers one Range at most, as the desktop program's page scheme does: several
// ranges, another unit or none get the whole file, a start at or past its end gets 416.
TEST_F(LocalServerTest, AnswersOneRangeOfAPageFileAtMost) {
  auto index = findAsset("/index.html");
  ASSERT_TRUE(index);
  const std::string_view whole(
      static_cast<const char*>(g_bytes_get_data(index->bytes.get(), nullptr)),
      g_bytes_get_size(index->bytes.get()));
  // The first ten bytes have to be a real part of the file for the 206 case to mean anything.
  ASSERT_GT(whole.size(), 10u);
  const std::size_t size = whole.size();
  const std::string of = "/" + std::to_string(size);
  const std::string last = std::to_string(size - 1);
  // Each range is open-ended, so answering them one by one would send nearly the whole file a
  // thousand times. The expected answer is the file once.
  std::string thousandRanges = "bytes=0-";
  for (int i = 1; i < 1000; ++i) {
    thousandRanges += "," + std::to_string(i % 7) + "-";
  }
  struct Case {
    std::string what;
    std::string range;
    int status;
    std::size_t offset;
    std::size_t length;
    std::string contentRange;
  };
  const Case cases[] = {
      {"start 2^64-1", "bytes=18446744073709551615-", 416, 0, 0, "bytes */" + std::to_string(size)},
      {"first ten bytes", "bytes=0-9", 206, 0, 10, "bytes 0-9" + of},
      {"last five bytes", "bytes=-5", 206, size - 5, 5,
       "bytes " + std::to_string(size - 5) + "-" + last + of},
      {"from the sixth byte", "bytes=5-", 206, 5, size - 5, "bytes 5-" + last + of},
      {"two ranges", "bytes=0-1,3-4", 200, 0, size, ""},
      {"a thousand ranges", thousandRanges, 200, 0, size, ""},
      {"start at the end", "bytes=" + std::to_string(size) + "-", 416, 0, 0,
       "bytes */" + std::to_string(size)},
      {"another unit", "lines=1-2", 200, 0, size, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Response answer = get("/index.html", ownHost(), "Range: " + c.range + "\r\n");
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body.size(), c.length);
    // Compared as a truth value so that a failure prints the offset and not the file's bytes. For
    // 416 the expected part is empty.
    EXPECT_TRUE(answer.body == whole.substr(c.offset, c.length))
        << "the body is not the file's bytes from " << c.offset;
    if (c.contentRange.empty()) {
      EXPECT_EQ(answer.head.find("Content-Range"), std::string::npos) << answer.head;
    } else {
      EXPECT_TRUE(hasHeader(answer, "Content-Range: " + c.contentRange)) << answer.head;
    }
  }
}

// Runs the main loop until the server has closed `count` connections in all, and has opened no
// others; false when it never does.
bool awaitClosedConnections(const LocalServer& server, std::size_t count,
                            std::source_location caller = std::source_location::current()) {
  // The count is the total since the server started, so a caller has to include earlier
  // connections. Waiting for "at least" ends the wait even when too many were closed, and the
  // exact checks below then report it, along with a connection still open.
  const bool closed = runMainLoopUntil(
      [&] { return server.connections().closed >= count; },
      "the server's count of closed connections reaching " + std::to_string(count), caller);
  EXPECT_EQ(server.connections().opened, count);
  EXPECT_EQ(server.connections().closed, count);
  return closed;
}

TEST_F(LocalServerTest, ClosesEveryConnectionItsClientCloses) {
  // The port is read before the client's thread starts, so that thread never touches the server
  // object.
  const int answered = whileServing([port = server_.port()] {
    int count = 0;
    // The connections come one after another, each hung up by the client. One that the server left
    // open would keep closed below opened and fail the final check.
    for (int i = 0; i < 10000; ++i) {
      count += askForHeadersAndHangUp(port) ? 1 : 0;
    }
    return count;
  });
  EXPECT_EQ(answered, 10000);
  // The last connections are closed once the server has seen their ends.
  awaitClosedConnections(server_, 10000);
}

// A connection is closed by the server once its answer is out, and without an answer when it
// waits too long for its request or for the rest of one. Each request is sent before the server
// takes its connection, so that only the server's own wait is timed; the answered request goes
// to a server whose wait no busy machine outlasts.
TEST_F(LocalServerTest, ClosesAnsweredAndIdleConnections) {
  EXPECT_EQ(ServeLimits().idleTimeout, std::chrono::seconds(30));
  // Only the cases that must run into the timeout use this server, so the 200 ms never cut an
  // answer short.
  LocalServer impatient(0, workers_, {std::chrono::milliseconds(200)});
  const auto hostOf = [](const LocalServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  };
  struct Case {
    const char* what;
    LocalServer& server;
    std::string request;
    int status;
  };
  // Status 0 stands for a connection closed without a byte sent. The unfinished body announces ten
  // bytes and sends four, so the server would wait for six more.
  const Case cases[] = {
      {"answered", server_, "HEAD / HTTP/1.1\r\n" + hostOf(server_) + "\r\n", 200},
      {"nothing sent", impatient, "", 0},
      {"headers unfinished", impatient, "HEAD / HTTP/1.1\r\n" + hostOf(impatient), 0},
      {"body unfinished", impatient,
       "POST /api/count HTTP/1.1\r\n" + hostOf(impatient) + "Content-Length: 10\r\n\r\n%PDF", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three cases share the impatient server and its count runs on, so each case waits for one
    // more than it found.
    const std::size_t closedBefore = c.server.connections().closed;
    // The loop is not running yet, so the system holds the connection and its bytes until the
    // server takes them in the wait below.
    const int fd = connectAndSend(c.server.port(), c.request);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(awaitClosedConnections(c.server, closedBefore + 1));
    // The answer can be read after the server has closed, as what it sent stays in the client's
    // socket.
    const Response answer = answerOn(fd);
    EXPECT_TRUE(answer.closedByServer);
    EXPECT_EQ(answer.status, c.status);
  }
}

// An engine request whose body does not fit beside the bodies held waits, unread, until one of
// them has been answered.
TEST_F(LocalServerTest, HoldsTwoBodiesAtOnceAndLetsTheNextWait) {
  EXPECT_EQ(ServeLimits().bodiesAtOnce, 2u);
  const std::string pdf = smallPdf(2);
  const std::string head = "POST /api/count HTTP/1.1\r\nHost: " + ownHost() +
                           "\r\nContent-Length: " + std::to_string(pdf.size()) + "\r\n\r\n";
  // Ten bytes of the body are enough to start the request and too few to finish it, so the two
  // places stay taken for as long as the test wants.
  const int first = connectAndSend(server_.port(), head + pdf.substr(0, 10));
  const int second = connectAndSend(server_.port(), head + pdf.substr(0, 10));
  runMainLoopUntil([&] { return server_.bodies().held() == 2; }, "two bodies held");
  // Sent whole, so the only thing this request can be waiting for is a place.
  const int third = connectAndSend(server_.port(), head + pdf);
  runMainLoopUntil([&] { return server_.bodies().waiting() == 1; }, "a third body waiting");
  EXPECT_EQ(server_.bodies().held(), 2u);
  char byte = 0;
  // Without waiting, -1 means that nothing has arrived; 0 would mean that the server had closed
  // the connection.
  EXPECT_EQ(recv(third, &byte, 1, MSG_DONTWAIT), -1) << "answered while waiting";

  // Finishing the first frees one place, which the third must get while the second is still
  // unfinished. Reading the third before the second shows that a single freed place is enough.
  for (const int fd : {first, third, second}) {
    // The third has already sent everything. The others send the rest from byte 10 on, with the
    // leading :: because the fixture has a send of its own that hides the socket function.
    if (fd != third) {
      ::send(fd, pdf.data() + 10, pdf.size() - 10, MSG_NOSIGNAL);
    }
    const Response answer = whileServing([fd] { return answerOn(fd); });
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_TRUE(answer.body.starts_with(R"({"pages":2,)")) << answer.body;
  }
  // The client can have its answer before the server has given the body back, so the count is
  // awaited before it is checked.
  runMainLoopUntil([&] { return server_.bodies().held() == 0; }, "every body given back");
  EXPECT_EQ(server_.bodies().held(), 0u);
  EXPECT_EQ(server_.bodies().waiting(), 0u);
}

}  // namespace
}  // namespace plicora::host
