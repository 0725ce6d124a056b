// Installing a verified release on Linux: the Debian package goes to the desktop's software
// installer, which asks the user and replaces the program.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace plicora::host {

// The type under which desktops register their software installer.
inline constexpr char kDebianPackageType[] = "application/vnd.debian.binary-package";

// Writes a verified Debian package into a new folder of the system's temporary directory that
// only this user can open, and returns the package's path. Anything but a Debian package fails
// with "invalid updater binary format" and writes nothing.
std::string stageUpdatePackage(std::span<const std::uint8_t> file);

// Opens the staged package with the desktop's default application for Debian packages. On
// failure the staged folder is removed again. Throws UpdateError.
void openWithSoftwareInstaller(const std::string& packagePath);

}  // namespace plicora::host
