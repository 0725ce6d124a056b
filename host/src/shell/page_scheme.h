// The custom URI scheme "plicora" that serves the page at plicora://localhost/ from the bundled
// files, and outputs the host holds at plicora://localhost/output/<handle>.pdf.
#pragma once

#include <cstdint>
#include <functional>

#include <plicora/engine.h>

typedef struct _WebKitWebContext WebKitWebContext;

namespace plicora::host {

inline constexpr const char* kPageScheme = "plicora";
inline constexpr const char* kPageOrigin = "plicora://localhost";
inline constexpr const char* kPageStartUri = "plicora://localhost/index.html";

// Gives the bytes of the output with `handle`, or nullptr when the host holds no such output.
// Called on the main thread.
using OutputSource = std::function<plicora::SharedBytes(std::int64_t handle)>;

// Sets where /output/<handle>.pdf is answered from (one source; a later call replaces it).
void setOutputSource(OutputSource source);

// Registers the scheme on `context`: secure and CORS-enabled, not local (module scripts fail
// on schemes registered as local).
void registerPageScheme(WebKitWebContext* context);

}  // namespace plicora::host
