// Writes the manual page of plicora-impose to the file named by its one argument.
#include <fstream>
#include <iostream>

#include "manual_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: plicora-impose-manual OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << plicora::cli::manualPage();
  out.close();
  if (!out) {
    std::cerr << "plicora-impose-manual: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
