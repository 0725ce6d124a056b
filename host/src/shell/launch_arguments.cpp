/*
 * Selects PDF arguments by their spelling alone and converts raw argument bytes to valid UTF-8;
 * neither function touches the file system.
 */
#include "shell/launch_arguments.h"

#include <glib.h>

#include <string_view>

#include "base/ascii_text.h"

namespace plicora::host {

namespace {

constexpr std::string_view kPdfSuffix = ".pdf";

bool endsWithPdf(std::string_view argument) {
  // Guards the subtraction below, which would wrap for an argument shorter than the suffix.
  // "Report.PDF" passes, and so does ".pdf" alone.
  if (argument.size() < kPdfSuffix.size()) {
    return false;
  }
  return equalsIgnoringAsciiCase(argument.substr(argument.size() - kPdfSuffix.size()), kPdfSuffix);
}

}  // namespace

std::vector<std::string> pdf_arguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The empty test must come first, because front() is undefined on an empty string.
    if (!argument.empty() && argument.front() != '-' && endsWithPdf(argument)) {
      paths.push_back(argument);
    }
  }
  return paths;
}

std::vector<std::string> argumentTexts(int argc, const char* const* argv) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    g_autofree char* text = g_utf8_make_valid(argv[i], -1);
    texts.emplace_back(text);
  }
  return texts;
}

}  // namespace plicora::host
