/*
 * Decides from a request's headers alone whether it may go on. The checks run in a fixed order and
 * the first that fails gives the status, so a chunked request with a foreign Host gets 403, not
 * 411.
 */
#include "serve/request_policy.h"

#include <string>

namespace plicora::host {

namespace {

bool isOwnHost(std::string_view host, int port) {
  std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Repeated Content-Length headers that all say the same are one length; any other pair leaves
// the end of the body in doubt.
bool lengthsDisagree(std::string_view lengths) {
  // The first length is the measure for the others: "5, 5" agrees, "5, 6" does not, and neither
  // does "5," because its second piece is empty.
  const std::string_view first = trimmed(lengths.substr(0, lengths.find(',')));
  for (std::size_t comma = lengths.find(','); comma != std::string_view::npos;) {
    lengths.remove_prefix(comma + 1);
    comma = lengths.find(',');
    if (trimmed(lengths.substr(0, comma)) != first) {
      return true;
    }
  }
  return false;
}

}  // namespace

int refusalStatus(const RequestHeaders& request, int port) {
  if (!request.host || !isOwnHost(*request.host, port) || !isOwnHost(request.target, port)) {
    return 403;
  }
  if (request.origin && *request.origin != "http://" + std::string(*request.host)) {
    return 403;
  }
  if (request.contentLengths && lengthsDisagree(*request.contentLengths)) {
    return 400;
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
