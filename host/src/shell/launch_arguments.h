// Picking the PDF paths out of a program's argument list (`pdf_arguments`).
#pragma once

#include <string>
#include <vector>

namespace plicora::host {

// The arguments after the first (the program's path) that name PDF files, unchanged and in
// their order: not empty, not starting with "-", ending with ".pdf" where only A-Z are folded
// to lower case. Duplicates stay. Paths are not made absolute, decoded or checked.
std::vector<std::string> pdf_arguments(const std::vector<std::string>& arguments);

// An argument list as texts: bytes that are not valid UTF-8 become replacement characters.
std::vector<std::string> argumentTexts(int argc, const char* const* argv);

}  // namespace plicora::host
