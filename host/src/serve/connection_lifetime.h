// How long a connection of the local server lives: one request, and no waiting on a silent
// client; and how many of them the server has had.
#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace plicora::host {

// The server's connections so far: each is counted as opened when its request starts (a
// connection serves one request) and as closed once its socket is.
struct ConnectionCount {
  std::size_t opened = 0;
  std::size_t closed = 0;
};

// Every answer closes its connection: the HTTP library would keep a kept-alive connection that
// its client has closed open for good, so the server keeps none alive. A connection that waits
// `idle` for its request, or for the next piece of one, is cut. The deadline is set aside while
// the request waits for the server itself (`setAside`), and always once the request is read.
class ConnectionLifetime {
 public:
  ConnectionLifetime(SoupServer* server, std::chrono::milliseconds idle);
  ~ConnectionLifetime();
  ConnectionLifetime(const ConnectionLifetime&) = delete;
  ConnectionLifetime& operator=(const ConnectionLifetime&) = delete;

  // The request waits for the server, not for its client: no deadline until `resume`.
  static void setAside(SoupServerMessage* message);
  // The client has to send again: the deadline runs from now.
  static void resume(SoupServerMessage* message);

  // The connections of the server this lifetime watches.
  const ConnectionCount& connections() const { return *connections_; }

 private:
  SoupServer* server_;
  gint64 idleMicroseconds_;
  // Shared with the requests, which may end after the server.
  std::shared_ptr<ConnectionCount> connections_;
};

}  // namespace plicora::host
