// What a verified release file is, told by its first bytes, and how each kind of installer is
// started.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plicora::host {

enum class InstallerKind {
  kNsis,           // a Windows executable ("MZ")
  kMsi,            // a Windows Installer package (compound file)
  kZip,            // a ZIP archive holding one of the Windows installers
  kDebianPackage,  // an `ar` archive whose first member is "debian-binary"
};

// Throws UpdateError "invalid updater binary format" for any other file.
InstallerKind recogniseInstaller(std::span<const std::uint8_t> file);

// A program and its command-line text, as the Windows shell starts it.
struct InstallerCommand {
  std::string program;
  std::string parameters;
};

// One argument quoted so that the Windows command-line parser reads it back unchanged.
std::string quoteWindowsArgument(const std::string& argument);

// The NSIS installer runs passively ("/P"), restarts the program when done ("/R"), updates in
// place ("/UPDATE") and hands the program's own arguments back to it after "/ARGS".
InstallerCommand nsisInstallerCommand(const std::string& installerPath,
                                      const std::vector<std::string>& programArguments);

// msiexec from System32 under `systemRoot` (plain "msiexec.exe" without it) installs the package
// passively, restarts the program and passes it its arguments in LAUNCHAPPARGS.
InstallerCommand msiInstallerCommand(const std::optional<std::string>& systemRoot,
                                     const std::string& packagePath,
                                     const std::vector<std::string>& programArguments);

}  // namespace plicora::host
