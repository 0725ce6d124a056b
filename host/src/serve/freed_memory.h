// Hands the memory that engine work freed back to the system. glibc keeps what a parsed document
// freed in the arenas of the threads that used it, so a server that opens and drops large
// documents would otherwise hold the peak of every worker's work long after its documents went.
#pragma once

#include <glib.h>

#include <atomic>
#include <memory>

namespace plicora::host {

class FreedMemory {
 public:
  // Looks once a second, on the default main context, whether engine work ended since.
  static std::shared_ptr<FreedMemory> start();
  ~FreedMemory();
  FreedMemory(const FreedMemory&) = delete;
  FreedMemory& operator=(const FreedMemory&) = delete;

  // Engine work ended: what it freed goes back at the next look.
  void noteWorkEnded() { workEnded_ = true; }

 private:
  FreedMemory() = default;
  static gboolean look(gpointer self);

  std::atomic<bool> workEnded_ = false;
  guint source_ = 0;
};

}  // namespace plicora::host
