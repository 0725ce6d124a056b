#include "update/installer_kind.h"

#include <algorithm>
#include <string_view>

#include "update/update_error.h"

namespace plicora::host {
namespace {

bool startsWith(std::span<const std::uint8_t> file, std::string_view prefix) {
  return file.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), file.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// A Debian package is an `ar` archive whose first member is named "debian-binary"; a member
// header starts with its 16-byte name, padded with blanks (GNU ar ends names with "/").
bool isDebianPackage(std::span<const std::uint8_t> file) {
  constexpr std::string_view kArchiveMagic = "!<arch>\n";
  constexpr std::size_t kNameSize = 16;
  if (!startsWith(file, kArchiveMagic) || file.size() < kArchiveMagic.size() + kNameSize) {
    return false;
  }
  std::string name(file.begin() + kArchiveMagic.size(),
                   file.begin() + kArchiveMagic.size() + kNameSize);
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.ends_with('/')) {
    name.pop_back();
  }
  return name == "debian-binary";
}

bool isBlankOrQuote(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '"';
}

std::string quotedArgumentList(const std::vector<std::string>& arguments) {
  std::string list;
  for (const std::string& argument : arguments) {
    list += (list.empty() ? "" : " ") + quoteWindowsArgument(argument);
  }
  return list;
}

// Inside a quoted Windows Installer property value a quote is written twice.
std::string msiPropertyValue(const std::string& value) {
  std::string quoted = "\"";
  for (char c : value) {
    quoted += c == '"' ? "\"\"" : std::string(1, c);
  }
  return quoted + "\"";
}

}  // namespace

InstallerKind recogniseInstaller(std::span<const std::uint8_t> file) {
  using namespace std::string_view_literals;
  if (startsWith(file, "MZ")) {
    return InstallerKind::kNsis;
  }
  if (startsWith(file, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) {
    return InstallerKind::kMsi;
  }
  // Local file header, empty archive, spanned archive.
  if (startsWith(file, "PK\x03\x04"sv) || startsWith(file, "PK\x05\x06"sv) ||
      startsWith(file, "PK\x07\x08"sv)) {
    return InstallerKind::kZip;
  }
  if (isDebianPackage(file)) {
    return InstallerKind::kDebianPackage;
  }
  throw UpdateError("invalid updater binary format");
}

// Backslashes are literal except before a quote: there 2n backslashes stand for n, and 2n+1
// backslashes and the quote stand for n backslashes and a literal quote.
std::string quoteWindowsArgument(const std::string& argument) {
  if (!argument.empty() && std::none_of(argument.begin(), argument.end(), isBlankOrQuote)) {
    return argument;
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

InstallerCommand nsisInstallerCommand(const std::string& installerPath,
                                      const std::vector<std::string>& programArguments) {
  std::string parameters = "/P /R /UPDATE /ARGS";
  if (!programArguments.empty()) {
    parameters += " " + quotedArgumentList(programArguments);
  }
  return {installerPath, parameters};
}

InstallerCommand msiInstallerCommand(const std::optional<std::string>& systemRoot,
                                     const std::string& packagePath,
                                     const std::vector<std::string>& programArguments) {
  std::string msiexec = systemRoot ? *systemRoot + "\\System32\\msiexec.exe" : "msiexec.exe";
  return {msiexec, "/i " + quoteWindowsArgument(packagePath) +
                       " /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=" +
                       msiPropertyValue(quotedArgumentList(programArguments))};
}

}  // namespace plicora::host
