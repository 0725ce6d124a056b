#include "serve/local_server.h"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/background_work.h"
#include "base/huge_pages.h"
#include "serve/engine_requests.h"
#include "serve/request_policy.h"
#include "shell/asset_store.h"
#include "shell/byte_range.h"

namespace plicora::host {

namespace {

using SharedMessage = std::shared_ptr<SoupServerMessage>;

std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
  const char* value = soup_message_headers_get_one(headers, name);
  return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
}

// The bytes stay where they are; the response body only holds a share of them.
GBytes* bytesSharing(const SharedBytes& bytes) {
  auto* share = new SharedBytes(bytes);
  return g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer data) { delete static_cast<SharedBytes*>(data); },
      share);
}

void respond(SoupServerMessage* message, int status, const std::string& contentType, GBytes* body) {
  soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Content-Type", contentType.c_str());
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  if (g_bytes_get_size(body) > 0) {
    soup_message_body_append_bytes(soup_server_message_get_response_body(message), body);
  }
}

void respondText(SoupServerMessage* message, int status, const std::string& text) {
  g_autoptr(GBytes) body = g_bytes_new(text.data(), text.size());
  respond(message, status, "text/plain; charset=utf-8", body);
}

void refuseMethod(SoupServerMessage* message, const char* allowed) {
  respondText(message, 405, "method not allowed");
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow", allowed);
}

// "<host>:<port>" of the request's effective address.
std::string targetOf(SoupServerMessage* message) {
  GUri* uri = soup_server_message_get_uri(message);
  const char* host = g_uri_get_host(uri);
  return std::string(host != nullptr ? host : "") + ":" + std::to_string(g_uri_get_port(uri));
}

constexpr const char* kBodyKey = "plicora-request-body";

// An engine request's body as it arrives, piece by piece (the library keeps none of it), into
// room made for its announced length once the request holds a slot.
struct ReceivedBody {
  // Declared first, so that the bytes are gone before the slot is given back.
  BodyAdmission::Slot slot;
  Bytes bytes;

  static void append(SoupServerMessage*, GBytes* chunk, gpointer data) {
    gsize size = 0;
    const auto* piece = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
    Bytes& bytes = static_cast<ReceivedBody*>(data)->bytes;
    bytes.insert(bytes.end(), piece, piece + size);
  }

  // The whole body, still holding its slot until its last copy is dropped.
  SharedBytes share() {
    return SharedBytes(new Bytes(std::move(bytes)),
                       [held = std::move(slot)](const Bytes* whole) { delete whole; });
  }
};

void startReceiving(SoupServerMessage* message, BodyAdmission::Slot slot) {
  auto* body = static_cast<ReceivedBody*>(g_object_get_data(G_OBJECT(message), kBodyKey));
  body->slot = std::move(slot);
  body->bytes.reserve(static_cast<std::size_t>(
      soup_message_headers_get_content_length(soup_server_message_get_request_headers(message))));
  adviseHugePages(body->bytes.data(), body->bytes.capacity());
}

// The body is read only once it has a slot; until then the request waits, paused, and its
// client's silence does not count against it.
void admitBody(SoupServerMessage* message, BodyAdmission& bodies) {
  auto* body = new ReceivedBody;
  g_object_set_data_full(G_OBJECT(message), kBodyKey, body,
                         [](gpointer data) { delete static_cast<ReceivedBody*>(data); });
  soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
  g_signal_connect(message, "got-chunk", G_CALLBACK(ReceivedBody::append), body);
  if (BodyAdmission::Slot slot = bodies.tryTake()) {
    startReceiving(message, std::move(slot));
    return;
  }
  SharedMessage waiting(SOUP_SERVER_MESSAGE(g_object_ref(message)), g_object_unref);
  soup_server_message_pause(message);
  ConnectionLifetime::setAside(message);
  bodies.wait([waiting](BodyAdmission::Slot slot) {
    startReceiving(waiting.get(), std::move(slot));
    ConnectionLifetime::resume(waiting.get());
    soup_server_message_unpause(waiting.get());
  });
}

// Runs when the headers have arrived, before the body is read.
void checkRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                  gpointer data) {
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  const std::string target = targetOf(message);
  const char* lengths = soup_message_headers_get_list(headers, "Content-Length");
  RequestHeaders request{
      header(headers, "Host"),
      target,
      header(headers, "Origin"),
      lengths != nullptr ? std::optional<std::string_view>(lengths) : std::nullopt,
      std::nullopt,
      soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CHUNKED};
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
    request.contentLength =
        static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
  }
  auto* server = static_cast<LocalServer*>(data);
  int status = refusalStatus(request, server->port());
  if (status == 0 && isEnginePath(path) &&
      std::string_view(soup_server_message_get_method(message)) == "POST") {
    admitBody(message, server->bodies());
  } else if (status != 0) {
    // The answer is settled: a client that announced "Expect: 100-continue" gets it at once;
    // any body another client sends anyway is read and dropped, never kept. After a request
    // whose body's end is in doubt, nothing more is read from the connection.
    respondText(message, status, soup_status_get_phrase(static_cast<guint>(status)));
    soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection",
                                 "close");
  }
}

// One range at most, as the desktop program's page scheme answers it; the library's own range
// handling, which sends several parts, never sees the request's Range header.
void serveAsset(SoupServerMessage* message, const std::string& path) {
  auto asset = findAsset(path == "/" ? "/index.html" : path);
  if (!asset) {
    respondText(message, 404, "not found");
    return;
  }
  SoupMessageHeaders* requestHeaders = soup_server_message_get_request_headers(message);
  const RangeAnswer part =
      answerRange(header(requestHeaders, "Range"), g_bytes_get_size(asset->bytes.get()));
  soup_message_headers_remove(requestHeaders, "Range");
  g_autoptr(GBytes) body = g_bytes_new_from_bytes(asset->bytes.get(), part.offset, part.length);
  respond(message, part.status, asset->contentType, body);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Content-Security-Policy",
                               std::string(contentSecurityPolicy()).c_str());
  soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
  if (!part.contentRange.empty()) {
    soup_message_headers_replace(headers, "Content-Range", part.contentRange.c_str());
  }
}

std::optional<std::string> queryValue(GHashTable* query, const char* name) {
  const char* value =
      query != nullptr ? static_cast<const char*>(g_hash_table_lookup(query, name)) : nullptr;
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The message waits, paused, while a worker thread runs the engine. The source of an opened
// document is kept once the engine has counted it; until then its body holds its slot.
void runEngine(LocalServer& server, SoupServerMessage* message, EngineRequest request,
               BodyAdmission::Slot slot) {
  SharedMessage waiting(SOUP_SERVER_MESSAGE(g_object_ref(message)), g_object_unref);
  soup_server_message_pause(message);
  runInBackground<EngineAnswer>(
      server.workers(), [request] { return answerEngineRequest(request); },
      [waiting, documents = server.documents(), freed = server.freedMemory(), request,
       slot](WorkResult<EngineAnswer> result) {
        freed->noteWorkEnded();
        if (result.value && result.value->opened) {
          documents->keep(request.handle, request.source, result.value->opened);
        }
        if (result.value) {
          g_autoptr(GBytes) answer = bytesSharing(result.value->body);
          respond(waiting.get(), result.value->status, result.value->contentType, answer);
          SoupMessageHeaders* headers = soup_server_message_get_response_headers(waiting.get());
          for (const auto& [name, value] : result.value->headers) {
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
          }
        } else {
          respondText(waiting.get(), 422, result.failure);
        }
        soup_server_message_unpause(waiting.get());
      });
}

// A request that names a handle works on the document kept under it; of its body only a plan's
// steps are read.
void answerApiRequest(LocalServer& server, SoupServerMessage* message, const std::string& path,
                      GHashTable* query) {
  auto* body = static_cast<ReceivedBody*>(g_object_get_data(G_OBJECT(message), kBodyKey));
  const auto handle = queryValue(query, "handle");
  if (path == "/api/release") {
    server.documents()->release(handle.value_or(""));
    server.freedMemory()->noteWorkEnded();
    soup_server_message_set_status(message, 204, nullptr);
    return;
  }
  EngineRequest request{
      path,        queryValue(query, "layout"), queryValue(query, "options"), {}, {}, nullptr,
      std::nullopt};
  BodyAdmission::Slot slot;
  if (path == "/api/open") {
    request.handle = KeptDocuments::newHandle();
    request.name = queryValue(query, "name");
    request.source = shareBytes(std::move(body->bytes));
    slot = std::move(body->slot);
  } else if (handle) {
    auto kept = server.documents()->find(*handle);
    if (!kept) {
      respondText(message, 410, "the document is no longer kept");
      return;
    }
    request.kept = kept->engine;
    if (path == "/api/plan") {
      request.source = body->share();
    }
  } else {
    request.source = body->share();
  }
  runEngine(server, message, std::move(request), std::move(slot));
}

void answerRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                   gpointer server) {
  std::string method = soup_server_message_get_method(message);
  if (isEnginePath(path)) {
    if (method == "POST") {
      answerApiRequest(*static_cast<LocalServer*>(server), message, path, query);
    } else {
      refuseMethod(message, "POST");
    }
  } else if (method == "GET" || method == "HEAD") {
    serveAsset(message, path);
  } else {
    refuseMethod(message, "GET, HEAD");
  }
}

}  // namespace

LocalServer::LocalServer(int port, WorkerPool& workers, ServeLimits limits)
    : server_(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "Plicora", nullptr))),
      lifetime_(server_.get(), limits.idleTimeout),
      bodies_(BodyAdmission::create(limits.bodiesAtOnce)),
      documents_(std::make_shared<KeptDocuments>(limits.kept)),
      workers_(workers),
      freedMemory_(FreedMemory::start()) {
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) address =
      g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  g_autoptr(GError) error = nullptr;
  if (!soup_server_listen(server_.get(), address, static_cast<SoupServerListenOptions>(0),
                          &error)) {
    throw std::runtime_error("can't listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             error->message);
  }
  GSList* uris = soup_server_get_uris(server_.get());
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  soup_server_add_early_handler(server_.get(), nullptr, checkRequest, this, nullptr);
  soup_server_add_handler(server_.get(), nullptr, answerRequest, this, nullptr);
}

LocalServer::~LocalServer() {
  bodies_->forgetWaiting();
  soup_server_disconnect(server_.get());
}

}  // namespace plicora::host
