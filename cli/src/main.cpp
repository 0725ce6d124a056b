// plicora-impose: the engine on the command line.
#include <iostream>
#include <thread>

#include "command_line.h"
#include "impose_files.h"

// An exception leaving main would end the process through std::terminate, so each becomes one
// error line and an exit status. The UsageError handler stands first because the first match wins.
int main(int argc, char** argv) {
  using namespace plicora::cli;
  if (argc < 2) {
    std::cerr << usageText();
    return kExitUsage;
  }
  // hardware_concurrency() may return 0 when the count is unknown.
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  try {
    Invocation invocation =
        parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cores);
    return runInvocation(invocation, std::cout, std::cerr);
  } catch (const UsageError& error) {
    std::cerr << "plicora-impose: " << error.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "plicora-impose: " << error.what() << "\n";
    return kExitFailed;
  } catch (...) {
    std::cerr << "plicora-impose: an unexpected failure\n";
    return kExitFailed;
  }
}
