#include "serve/request_policy.h"

#include <string>

namespace plicora::host {

namespace {

bool isOwnHost(std::string_view host, int port) {
  std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

}  // namespace

int refusalStatus(const RequestHeaders& request, int port) {
  if (!request.host || !isOwnHost(*request.host, port)) {
    return 403;
  }
  if (request.origin && *request.origin != "http://" + std::string(*request.host)) {
    return 403;
  }
  if (request.chunked) {
    return 411;
  }
  if (request.contentLength && *request.contentLength > kMaxRequestBody) {
    return 413;
  }
  return 0;
}

}  // namespace plicora::host
