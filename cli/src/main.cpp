// plicora-impose: the engine on the command line.
#include <iostream>
#include <thread>

#include "command_line.h"
#include "impose_files.h"

int main(int argc, char** argv) {
  using namespace plicora::cli;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  try {
    Invocation invocation =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cores);
    return runInvocation(invocation, std::cout, std::cerr);
  } catch (const UsageError& error) {
    std::cerr << "plicora-impose: " << error.what() << "\n";
    return kExitUsage;
  }
}
