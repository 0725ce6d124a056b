// The update service against a real HTTPS server on loopback: manifests, version choice,
// downloads and their signatures.
#include <dirent.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "update/https_client.h"
#include "update/installer_kind.h"
#include "update/loopback_https_server.h"
#include "update/minisign.h"
#include "update/package_installer.h"
#include "update/release_fixtures.h"
#include "update/update_error.h"
#include "update/update_service.h"

namespace plicora::host {
namespace {

using testing::CannedResponse;
using testing::LoopbackHttpsServer;
using testing::ReleaseFixtures;

// The server answers under this path and config() points the service at it. It matches the path
// that linuxUpdateEndpoint() appends to a host.
constexpr char kManifestPath[] = "/dl/linux/latest.json";

// Catches UpdateError only, so any other exception leaves the helper and fails the test by itself.
// Comparing the returned text therefore checks the error's type as well as its wording. When
// nothing is thrown, the returned text matches none of the expected messages.
std::string failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const UpdateError& error) {
    return error.what();
  }
  return "(no failure)";
}

// The keys and certificates come from external tools and are made once for the whole suite. The
// server is made anew for each test, so neither its responses nor its recorded requests carry over
// from one test to the next.
class UpdateServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures_ = new ReleaseFixtures();
    // make() returns a reason when it fails and nothing when it succeeds. The reason is kept here
    // and reported by SetUp() for each test. The TLS check below runs only when this one passed,
    // so the first reason is the one shown.
    unavailable_ = ReleaseFixtures::make(*fixtures_);
    if (!unavailable_ && !testing::loopbackTlsAvailable()) {
      unavailable_ = "GLib has no TLS backend (Debian package glib-networking)";
    }
    // Packages staged by these tests land in the fixtures' own folder.
    g_setenv("TMPDIR", fixtures_->folder.c_str(), TRUE);
  }

  static void TearDownTestSuite() {
    fixtures_->remove();
    delete fixtures_;
  }

  void SetUp() override {
    if (unavailable_) {
      // A fatal failure in SetUp() makes GoogleTest skip the test body, so no body runs with a
      // null server_. A machine without the tools thus shows failing tests, not silently skipped
      // ones.
      FAIL() << "the update tests cannot run: " << *unavailable_;
    }
    server_ = std::make_unique<LoopbackHttpsServer>(fixtures_->certificateFile, fixtures_->keyFile);
  }

  // The default argument is evaluated at each call, by which time SetUpTestSuite() has set
  // fixtures_. "2.1.1" is the running version that offers are compared with, and the CA file is
  // what makes the server's test certificate acceptable.
  UpdaterConfig config(std::string publicKey = fixtures_->releasePublicKey) const {
    return {server_->url(kManifestPath), std::move(publicKey), "2.1.1", fixtures_->caFile};
  }

  UpdateService service(std::string publicKey = fixtures_->releasePublicKey) const {
    return UpdateService(config(std::move(publicKey)));
  }

  // Serving the same path again replaces its response, so a test can change the manifest between
  // two checks of one service.
  void serveManifest(std::string json, unsigned status = 200) const {
    server_->serve(kManifestPath, {status, "application/json", std::move(json), ""});
  }

  // A manifest offering `version` for this platform, downloaded from `path`.
  std::string manifestFor(const std::string& version, const std::string& path = "/release.deb",
                          const std::string& signature = "c2ln") const {
    // The values are pasted into the JSON without escaping, so they must not contain quotes or
    // backslashes. The default signature is enough for check(), which does not verify it;
    // downloadVerified() refuses it.
    return R"({"version":")" + version + R"(","platforms":{"linux-x86_64-deb":{"url":")" +
           server_->url(path) + R"(","signature":")" + signature + R"("}}})";
  }

  // Offers the file under /release.deb with the given signature; returns the update's handle.
  std::int64_t offerRelease(UpdateService& updates, const std::vector<std::uint8_t>& file,
                            const std::string& signature) const {
    server_->serve("/release.deb",
                   {200, "application/octet-stream", std::string(file.begin(), file.end()), ""});
    serveManifest(manifestFor("2.2.0", "/release.deb", signature));
    // 2.2.0 is above the running 2.1.1, so check() has a value here. If it had none, value() would
    // throw and end the test.
    return updates.check().value().rid;
  }

  // Owned by the suite: allocated in SetUpTestSuite() and deleted in TearDownTestSuite(), after
  // its folder has been removed.
  static ReleaseFixtures* fixtures_;
  // Why the tests cannot run; empty when they can.
  static std::optional<std::string> unavailable_;
  std::unique_ptr<LoopbackHttpsServer> server_;
};

ReleaseFixtures* UpdateServiceTest::fixtures_ = nullptr;
std::optional<std::string> UpdateServiceTest::unavailable_;

// ---- Checking -------------------------------------------------------------------------------

TEST_F(UpdateServiceTest, NoContentMeansNoUpdate) {
  // The 204 status alone has to decide this, because an empty body is not valid JSON and would
  // otherwise end in a parse error.
  serveManifest("", 204);
  EXPECT_FALSE(service().check().has_value());
}

TEST_F(UpdateServiceTest, OffersOnlyVersionsAboveTheRunningOne) {
  // Leading "v" letters are dropped from the version. A pre-release sorts below its own release,
  // so 2.1.1-beta is older than the running 2.1.1, while 2.2.0-beta is still newer than it. An
  // equal version is no update.
  const std::pair<const char*, std::optional<std::string>> kOffers[] = {
      {"2.2.0", "2.2.0"},           {"v2.2.0", "2.2.0"},     {"vv2.2.0", "2.2.0"},
      {"2.1.1", std::nullopt},      {"2.0.9", std::nullopt}, {"2.1.1-beta", std::nullopt},
      {"2.2.0-beta", "2.2.0-beta"},
  };
  UpdateService updates = service();
  for (const auto& [published, offered] : kOffers) {
    serveManifest(manifestFor(published));
    std::optional<UpdateRecord> update = updates.check();
    EXPECT_EQ(update ? std::optional(update->version) : std::nullopt, offered) << published;
  }
}

TEST_F(UpdateServiceTest, AnswersWithTheUpdateRecord) {
  // This manifest takes the less common forms: "name" in place of "version", the platform key
  // without "-deb", and an unknown field that must survive in rawJson. The date comes back with
  // its fraction shortened from .500 to .5 and its offset kept. The download address is never
  // contacted, since check() reads only the manifest.
  std::string manifest =
      R"({"name":"v2.2.0","notes":"Faster booklets","pub_date":)"
      R"("2024-05-01T14:30:00.500+02:00","platforms":{"linux-x86_64":)"
      R"({"url":"https://example.invalid/p.deb","signature":"c2ln"}},"extra":[1]})";
  serveManifest(manifest);
  UpdateService updates = service();
  UpdateRecord first = updates.check().value();
  UpdateRecord second = updates.check().value();
  // Each check hands out a new handle, even when the manifest has not changed.
  EXPECT_NE(first.rid, second.rid);
  nlohmann::json expected = {
      {"rid", first.rid},          {"currentVersion", "2.1.1"},
      {"version", "2.2.0"},        {"date", "2024-05-01T14:30:00.5+02:00"},
      {"body", "Faster booklets"}, {"rawJson", nlohmann::json::parse(manifest)}};
  EXPECT_EQ(toJson(first), expected);

  serveManifest(manifestFor("2.2.0"));
  nlohmann::json bare = toJson(updates.check().value());
  EXPECT_TRUE(bare["date"].is_null());
  EXPECT_TRUE(bare["body"].is_null());

  auto requests = server_->requestsFor(kManifestPath);
  // back() on an empty vector is undefined, so the test stops here if the server recorded nothing.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().accept, "application/json");
  // The user agent carries the running version, not the offered one.
  EXPECT_EQ(requests.back().userAgent, "Plicora-Updater/2.1.1");
}

TEST_F(UpdateServiceTest, RefusesEveryFaultyManifestWithItsMessage) {
  const std::string entry = R"({"url":"https://example.invalid/p.deb","signature":"c2ln"})";
  struct Case {
    std::string manifest;
    unsigned status;
    std::string message;
  };
  // The rows also fix which error wins. A bad status is reported without regard to the body. A
  // missing platform is an error even for 2.0.0, which is older than the running version, so the
  // entry is looked up before an old version can end the check quietly. Repeated fields are
  // refused instead of the last one winning, and "name" and "version" count as the same field.
  const Case kCases[] = {
      {"", 404, "Could not fetch a valid release JSON from the remote"},
      {"{}", 500, "Could not fetch a valid release JSON from the remote"},
      {"{}", 200, "missing field `version`"},
      {R"({"version":2})", 200, "invalid type for `version`: expected a string"},
      {R"({"version":"two"})", 200, "unexpected character 't' while parsing major version number"},
      {R"({"version":"2.2.0","pub_date":"May 1"})", 200,
       "invalid value for `pub_date`: the 'year' component could not be parsed"},
      {R"({"version":"2.2.0"})", 200, "the `url` field was not set on the updater response"},
      {R"({"version":"2.2.0","url":"https://example.invalid/p.deb"})", 200,
       "the `signature` field was not set on the updater response"},
      {R"({"version":"2.2.0","url":"p.deb","signature":"c2ln"})", 200,
       "invalid value for `url`: relative URL without a base"},
      {R"({"version":"2.2.0","platforms":{"windows-x86_64":)" + entry + "}}", 200,
       "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found in "
       "the response `platforms` object"},
      {R"({"version":"2.0.0","platforms":{}})", 200,
       "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found in "
       "the response `platforms` object"},
      {R"({"version":"2.2.0","platforms":{"linux-x86_64":{"signature":"c2ln"}}})", 200,
       "missing field `url`"},
      {R"({"version":"2.2.0","version":"2.3.0","platforms":{}})", 200, "duplicate field `version`"},
      {R"({"name":"2.2.0","version":"2.3.0","platforms":{}})", 200, "duplicate field `version`"},
      {R"({"version":"2.2.0","platforms":{"linux-x86_64":{"url":"https://a.invalid/1",)"
       R"("url":"https://a.invalid/2","signature":"c2ln"}}})",
       200, "duplicate field `url`"},
  };
  UpdateService updates = service();
  for (const Case& faulty : kCases) {
    SCOPED_TRACE(std::to_string(faulty.status) + " " + faulty.manifest);
    serveManifest(faulty.manifest, faulty.status);
    EXPECT_EQ(failureOf([&] { updates.check(); }), faulty.message);
  }
  serveManifest("no json");
  // The JSON library words the rest of this message, so only its beginning is compared.
  EXPECT_TRUE(failureOf([&] { updates.check(); }).starts_with("[json.exception.parse_error"));
}

// Each case names the platform entries present; the download must come from the chosen one.
TEST_F(UpdateServiceTest, ChoosesTheDebianEntryFirstAndIgnoresTopLevelFiles) {
  struct Case {
    std::vector<std::string> keys;
    bool topLevelUrl;
    std::string chosen;
  };
  // Platform entries win over a top-level file whenever the manifest has them, as the fourth row
  // shows. The top-level file is used only in the last row, where there is no "platforms" object
  // at all.
  const Case kCases[] = {
      {{"linux-x86_64-deb", "linux-x86_64"}, false, "/linux-x86_64-deb"},
      {{"linux-x86_64"}, false, "/linux-x86_64"},
      {{"linux-x86_64-deb"}, false, "/linux-x86_64-deb"},
      {{"linux-x86_64", "windows-x86_64"}, true, "/linux-x86_64"},
      {{}, true, "/top-level"},
  };
  for (const Case& offer : kCases) {
    nlohmann::json manifest = {{"version", "2.2.0"}};
    // The "platforms" object comes into being with the first key assigned. With no keys it stays
    // absent, which differs from an empty object: that one is refused for lacking the platform.
    for (const std::string& key : offer.keys) {
      manifest["platforms"][key] = {{"url", server_->url("/" + key)}, {"signature", "c2ln"}};
    }
    if (offer.topLevelUrl) {
      manifest["url"] = server_->url("/top-level");
      manifest["signature"] = "c2ln";
    }
    SCOPED_TRACE(manifest.dump());
    serveManifest(manifest.dump());
    // Only the expected path gets a response. Its body has no valid signature, so the download has
    // to throw; what counts is the request that the server recorded before that.
    server_->serve(offer.chosen, {200, "application/octet-stream", "release", ""});
    UpdateService updates = service();
    std::int64_t rid = updates.check().value().rid;
    EXPECT_THROW(updates.downloadVerified(rid, {}), UpdateError);
    auto requests = server_->requestsFor(offer.chosen);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].accept, "application/octet-stream");
    EXPECT_EQ(requests[0].userAgent, "Plicora-Updater/2.1.1");
    // The same paths return in later cases, such as /linux-x86_64-deb in the first and the third.
    // A new server starts with no recorded requests, which keeps the expected count at one.
    server_ = std::make_unique<LoopbackHttpsServer>(fixtures_->certificateFile, fixtures_->keyFile);
  }
}

TEST_F(UpdateServiceTest, RefusesPlainHttpEndpointsAndRedirects) {
  // The constructor itself refuses the address, so nothing is requested and the empty key and CA
  // file do not matter.
  EXPECT_EQ(failureOf([] {
              UpdateService({"http://127.0.0.1/dl/linux/latest.json", "", "2.1.1", ""});
            }),
            "The configured updater endpoint must use a secure protocol like `https`.");
  EXPECT_EQ(linuxUpdateEndpoint("updates.example.org"),
            "https://updates.example.org/dl/linux/latest.json");
  // The first address is https and passes the constructor, so the rule has to be applied again
  // when the redirect is followed.
  server_->serve(kManifestPath, {302, "text/plain", "", "http://127.0.0.1:9/dl/linux/latest.json"});
  std::string redirected = failureOf([&] { service().check(); });
  EXPECT_NE(redirected.find("Protocol \"http\""), std::string::npos) << redirected;
}

TEST_F(UpdateServiceTest, RefusesAServerItCannotVerify) {
  serveManifest(manifestFor("2.2.0"));
  // Same as config() except for the empty CA file, so the test's own certificate authority is
  // unknown to this service and the connection must fail.
  UpdateService untrusting({server_->url(kManifestPath), fixtures_->releasePublicKey, "2.1.1", ""});
  std::string untrusted = failureOf([&] { untrusting.check(); });
  EXPECT_NE(untrusted.find("certificate"), std::string::npos) << untrusted;
}

TEST_F(UpdateServiceTest, RefusesAManifestAboveOneMebibyteAnnouncedOrNot) {
  EXPECT_EQ(kMaxManifestBytes, 1u << 20);
  std::string padded = manifestFor("2.2.0");
  // Inserts a padding field before the closing brace so that the manifest is exactly 1 MiB long.
  // The 9 counts the characters around the padding: eight for ,"pad":" and one for the closing
  // quote. A manifest of 150 bytes would get 1048576 - 150 - 9 = 1048417 letters.
  padded.insert(padded.size() - 1,
                R"(,"pad":")" + std::string((1u << 20) - padded.size() - 9, 'x') + "\"");
  ASSERT_EQ(padded.size(), 1u << 20);
  UpdateService updates = service();
  // An announced length can be refused from the header alone. A chunked answer has no such header,
  // so there the limit must hold for the bytes as they arrive.
  for (bool unannounced : {false, true}) {
    SCOPED_TRACE(unannounced ? "unannounced" : "announced");
    server_->serve(kManifestPath, {200, "application/json", padded, "", unannounced});
    EXPECT_TRUE(updates.check().has_value());
    // One trailing space is one byte too many but leaves the JSON valid, so only the size limit
    // can refuse it.
    server_->serve(kManifestPath, {200, "application/json", padded + " ", "", unannounced});
    EXPECT_EQ(failureOf([&] { updates.check(); }), "The release manifest is larger than 1 MiB");
  }
}

// Error texts quote at most 200 characters of what the server sent.
TEST_F(UpdateServiceTest, QuotesTheServerBriefly) {
  const std::string longText(5000, 'k');
  struct Case {
    const char* what;
    std::string manifest;
    std::string message;
  };
  // The ellipsis is added after the 200 quoted characters and does not count among them.
  const Case kCases[] = {
      {"a long duplicate name",
       R"({"version":"2.2.0",")" + longText + R"(":1,")" + longText + R"(":2})",
       "duplicate field `" + longText.substr(0, 200) + "…`"},
      {"a long platform name", R"({"version":"2.2.0","platforms":{")" + longText + R"(":1}})",
       "invalid type for `platforms." + longText.substr(0, 200) + "…`: expected an object"},
  };
  UpdateService updates = service();
  for (const Case& faulty : kCases) {
    SCOPED_TRACE(faulty.what);
    serveManifest(faulty.manifest);
    EXPECT_EQ(failureOf([&] { updates.check(); }), faulty.message);
  }
  serveManifest(R"({"version":")" + longText);
  std::string unterminated = failureOf([&] { updates.check(); });
  EXPECT_TRUE(unterminated.starts_with("[json.exception.parse_error")) << unterminated;
  // The opening quote of the unfinished string counts towards the 200 characters, which leaves
  // room for 199 letters.
  EXPECT_TRUE(unterminated.ends_with("last read: '\"" + longText.substr(0, 199) + "…'"))
      << unterminated.substr(0, 400);
}

TEST_F(UpdateServiceTest, RefusesNestingDeeperThan64LevelsWhileReading) {
  UpdateService updates = service();
  const std::string entry =
      R"("platforms":{"linux-x86_64":{"url":"https://a.invalid/p","signature":"c2ln"}})";
  auto nested = [](std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  // The manifest's own object is the first level, so 63 arrays inside it make 64, the deepest
  // nesting accepted.
  serveManifest(R"({"version":"2.2.0",)" + entry + R"(,"x":)" + nested(63) + "}");
  EXPECT_TRUE(updates.check().has_value());
  // 64 arrays make 65 levels, one too many. The 100000 levels take about 200000 bytes, well below
  // 1 MiB, so it is the nesting that is refused and not the size.
  for (std::size_t levels : {64u, 100000u}) {
    serveManifest(R"({"version":"2.2.0",)" + entry + R"(,"x":)" + nested(levels) + "}");
    EXPECT_EQ(failureOf([&] { updates.check(); }),
              "the release manifest nests deeper than 64 levels")
        << levels;
  }
}

// ---- Downloading and verifying ---------------------------------------------------------------

TEST_F(UpdateServiceTest, AcceptsBothSignatureAlgorithmsAndReportsProgress) {
  std::vector<std::uint8_t> package = testing::debianPackageBytes();
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "Ed" : "ED");
    UpdateService updates = service();
    std::int64_t rid = offerRelease(updates, package, fixtures_->sign(package, legacy));
    std::vector<std::string> events;
    // Events of other kinds are ignored, because how many arrive depends on how the data is split
    // on its way. The start event must carry the announced length; a missing one would show up as
    // 0.
    std::vector<std::uint8_t> verified = updates.downloadVerified(rid, [&](const DownloadEvent& e) {
      if (e.kind == DownloadEvent::Kind::kStarted) {
        events.push_back("Started " + std::to_string(e.contentLength.value_or(0)));
      } else if (e.kind == DownloadEvent::Kind::kFinished) {
        events.push_back("Finished");
      }
    });
    EXPECT_EQ(verified, package);
    EXPECT_EQ(events,
              (std::vector<std::string>{"Started " + std::to_string(package.size()), "Finished"}));
    std::string staged = stageUpdatePackage(verified);
    EXPECT_TRUE(g_file_test(staged.c_str(), G_FILE_TEST_IS_REGULAR));
    // The package is staged in a folder of its own. The file has to go first, since g_rmdir()
    // removes only empty folders.
    g_remove(staged.c_str());
    g_autofree char* stagingFolder = g_path_get_dirname(staged.c_str());
    g_rmdir(stagingFolder);
  }
}

// Entries of the temporary folder that staging an update would have made.
int stagedFolders() {
  int count = 0;
  g_autoptr(GDir) folder = g_dir_open(g_get_tmp_dir(), 0, nullptr);
  // A folder that cannot be opened leaves the pointer null and counts as empty.
  while (const char* name = folder ? g_dir_read_name(folder) : nullptr) {
    count += g_str_has_prefix(name, "plicora-update-") ? 1 : 0;
  }
  return count;
}

TEST_F(UpdateServiceTest, RefusesBadSignaturesBeforeAnythingReachesTheDisk) {
  std::vector<std::uint8_t> package = testing::debianPackageBytes();
  std::vector<std::uint8_t> tampered = package;
  // Changes one bit and keeps the length, so that only the signature can tell the two files apart.
  tampered.back() ^= 1;
  std::string validSignature = fixtures_->sign(package);
  struct Case {
    std::string name;
    std::string signature;
    std::vector<std::uint8_t> served;
    std::string message;
  };
  // Each row fails at a different step: the key that signed, the signature over the file, the
  // layout of the signature file, and the Base64 around it.
  const Case kCases[] = {
      {"other key", fixtures_->sign(package, false, true), package,
       "The signature was created with a different key than the one provided"},
      {"tampered file", validSignature, tampered, "The signature verification failed"},
      {"malformed", testing::base64("untrusted comment: x\nAAAA\n"), package,
       "Invalid encoding in minisign data"},
      {"not base64", "%%%", package,
       "The signature is not valid Base64 text; it must be the content of the release's "
       "signature file"},
  };
  // Compared with the count after the cases, so folders left by something else do not disturb the
  // result.
  int foldersBefore = stagedFolders();
  for (const Case& bad : kCases) {
    SCOPED_TRACE(bad.name);
    UpdateService updates = service();
    server_->serve("/release.deb", {200, "application/octet-stream",
                                    std::string(bad.served.begin(), bad.served.end()), ""});
    serveManifest(manifestFor("2.2.0", "/release.deb", bad.signature));
    std::int64_t rid = updates.check().value().rid;
    // The argument is evaluated first, so when downloadVerified() throws, stageUpdatePackage() is
    // never entered and no folder is made.
    EXPECT_EQ(failureOf([&] { stageUpdatePackage(updates.downloadVerified(rid, {})); }),
              bad.message);
  }
  EXPECT_EQ(stagedFolders(), foldersBefore);
}

TEST_F(UpdateServiceTest, ReportsAFailedDownloadWithItsStatus) {
  UpdateService updates = service();
  // The manifest is valid, but the server has no response for this path and answers 404.
  serveManifest(manifestFor("2.2.0", "/missing.deb"));
  std::int64_t rid = updates.check().value().rid;
  EXPECT_EQ(failureOf([&] { updates.downloadVerified(rid, {}); }),
            "Download request failed with status: 404");
  // This service has given out a single handle so far, so the next number is unknown to it.
  EXPECT_EQ(failureOf([&] { updates.downloadVerified(rid + 1, {}); }),
            "there is no update with the handle " + std::to_string(rid + 1));
}

TEST_F(UpdateServiceTest, RefusesAPackageAboveItsLimitAnnouncedOrNot) {
  EXPECT_EQ(kMaxReleaseFileBytes, 512u << 20);
  UpdaterConfig limited = config();
  // Lowered from the default of 512 MiB, checked above, so that the test can cross the limit with
  // little data.
  limited.maxReleaseFileBytes = 2u << 20;
  UpdateService updates(limited);
  serveManifest(manifestFor("2.2.0"));
  // One handle serves all four downloads below: a failed download does not use it up.
  std::int64_t rid = updates.check().value().rid;
  for (bool unannounced : {false, true}) {
    SCOPED_TRACE(unannounced ? "unannounced" : "announced");
    server_->serve("/release.deb", {200, "application/octet-stream",
                                    std::string((2u << 20) + 1, 'p'), "", unannounced});
    EXPECT_EQ(failureOf([&] { updates.downloadVerified(rid, {}); }),
              "The update package is larger than 2 MiB");
    server_->serve("/release.deb",
                   {200, "application/octet-stream", std::string(2u << 20, 'p'), "", unannounced});
    // A file of exactly 2 MiB passes the size check and then fails on the manifest's placeholder
    // signature. That later error is the proof that the size was accepted.
    EXPECT_EQ(failureOf([&] { updates.downloadVerified(rid, {}); }),
              "Invalid encoding in minisign data");
  }
}

// A server that keeps the connection open without ending its answer is given up on once nothing
// has arrived for the stall time (60 s in the program). Each stalled request is the only one made
// under the short stall time, so that no request before it is held to it; its own connection and
// TLS set-up are bounded by the connect time instead.
TEST_F(UpdateServiceTest, GivesUpOnAnAnswerThatNeverEnds) {
  EXPECT_EQ(UpdaterConfig().stallSeconds, 60);
  UpdaterConfig impatient = config();
  impatient.stallSeconds = 1;
  // Asks for the release file directly, without the manifest check that the service needs first;
  // the last field is the stall time in seconds.
  const HttpsRequest releaseFile{server_->url("/release.deb"),
                                 "application/octet-stream",
                                 "Plicora-Updater/2.1.1",
                                 fixtures_->caFile,
                                 kMaxReleaseFileBytes,
                                 "The update package is too large",
                                 1};
  struct Case {
    const char* what;
    std::string path;
    std::function<void()> request;
  };
  const Case cases[] = {
      {"the service's manifest check", kManifestPath, [&] { UpdateService(impatient).check(); }},
      {"a release file", "/release.deb", [&] { httpsGet(releaseFile); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two values are unannounced and unfinished: the empty body is sent in chunks and the
    // closing chunk never comes.
    server_->serve(c.path, {200, "application/octet-stream", "", "", false, true});
    const std::string failure = failureOf(c.request);
    EXPECT_EQ(failure, "Operation too slow. Less than 1 bytes/sec transferred the last 1 seconds");
  }
}

// ---- Signature details ------------------------------------------------------------------------

// Base64 of a minisign file (a key or a signature) with the algorithm of its second line, the
// key or signature line, replaced.
std::string withAlgorithm(const std::string& fileBase64, const char* algorithm) {
  gsize length = 0;
  g_autofree guchar* text = g_base64_decode(fileBase64.c_str(), &length);
  std::string file(reinterpret_cast<char*>(text), length);
  std::size_t lineStart = file.find('\n') + 1;
  std::size_t lineEnd = file.find('\n', lineStart);
  // This call overwrites length, which from here on is the size of the decoded line and no longer
  // that of the file.
  g_autofree guchar* line =
      g_base64_decode(file.substr(lineStart, lineEnd - lineStart).c_str(), &length);
  line[0] = static_cast<guchar>(algorithm[0]);
  line[1] = static_cast<guchar>(algorithm[1]);
  g_autofree char* encoded = g_base64_encode(line, length);
  file.replace(lineStart, lineEnd - lineStart, encoded);
  return testing::base64(file);
}

TEST_F(UpdateServiceTest, ChecksTheSignatureFileItself) {
  std::vector<std::uint8_t> file = {'p', 'd', 'f'};
  std::string signature = fixtures_->sign(file);
  const std::string& key = fixtures_->releasePublicKey;
  EXPECT_NO_THROW(verifyMinisignSignature(file, signature, key));
  EXPECT_EQ(failureOf([&] { verifyMinisignSignature(file, withAlgorithm(signature, "Xy"), key); }),
            "This signature algorithm is not supported by this implementation");
  // sign() made an "ED" signature over the file's hash. Relabelled "Ed", it is checked against the
  // file itself and cannot match.
  EXPECT_EQ(failureOf([&] { verifyMinisignSignature(file, withAlgorithm(signature, "Ed"), key); }),
            "The signature verification failed");

  gsize length = 0;
  g_autofree guchar* decoded = g_base64_decode(signature.c_str(), &length);
  std::string text(reinterpret_cast<char*>(decoded), length);
  std::string forgedComment = text;
  // The leading newline in the search keeps it from matching inside "untrusted comment: " on the
  // first line. The searched text is 18 characters long, so the word lands at the start of the
  // comment's own text. The file and its signature stay intact; the check fails because minisign
  // signs the trusted comment too.
  forgedComment.insert(forgedComment.find("\ntrusted comment: ") + 18, "forged ");
  EXPECT_EQ(failureOf([&] { verifyMinisignSignature(file, testing::base64(forgedComment), key); }),
            "The signature verification failed");
  // The outer Base64 is valid here, but the two bytes inside are not UTF-8 text. That gives the
  // same message as broken Base64.
  EXPECT_EQ(failureOf([&] { verifyMinisignSignature(file, testing::base64("\xff\xfe"), key); }),
            "The signature is not valid Base64 text; it must be the content of the release's "
            "signature file");
  // This key is valid Base64 but not a minisign key file, and it gets the same message as a
  // malformed signature.
  EXPECT_EQ(failureOf([&] { verifyMinisignSignature(file, signature, "c2ln"); }),
            "Invalid encoding in minisign data");
  // A minisign public key is labelled "Ed" even when its signatures are "ED", so a key labelled
  // "ED" is refused.
  EXPECT_EQ(failureOf([&] { verifyMinisignSignature(file, signature, withAlgorithm(key, "ED")); }),
            "Unexpected signature algorithm");
}

}  // namespace
}  // namespace plicora::host
