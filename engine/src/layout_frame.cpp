#include "layout_frame.h"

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
  return output.save(source->size());
}

}  // namespace plicora
