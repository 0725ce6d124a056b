// The file-to-file form of the layouts given by name with parsed JSON options.
#include <nlohmann/json.hpp>

#include "file_to_file.h"
#include "plicora/engine.h"

namespace plicora {

bool imposeFileWithParsedOptions(std::string_view layout, int source, const OutputSink& output,
                                 const nlohmann::json& options) {
  FileToFile files(source, output);
  return imposeWithParsedOptions(layout, files.standIn(), options) != files.standIn();
}

}  // namespace plicora
