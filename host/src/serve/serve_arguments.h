// `plicora --serve [--port N]`: the page and the engine for a plain browser on this computer.
#pragma once

#include <string>
#include <vector>

namespace plicora::host {

// The port used when none is given; 0 asks for any free port.
inline constexpr int kDefaultServePort = 8417;

struct ServeArguments {
  bool serve = false;  // "--serve" was given
  int port = kDefaultServePort;
  std::string error;  // a usage error the user reads; empty when the arguments are fine
};

// Reads the program's argument list (its path first). Only "--port N" and "--port=N" (N from 0
// to 65535) may accompany "--serve".
ServeArguments readServeArguments(const std::vector<std::string>& arguments);

}  // namespace plicora::host
