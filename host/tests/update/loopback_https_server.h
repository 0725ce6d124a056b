// An HTTPS server on 127.0.0.1 for the update tests: it answers each path with a response the
// test sets, from its own thread, with a certificate the test made.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <libsoup/soup.h>

namespace plicora::host::testing {

struct CannedResponse {
  unsigned status = 200;
  std::string contentType = "application/octet-stream";
  std::string body;
  // Sent as the Location header (for redirects) when not empty.
  std::string location;
  // Sent in chunks, without Content-Length.
  bool unannounced = false;
  // Sent in chunks without the last one: the answer never ends while the connection stays open.
  bool unfinished = false;
};

// The request headers the server saw for a path, latest request last.
struct SeenRequest {
  std::string accept;
  std::string userAgent;
};

class LoopbackHttpsServer {
 public:
  // Serves with the certificate and key in PEM files. Throws std::runtime_error when TLS or the
  // socket cannot be set up.
  LoopbackHttpsServer(const std::string& certificateFile, const std::string& keyFile);
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;
  ~LoopbackHttpsServer();

  // Paths without a response answer 404.
  void serve(const std::string& path, CannedResponse response);
  std::string url(const std::string& path) const;
  std::vector<SeenRequest> requestsFor(const std::string& path) const;

 private:
  struct Handler;
  void run(const std::string& certificateFile, const std::string& keyFile);
  void releaseLoop();

  mutable std::mutex mutex_;
  std::map<std::string, CannedResponse> responses_;
  std::map<std::string, std::vector<SeenRequest>> seen_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  // Made, served and dropped on the server's own thread.
  SoupServer* server_ = nullptr;
  unsigned port_ = 0;
  std::string startFailure_;
  std::thread thread_;
};

// True when GLib has a TLS backend, which the server needs.
bool loopbackTlsAvailable();

}  // namespace plicora::host::testing
