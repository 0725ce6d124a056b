// The program's second way to run: `plicora --serve`, without a display or a session bus.
#pragma once

namespace plicora::host {

// True when the command line asks for the local server.
bool wantsServe(int argc, char** argv);

// Serves until the process is interrupted or terminated; prints the address on standard
// output. Returns the exit status: 0 after a stop by signal, 1 when the port cannot be had,
// 2 for a usage error.
int runServe(int argc, char** argv);

}  // namespace plicora::host
