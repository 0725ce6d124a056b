/*
 * Runs a TLS server on a thread with its own GLib main context, so a test can block in a request
 * while the server answers it. The constructor returns only once the server listens, or throws the
 * recorded reason. Tests store answers and read back the headers seen through two maps that the
 * request handler also uses, all under one mutex. The destructor has the loop quit, joins the
 * thread and only then frees the loop and context.
 */
#include "loopback_https_server.h"

#include <libsoup/soup.h>

#include <future>
#include <stdexcept>

namespace plicora::host::testing {

struct LoopbackHttpsServer::Handler {
  static void answer(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer data) {
    auto* server = static_cast<LoopbackHttpsServer*>(data);
    SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
    const char* accept = soup_message_headers_get_one(request, "Accept");
    const char* userAgent = soup_message_headers_get_one(request, "User-Agent");
    std::lock_guard lock(server->mutex_);
    // Recorded before the lookup, so requests answered 404 are seen too; an absent header is
    // stored as an empty string.
    server->seen_[path].push_back({accept ? accept : "", userAgent ? userAgent : ""});
    auto found = server->responses_.find(path);
    if (found == server->responses_.end()) {
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    // This reference stays valid because the lock is held to the end of the function, so serve()
    // cannot replace the entry meanwhile.
    const CannedResponse& response = found->second;
    soup_server_message_set_status(message, response.status, nullptr);
    if (!response.location.empty()) {
      soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                   response.location.c_str());
    }
    const bool chunked = response.unannounced || response.unfinished;
    if (chunked) {
      soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                        SOUP_ENCODING_CHUNKED);
    }
    if (response.status != 204) {
      soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                       response.body.data(), response.body.size());
    }
    // A chunked answer ends with its last, empty chunk only once its body is complete.
    if (chunked && !response.unfinished) {
      soup_message_body_complete(soup_server_message_get_response_body(message));
    }
  }
};

LoopbackHttpsServer::LoopbackHttpsServer(const std::string& certificateFile,
                                         const std::string& keyFile) {
  std::promise<void> ready;
  std::future<void> started = ready.get_future();
  thread_ = std::thread([this, certificateFile, keyFile, &ready] {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    run(certificateFile, keyFile);
    // The future hands server_, port_ and startFailure_ over to the constructor, which reads them
    // only after this.
    ready.set_value();
    if (server_ != nullptr) {
      g_main_loop_run(loop_);
    }
    g_clear_object(&server_);
    g_main_context_pop_thread_default(context_);
  });
  started.wait();
  if (server_ == nullptr) {
    // The destructor does not run for a constructor that throws, and destroying a joinable
    // std::thread ends the program, so the thread and loop are cleaned up here.
    thread_.join();
    releaseLoop();
    throw std::runtime_error(startFailure_);
  }
}

// Runs on the server's thread: the server lives in that thread's main context.
void LoopbackHttpsServer::run(const std::string& certificateFile, const std::string& keyFile) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GTlsCertificate) certificate =
      g_tls_certificate_new_from_files(certificateFile.c_str(), keyFile.c_str(), &error);
  if (certificate == nullptr) {
    startFailure_ = error->message;
    return;
  }
  g_autoptr(SoupServer) server = soup_server_new("tls-certificate", certificate, nullptr);
  soup_server_add_handler(server, nullptr, Handler::answer, this, nullptr);
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick a free one, read back below for url().
  g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, 0);
  if (!soup_server_listen(server, address, SOUP_SERVER_LISTEN_HTTPS, &error)) {
    startFailure_ = error->message;
    return;
  }
  GSList* uris = soup_server_get_uris(server);
  port_ = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // Taking the pointer keeps the automatic cleanup from dropping the server; a null server_ is
  // what marks a failed start.
  server_ = static_cast<SoupServer*>(g_steal_pointer(&server));
}

void LoopbackHttpsServer::releaseLoop() {
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
  // The server's thread owns this context from the moment it pushes it, so the quit is queued and
  // runs inside the loop. It takes effect even if the loop has not started yet, while a direct
  // quit at that moment would be lost.
  g_main_context_invoke(
      context_,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
  releaseLoop();
}

void LoopbackHttpsServer::serve(const std::string& path, CannedResponse response) {
  std::lock_guard lock(mutex_);
  responses_[path] = std::move(response);
}

std::string LoopbackHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<SeenRequest> LoopbackHttpsServer::requestsFor(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto found = seen_.find(path);
  return found == seen_.end() ? std::vector<SeenRequest>() : found->second;
}

bool loopbackTlsAvailable() {
  return g_tls_backend_supports_tls(g_tls_backend_get_default());
}

}  // namespace plicora::host::testing
