// How many request bodies the local server holds in memory at once.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace plicora::host {

// Lets a fixed number of request bodies be held at once; the requests beyond it wait, in the
// order they came, until a held body is gone. Used on the main thread, except that a slot may be
// dropped on any thread.
class BodyAdmission : public std::enable_shared_from_this<BodyAdmission> {
 public:
  // A held body's place, given back (on the main thread) once its last copy is dropped.
  using Slot = std::shared_ptr<void>;

  static std::shared_ptr<BodyAdmission> create(unsigned atOnce);

  // A slot, or none when all are held.
  Slot tryTake();
  // Calls `admitted` with a slot once one is given back.
  void wait(std::function<void(Slot)> admitted);
  // Drops the waiting requests unadmitted.
  void forgetWaiting();

  unsigned held() const { return held_; }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  explicit BodyAdmission(unsigned atOnce) : atOnce_(atOnce) {}
  Slot take();
  void giveBack();

  unsigned atOnce_;
  unsigned held_ = 0;
  std::deque<std::function<void(Slot)>> waiting_;
};

}  // namespace plicora::host
