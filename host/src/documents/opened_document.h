// The engine's reading of a document the user opened, named by its file name as the window
// shows it.
#pragma once

#include <plicora/engine.h>

#include <memory>
#include <string>

namespace plicora::host {

// Reads the bytes as the engine keeps them. What is not a PDF, or is too damaged to read, fails
// with a sentence naming the file: "notes.txt is not a PDF file.", "a.pdf is damaged: <the
// reader's reason>."; every other failure carries the engine's message unchanged.
std::unique_ptr<KeptSource> readOpenedDocument(const SharedBytes& bytes,
                                               const std::string& fileName);

}  // namespace plicora::host
