/*
 * Lets a caller through when both its window and its address qualify.
 */
#include "bridge/caller_check.h"

#include "base/page_origin.h"

namespace plicora::host {

bool mayInvokeCommands(std::string_view pageUri, bool fromMainWindow) {
  return fromMainWindow && isPageOrigin(pageUri);
}

}  // namespace plicora::host
