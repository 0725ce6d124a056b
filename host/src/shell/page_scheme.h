// The custom URI scheme "plicora" that serves the page at plicora://localhost/ from the bundled
// files, and outputs the host holds at plicora://localhost/output/<handle>.pdf.
#pragma once

#include <cstdint>
#include <functional>

#include <plicora/engine.h>

typedef struct _WebKitWebContext WebKitWebContext;

namespace plicora::host {

// Gives the bytes of the output with `handle`, or nullptr when the host holds no such output.
// Called on the main thread.
using OutputSource = std::function<plicora::SharedBytes(std::int64_t handle)>;

// Registers the scheme on `context`: secure and CORS-enabled, not local (module scripts fail
// on schemes registered as local). /output/<handle>.pdf is answered from `outputs`, which the
// context keeps as long as it lives.
void registerPageScheme(WebKitWebContext* context, OutputSource outputs);

}  // namespace plicora::host
