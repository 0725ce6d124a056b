// The file-to-file form of the layouts given by name with parsed JSON options.
#include <nlohmann/json.hpp>

#include "layout_frame.h"
#include "options_json.h"
#include "plicora/engine.h"

namespace plicora {

bool imposeFileWithParsedOptions(std::string_view layout, int source, const OutputSink& output,
                                 const nlohmann::json& options) {
  LayoutRun run(source, output);
  return imposeRun(layout, run, options) != run.unchanged();
}

}  // namespace plicora
