/*
 * Trims the heap from a one-second timer, at most once however many runs ended between two looks.
 */
#include "serve/freed_memory.h"

#include <malloc.h>

namespace plicora::host {

std::shared_ptr<FreedMemory> FreedMemory::start() {
  std::shared_ptr<FreedMemory> freed(new FreedMemory());
  freed->source_ = g_timeout_add_seconds(1, &FreedMemory::look, freed.get());
  return freed;
}

FreedMemory::~FreedMemory() {
  // The timer holds a bare pointer to this object, so it must not outlive it.
  g_source_remove(source_);
}

gboolean FreedMemory::look(gpointer self) {
  if (static_cast<FreedMemory*>(self)->workEnded_.exchange(false)) {
    malloc_trim(0);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace plicora::host
