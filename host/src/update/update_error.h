// The failures of checking, downloading and installing an update.
#pragma once

#include <stdexcept>

namespace plicora::host {

// An update failure whose message is the text the page receives.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace plicora::host
