// The program's private folder for the files it hands to printing.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "documents/file_writing.h"

namespace plicora::host {

// True for a plain file name: not empty, no "/", no NUL, not "." or "..".
bool isBareFileName(std::string_view name);

// "<temporary root>/plicora-<uid>".
std::string printFolderPath(const std::string& temporaryRoot);

// Opens the print folder, making it with mode 0700 when missing. An existing one is used only
// when it is a real folder (not a link), owned by this user and private to them (mode 0700):
// anything else may have been planted by another user, so it is refused with an error.
UniqueFd openPrintFolder(const std::string& temporaryRoot);

// True for the path of a file directly inside the print folder, "<print folder>/<bare name>",
// written exactly so (as writePrintFile returns it).
bool isInPrintFolder(std::string_view path, const std::string& temporaryRoot);

// How long print files are kept: a later start removes older ones.
inline constexpr std::chrono::hours kPrintFileLifetime{24};

// Removes the files in the print folder last written more than `lifetime` ago. A missing
// folder, or one that is not private to this user, is left alone; nothing is reported.
void removeStalePrintFiles(const std::string& temporaryRoot, std::chrono::seconds lifetime);

// Writes the bytes as `name` into the print folder, replacing an earlier file of that name;
// returns the file's full path. Throws std::runtime_error with the reason.
std::string writePrintFile(const std::string& temporaryRoot, std::string_view name,
                           std::span<const std::uint8_t> bytes);

}  // namespace plicora::host
