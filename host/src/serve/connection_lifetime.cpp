/*
 * Gives each request of a SoupServer an idle deadline and counts its connection as opened and
 * later as closed. When a request starts, started and countUntilClosed each attach an object to
 * its message, which is deleted along with the message. The deadline's timer is stopped once the
 * request is read, finished or aborted, or by setAside, and resume starts it again. The signal
 * handlers on the server get the addresses of ConnectionLifetime's members as their data, and the
 * destructor disconnects them by those addresses.
 */
#include "serve/connection_lifetime.h"

namespace plicora::host {

namespace {

constexpr const char* kDeadlineKey = "plicora-connection-deadline";

// The deadline of one request, kept on its message and dropped with it.
struct Deadline {
  SoupServerMessage* message;
  gint64 idleMicroseconds;
  gint64 lastHeard = g_get_monotonic_time();
  guint timer = 0;

  ~Deadline() { stop(); }

  void stop() {
    if (timer != 0) {
      g_source_remove(timer);
      timer = 0;
    }
  }

  void startIn(gint64 microseconds) {
    stop();
    // Rounded up to whole milliseconds so that the timer isn't set too short: 1500 microseconds
    // give 2 ms, and 400 give 1 ms instead of 0.
    timer = g_timeout_add(static_cast<guint>((microseconds + 999) / 1000), expire, this);
  }

  // Cutting the socket ends the request's reading with an error, after which the library drops
  // the connection as it does any interrupted one.
  static gboolean expire(gpointer data) {
    auto* deadline = static_cast<Deadline*>(data);
    // This source ends with the return below, so its id is cleared first; a later stop would
    // otherwise try to remove a source that is gone.
    deadline->timer = 0;
    // A chunk only updates lastHeard and leaves the timer alone, so the time left is worked out
    // here. With 30 s idle and the last chunk at 20 s, the timer fires at 30 s, is set for 20 s
    // more and cuts the socket at 50 s.
    const gint64 left = deadline->lastHeard + deadline->idleMicroseconds - g_get_monotonic_time();
    if (left > 0) {
      deadline->startIn(left);
    } else if (GSocket* socket = soup_server_message_get_socket(deadline->message)) {
      g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    }
    return G_SOURCE_REMOVE;
  }

  static void heard(SoupServerMessage*, GBytes*, gpointer data) {
    static_cast<Deadline*>(data)->lastHeard = g_get_monotonic_time();
  }
};

Deadline* deadlineOf(SoupServerMessage* message) {
  return static_cast<Deadline*>(g_object_get_data(G_OBJECT(message), kDeadlineKey));
}

// A request starts with its connection, or once the previous answer is out.
void started(SoupServer*, SoupServerMessage* message, gpointer idleMicroseconds) {
  auto* deadline = new Deadline{message, *static_cast<const gint64*>(idleMicroseconds)};
  g_object_set_data_full(G_OBJECT(message), kDeadlineKey, deadline,
                         [](gpointer data) { delete static_cast<Deadline*>(data); });
  g_signal_connect(message, "got-chunk", G_CALLBACK(Deadline::heard), deadline);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection",
                               "close");
  deadline->startIn(deadline->idleMicroseconds);
}

constexpr const char* kCountedKey = "plicora-connection-counted";

// A connection counted as open until its socket is closed.
struct CountedConnection {
  std::shared_ptr<ConnectionCount> count;

  static void closed(SoupServerMessage*, gpointer data) {
    auto* counted = static_cast<CountedConnection*>(data);
    if (counted->count) {
      ++counted->count->closed;
      // Emptied so that a repeated signal isn't counted twice.
      counted->count.reset();
    }
  }
};

void countUntilClosed(SoupServer*, SoupServerMessage* message, gpointer count) {
  const auto& shared = *static_cast<const std::shared_ptr<ConnectionCount>*>(count);
  ++shared->opened;
  auto* counted = new CountedConnection{shared};
  g_object_set_data_full(G_OBJECT(message), kCountedKey, counted,
                         [](gpointer data) { delete static_cast<CountedConnection*>(data); });
  g_signal_connect(message, "disconnected", G_CALLBACK(CountedConnection::closed), counted);
}

void ended(SoupServer*, SoupServerMessage* message, gpointer) {
  ConnectionLifetime::setAside(message);
}

}  // namespace

ConnectionLifetime::ConnectionLifetime(SoupServer* server, std::chrono::milliseconds idle)
    : server_(server),
      idleMicroseconds_(std::chrono::duration_cast<std::chrono::microseconds>(idle).count()),
      connections_(std::make_shared<ConnectionCount>()) {
  g_signal_connect(server, "request-started", G_CALLBACK(started), &idleMicroseconds_);
  g_signal_connect(server, "request-started", G_CALLBACK(countUntilClosed), &connections_);
  for (const char* end : {"request-read", "request-finished", "request-aborted"}) {
    // The ended handler doesn't use this data; it is passed so that the destructor's first
    // disconnect finds these handlers too.
    g_signal_connect(server, end, G_CALLBACK(ended), &idleMicroseconds_);
  }
}

// The server is held by a plain pointer with no reference taken, so it must still exist when this
// runs.
ConnectionLifetime::~ConnectionLifetime() {
  g_signal_handlers_disconnect_by_data(server_, &idleMicroseconds_);
  g_signal_handlers_disconnect_by_data(server_, &connections_);
}

void ConnectionLifetime::setAside(SoupServerMessage* message) {
  if (Deadline* deadline = deadlineOf(message)) {
    deadline->stop();
  }
}

void ConnectionLifetime::resume(SoupServerMessage* message) {
  if (Deadline* deadline = deadlineOf(message)) {
    deadline->lastHeard = g_get_monotonic_time();
    // startIn stops a timer that is still running, so a second resume leaves just one.
    deadline->startIn(deadline->idleMicroseconds);
  }
}

}  // namespace plicora::host
