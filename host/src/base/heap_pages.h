// The memory a large document needs, asked of the kernel in huge pages.
#pragma once

namespace plicora::host {

// Reading a large document makes the engine allocate hundreds of thousands of small pieces; where
// the kernel gives huge pages only to memory that asks for them, every 4 KiB page of that is a
// fault of its own, and on some machines the faults are most of the reading. glibc's heap asks
// for huge pages when its tunable says so, and reads its tunables only as a process starts: so,
// unless the environment already names tunables, the program starts itself again at once with
// that one. Call first thing in `main`, with its `argv`; a start that fails goes on as it is. The
// environment of the started program is set back, so that no program started from it inherits
// the tunable.
void startWithHugeHeapPages(char** argv);

}  // namespace plicora::host
