// How long a connection of the local server lives: one request, and no waiting on a silent
// client.
#pragma once

#include <libsoup/soup.h>

#include <chrono>

namespace plicora::host {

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

 private:
  SoupServer* server_;
  gint64 idleMicroseconds_;
};

}  // namespace plicora::host
