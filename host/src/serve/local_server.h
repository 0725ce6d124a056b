// The loopback HTTP server of `plicora --serve`: the page's files and the engine, nothing else.
#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <memory>

#include "base/glib_ptr.h"
#include "base/worker_pool.h"
#include "serve/body_admission.h"
#include "serve/connection_lifetime.h"
#include "serve/freed_memory.h"
#include "serve/kept_documents.h"

namespace plicora::host {

// What the server allows a connection; tests choose smaller limits.
struct ServeLimits {
  // A connection that waits this long for a request, or for the rest of one, is closed.
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
  // Engine requests whose bodies are held at once, from the first byte read to the answer; the
  // others wait, unread, for their turn.
  unsigned bodiesAtOnce = 2;
  // The opened documents kept under handles.
  KeptDocumentLimits kept = {};
};

// Serves the bundled page (GET and HEAD, with the page's content security policy) and the
// engine requests (POST /api/count, /api/open, /api/plan, /api/impose, /api/duplex-test,
// /api/release) on 127.0.0.1 only, from the default main context. An opened document is kept under
// a handle that later requests name (POST /api/plan?handle=… with the steps as its body,
// POST /api/impose?handle=…&layout=…&options=… with no body) until it is released or dropped for
// newer ones; a request that names a handle no longer kept answers 410.
// Engine work runs on the workers, so one request never holds up the others; an engine request's
// body is held once, as it arrives, and only as many at once as the limits allow. No request reads
// or writes a file. Each connection serves one request (see ConnectionLifetime).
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
  // The engine requests' bodies: those held and those waiting.
  BodyAdmission& bodies() { return *bodies_; }
  const std::shared_ptr<KeptDocuments>& documents() { return documents_; }
  WorkerPool& workers() { return workers_; }
  const std::shared_ptr<FreedMemory>& freedMemory() { return freedMemory_; }
  const ConnectionCount& connections() const { return lifetime_.connections(); }

 private:
  GObjectPtr<SoupServer> server_;
  ConnectionLifetime lifetime_;
  std::shared_ptr<BodyAdmission> bodies_;
  // Shared with the engine runs that keep an opened document when they end.
  std::shared_ptr<KeptDocuments> documents_;
  WorkerPool& workers_;
  std::shared_ptr<FreedMemory> freedMemory_;
  int port_ = 0;
};

}  // namespace plicora::host
