#include "layout_frame.h"

#include "file_to_file.h"
#include "print_preferences.h"

namespace plicora {

SharedBytes runLayout(const SharedBytes& source, const DrawLayout& draw) {
  SourceDocument document(source);
  if (document.pages().empty()) {
    return source;
  }
  OutputDocument output(document);
  setPrintPreferences(output.pdf(), Duplex::kSimplex);
  draw(document, output);
  if (const FileToFile* files = FileToFile::standingInFor(source)) {
    output.write(files->output());
    // The output is with the sink: no bytes.
    return nullptr;
  }
  return output.save(source->size());
}

}  // namespace plicora
