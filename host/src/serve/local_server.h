// The loopback HTTP server of `plicora --serve`: the page's files and the engine, nothing else.
#pragma once

#include <libsoup/soup.h>

#include <chrono>

#include "base/glib_ptr.h"
#include "base/worker_pool.h"
#include "serve/connection_lifetime.h"

namespace plicora::host {

// What the server allows a connection; tests choose smaller limits.
struct ServeLimits {
  // A connection that waits this long for a request, or for the rest of one, is closed.
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
};

// Serves the bundled page (GET and HEAD, with the page's content security policy) and the
// engine requests (POST /api/count, POST /api/impose) on 127.0.0.1 only, from the default main
// context. Engine work runs on the workers, so one request never holds up the others. No
// request reads or writes a file. Each connection serves one request (see ConnectionLifetime).
class LocalServer {
 public:
  // Listens on 127.0.0.1:`port`; 0 takes any free port; engine requests run on `workers`, which
  // must outlive the server. Throws std::runtime_error with the reason when the port cannot be
  // had.
  LocalServer(int port, WorkerPool& workers, ServeLimits limits = {});
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // The port actually listened on.
  int port() const { return port_; }

 private:
  GObjectPtr<SoupServer> server_;
  ConnectionLifetime lifetime_;
  int port_ = 0;
};

}  // namespace plicora::host
