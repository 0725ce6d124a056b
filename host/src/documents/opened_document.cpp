/*
 * Has the engine read the bytes and rewords only an UnreadablePdfError, into a sentence with the
 * file's name that gains a full stop if it lacks one.
 */
#include "documents/opened_document.h"

#include <stdexcept>

namespace plicora::host {

std::unique_ptr<KeptSource> readOpenedDocument(const SharedBytes& bytes,
                                               const std::string& fileName) {
  try {
    return std::make_unique<KeptSource>(bytes);
  } catch (const UnreadablePdfError& error) {
    std::string sentence = error.messageFor(fileName);
    if (!sentence.ends_with('.')) {
      sentence += '.';
    }
    throw std::runtime_error(sentence);
  }
}

}  // namespace plicora::host
