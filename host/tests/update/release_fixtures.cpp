/*
 * Builds the files that the update tests need by running openssl, minisign and rm as child
 * processes. make() checks the tools, creates a temporary folder, has a certificate authority sign
 * a server certificate and makes two key pairs; a tool that fails raises an exception, which
 * make() turns into its returned reason. sign() later works in the same folder with the secret
 * keys left there, so remove() must come last.
 */
#include "release_fixtures.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace plicora::host::testing {
namespace {

std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a tool without a shell; throws with its error output when it fails.
void runTool(const std::vector<std::string>& command) {
  // argv borrows the strings of command, which must outlive the spawn, and ends with the null
  // pointer that g_spawn_sync needs.
  std::vector<char*> argv;
  for (const std::string& argument : command) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  g_autofree char* output = nullptr;
  g_autofree char* errors = nullptr;
  int status = 0;
  g_autoptr(GError) error = nullptr;
  // The first call fails when the tool cannot start, the second when it exits with a nonzero
  // status or by a signal; either one sets error.
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &output,
                    &errors, &status, &error) ||
      !g_spawn_check_wait_status(status, &error)) {
    throw std::runtime_error(command[0] + " failed: " + (errors ? errors : "") +
                             (error ? error->message : ""));
  }
}

void makeCertificates(ReleaseFixtures& fixtures) {
  const std::string& dir = fixtures.folder;
  // -nodes leaves the keys unencrypted, so openssl does not ask for a passphrase.
  const std::vector<std::string> newKey = {"-newkey", "ec", "-pkeyopt",
                                           "ec_paramgen_curve:prime256v1", "-nodes"};
  std::vector<std::string> ca = {"openssl", "req", "-x509"};
  ca.insert(ca.end(), newKey.begin(), newKey.end());
  ca.insert(ca.end(), {"-keyout", dir + "/ca.key", "-out", fixtures.caFile, "-days", "2", "-subj",
                       "/CN=Plicora test authority", "-addext", "basicConstraints=critical,CA:TRUE",
                       "-addext", "keyUsage=critical,keyCertSign"});
  runTool(ca);
  std::vector<std::string> request = {"openssl", "req"};
  request.insert(request.end(), newKey.begin(), newKey.end());
  request.insert(request.end(), {"-keyout", fixtures.keyFile, "-out", dir + "/server.csr", "-subj",
                                 "/CN=127.0.0.1"});
  runTool(request);
  // Clients match an IP address against subjectAltName, not the common name, so the loopback
  // address has to appear here.
  writeBytes(dir + "/server.ext",
             "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
             "extendedKeyUsage=serverAuth\n");
  runTool({"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", fixtures.caFile, "-CAkey",
           dir + "/ca.key", "-CAcreateserial", "-out", fixtures.certificateFile, "-days", "2",
           "-extfile", dir + "/server.ext"});
}

std::string makeKeyPair(const std::string& stem) {
  // -W makes a key without a password, so neither this call nor sign() waits for input.
  runTool({"minisign", "-G", "-W", "-f", "-p", stem + ".pub", "-s", stem + ".sec"});
  return base64(readText(stem + ".pub"));
}

}  // namespace

std::optional<std::string> ReleaseFixtures::make(ReleaseFixtures& fixtures) {
  for (const char* tool : {"openssl", "minisign"}) {
    g_autofree char* found = g_find_program_in_path(tool);
    if (found == nullptr) {
      return std::string(tool) + " is not installed (Debian package " + tool +
             "; scripts/install-deps.sh installs it)";
    }
  }
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary ? temporary : "/tmp") + "/plicora-tests-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return "no temporary folder for the fixtures";
  }
  // Set before the tools run, so remove() can delete a half-filled folder after a failure.
  fixtures.folder = pattern;
  fixtures.caFile = pattern + "/ca.pem";
  fixtures.certificateFile = pattern + "/server.pem";
  fixtures.keyFile = pattern + "/server.key";
  try {
    makeCertificates(fixtures);
    fixtures.releasePublicKey = makeKeyPair(pattern + "/release");
    fixtures.otherPublicKey = makeKeyPair(pattern + "/other");
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return std::nullopt;
}

void ReleaseFixtures::remove() const {
  // The name is still empty when make() stopped at a missing tool, and then there is nothing to
  // delete.
  if (!folder.empty()) {
    runTool({"rm", "-rf", "--", folder});
  }
}

std::string ReleaseFixtures::sign(const std::vector<std::uint8_t>& file, bool legacy,
                                  bool otherKey) const {
  // Each call overwrites release.bin and its signature, so the result is returned as text and not
  // as a path.
  std::string release = folder + "/release.bin";
  writeBytes(release, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  std::vector<std::string> command = {
      "minisign", "-S",    "-s", folder + (otherKey ? "/other.sec" : "/release.sec"),
      "-m",       release, "-x", release + ".minisig"};
  if (legacy) {
    command.push_back("-l");
  }
  runTool(command);
  return base64(readText(release + ".minisig"));
}

std::vector<std::uint8_t> debianPackageBytes() {
  // After the 8-byte magic comes a 60-byte header, 16 + 12 + 6 + 6 + 8 + 10 + 2. Its size field,
  // 4, counts the content, 2.0 and a newline, which makes 72 bytes in all.
  std::string package =
      "!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n";
  return std::vector<std::uint8_t>(package.begin(), package.end());
}

std::string base64(std::string_view text) {
  g_autofree char* encoded =
      g_base64_encode(reinterpret_cast<const guchar*>(text.data()), text.size());
  return encoded;
}

}  // namespace plicora::host::testing
