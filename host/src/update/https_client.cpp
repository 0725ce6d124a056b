/*
 * Runs one blocking GET through libcurl and collects the answer in memory. httpsGet sets up the
 * handle and performs it; during that call libcurl passes header lines and body pieces through
 * receive to one Transfer, which tracks the status, decides whether the body counts and enforces
 * the size limit. Exceptions thrown there are stored and rethrown once libcurl has returned. A
 * completed answer outside 2xx is not an error here: the caller gets its status with an empty
 * body.
 */
#include "update/https_client.h"

#include <curl/curl.h>

#include <strings.h>
#include <charconv>
#include <exception>
#include <memory>

#include "update/update_error.h"

namespace plicora::host {
namespace {

struct CurlCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// A transfer gives up when the connection cannot be made within this time, or when it receives
// nothing for the request's stall time; slow but moving transfers run as long as they need.
constexpr long kConnectSeconds = 30;

// What the transfer has seen so far. Only the headers of a 2xx answer start the body: the
// answers of redirects and failures are passed over.
struct Transfer {
  Transfer(const HttpsRequest& sent, const DownloadProgress& observer)
      : request(sent), progress(observer) {}

  const HttpsRequest& request;
  const DownloadProgress& progress;
  long status = 0;
  std::optional<std::uint64_t> contentLength;
  bool receivingBody = false;
  std::vector<std::uint8_t> body;
  std::exception_ptr failure;

  void report(const DownloadEvent& event) {
    if (progress) {
      progress(event);
    }
  }

  void onHeaderLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      std::size_t space = line.find(' ');
      // Each answer in a redirect chain starts with its own status line, so what the previous one
      // left is cleared: the length of a 302 must not count for the 200 after it. A status that
      // cannot be read stays 0, which keeps the body out.
      status = 0;
      contentLength.reset();
      if (space != std::string_view::npos) {
        std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
      }
    } else if (line.size() > 15 && strncasecmp(line.data(), "content-length:", 15) == 0) {
      // For "Content-Length: 1024" the value starts at the 1, and from_chars stops at the line
      // end. A number too large for 64 bits is passed over, as if no length had been announced.
      std::string_view value = line.substr(line.find_first_not_of(' ', 15));
      std::uint64_t length = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), length).ec == std::errc()) {
        contentLength = length;
      }
    } else if (line == "\r\n" || line == "\n") {
      receivingBody = status >= 200 && status < 300;
      if (receivingBody && contentLength && *contentLength > request.maxBody) {
        throw UpdateError(request.tooLarge);
      }
      if (receivingBody) {
        report({DownloadEvent::Kind::kStarted, contentLength, 0});
      }
    }
  }

  void onBodyPiece(std::string_view piece) {
    // The body never exceeds maxBody, so the subtraction cannot wrap. With maxBody 100 and 90
    // bytes held, a piece of 10 fits and one of 11 ends the transfer; this also catches answers
    // that announce no length.
    if (receivingBody && piece.size() > request.maxBody - body.size()) {
      throw UpdateError(request.tooLarge);
    }
    if (receivingBody) {
      body.insert(body.end(), piece.begin(), piece.end());
      report({DownloadEvent::Kind::kProgress, std::nullopt, piece.size()});
    }
  }
};

// Curl calls these from inside C code: exceptions stop here and end the transfer.
template <void (Transfer::*handle)(std::string_view)>
std::size_t receive(char* data, std::size_t size, std::size_t count, void* transferData) {
  auto* transfer = static_cast<Transfer*>(transferData);
  try {
    (transfer->*handle)(std::string_view(data, size * count));
    return size * count;
  } catch (...) {
    // Reporting fewer bytes taken than were offered makes libcurl stop with a write error.
    transfer->failure = std::current_exception();
    return 0;
  }
}

}  // namespace

HttpsResponse httpsGet(const HttpsRequest& request, const DownloadProgress& progress) {
  std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
  if (!curl) {
    throw UpdateError("the HTTPS client could not be started");
  }
  std::unique_ptr<curl_slist, HeaderListFree> headers(
      curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));
  Transfer transfer(request, progress);
  char errorText[CURL_ERROR_SIZE] = "";
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, request.userAgent.c_str());
  // Keeps libcurl from using signals, which matters when the program has several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  // Less than 1 byte a second over the stall time ends the transfer; no limit is set on the total
  // time.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, request.stallSeconds);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  if (!request.trustedCaFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, request.trustedCaFile.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, receive<&Transfer::onHeaderLine>);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive<&Transfer::onBodyPiece>);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

  CURLcode result = curl_easy_perform(handle);
  // Comes before the result check, because libcurl reports only a general write error for a
  // transfer that receive stopped.
  if (transfer.failure) {
    std::rethrow_exception(transfer.failure);
  }
  if (result != CURLE_OK) {
    throw UpdateError(*errorText != '\0' ? errorText : curl_easy_strerror(result));
  }
  HttpsResponse response;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
  if (transfer.receivingBody) {
    response.body = std::move(transfer.body);
    transfer.report({DownloadEvent::Kind::kFinished, std::nullopt, 0});
  }
  return response;
}

}  // namespace plicora::host
