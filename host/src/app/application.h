// Start-up of the desktop program: one GtkApplication, one instance per user session.
#pragma once

namespace plicora::host {

// Runs the program until its main window closes and returns the exit status. A second start
// hands its arguments and working directory to the running instance and returns 0.
int runApplication(int argc, char** argv);

}  // namespace plicora::host
