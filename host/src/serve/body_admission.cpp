/*
 * Counts held bodies on the main thread and hands freed places to waiting requests.
 */
#include "serve/body_admission.h"

#include <utility>

#include "base/main_thread.h"

namespace plicora::host {

std::shared_ptr<BodyAdmission> BodyAdmission::create(unsigned atOnce) {
  return std::shared_ptr<BodyAdmission>(new BodyAdmission(atOnce));
}

BodyAdmission::Slot BodyAdmission::take() {
  ++held_;
  // The slot points at the admission (a slot is never empty) and keeps it alive.
  return Slot(this, [admission = shared_from_this()](void*) {
    // The drop may come on another thread, and held_ and waiting_ have no lock.
    runOnMainThread([admission] { admission->giveBack(); });
  });
}

BodyAdmission::Slot BodyAdmission::tryTake() {
  return held_ < atOnce_ ? take() : nullptr;
}

void BodyAdmission::wait(std::function<void(Slot)> admitted) {
  waiting_.push_back(std::move(admitted));
}

void BodyAdmission::forgetWaiting() {
  waiting_.clear();
}

void BodyAdmission::giveBack() {
  // With two of two held and one waiting, the count goes to 1 and back to 2 in take().
  --held_;
  if (!waiting_.empty()) {
    std::function<void(Slot)> admitted = std::move(waiting_.front());
    waiting_.pop_front();
    admitted(take());
  }
}

}  // namespace plicora::host
