#include "platform/http/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "core/text/unicode.h"
#include "platform/http/http_address.h"
#include "platform/http/http_errors.h"

namespace fotarium::platform::http {

namespace {

// Bytes held back from the server while nobody reads them: the write callback pauses
// the transfer beyond this, so a fast server never fills memory ahead of the reader.
constexpr std::size_t pending_limit = 65'536;
constexpr std::size_t body_chunk = 65'536;
constexpr int max_redirects = 10;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpTransfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  CURLU* url = nullptr;
  curl_slist* headers = nullptr;
  bool attached = false;

  std::string pending;  // body bytes received and not yet read
  bool paused = false;
  bool headers_done = false;
  bool finished = false;
  CURLcode result = CURLE_OK;
  std::optional<std::uint64_t> content_length;
  std::optional<std::string> location;  // the answer's Location header, as sent

  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer() {
    if (attached) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (url) curl_url_cleanup(url);
    if (headers) curl_slist_free_all(headers);
  }
};

void HttpTransferClose::operator()(HttpTransfer* transfer) const { delete transfer; }

namespace {

using TransferPtr = std::unique_ptr<HttpTransfer, HttpTransferClose>;

// One header line of the answer; a status line starts a new answer (an interim 1xx one,
// or the next), the empty line ends one.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer->content_length.reset();
    transfer->location.reset();
    transfer->headers_done = false;
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 || status == 0) transfer->headers_done = true;
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view name = core::trim_ascii_white_space(line.substr(0, colon));
    std::string_view value = core::trim_ascii_white_space(line.substr(colon + 1));
    if (core::equals_ignoring_ascii_case(name, "content-length")) {
      transfer->content_length = http_header_number(value);
    } else if (core::equals_ignoring_ascii_case(name, "location")) {
      transfer->location = std::string(value);
    }
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  if (transfer->pending.size() >= pending_limit) {
    transfer->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  transfer->pending.append(data, size * count);
  return size * count;
}

// Runs the transfer until `enough` holds or it has ended; waits on its sockets between.
template <class Enough>
void drive(HttpTransfer& transfer, Enough enough) {
  while (!transfer.finished && !enough()) {
    int running = 0;
    CURLMcode code = curl_multi_perform(transfer.multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(transfer.multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        transfer.finished = true;
        transfer.result = message->data.result;
      }
    }
    if (code != CURLM_OK && !transfer.finished) {
      transfer.finished = true;
      transfer.result = CURLE_OUT_OF_MEMORY;
    }
    if (transfer.finished || enough()) break;
    curl_multi_poll(transfer.multi, nullptr, 0, 1000, nullptr);
  }
}

std::expected<TransferPtr, std::string> start_transfer(const HttpAddress& address, std::string_view user_agent,
                                                      const HttpSettings& settings) {
  TransferPtr transfer(new HttpTransfer);
  HttpTransfer& t = *transfer;
  t.multi = curl_multi_init();
  t.easy = curl_easy_init();
  t.url = curl_url();
  if (!t.multi || !t.easy || !t.url) return std::unexpected(http_error_text(CURLE_OUT_OF_MEMORY));

  // The path goes out as written (no escaping); only what would break the request line
  // (white space and control characters) is refused.
  if (std::any_of(address.path.begin(), address.path.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
    return std::unexpected(std::string(invalid_address_phrase));
  }
  std::string path = address.path;
  std::optional<std::string> query;
  if (std::size_t mark = path.find('?'); mark != std::string::npos) {
    query = path.substr(mark + 1);
    path.resize(mark);
  }
  std::string port = std::to_string(address.port);
  // Each part is set on its own, so that nothing in the host (a '@', a '#') can be read
  // as another part of the address; curl refuses a host name it would not connect to.
  if (curl_url_set(t.url, CURLUPART_SCHEME, address.secure ? "https" : "http", 0) != CURLUE_OK ||
      curl_url_set(t.url, CURLUPART_HOST, address.host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(t.url, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
      curl_url_set(t.url, CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK ||
      (query && curl_url_set(t.url, CURLUPART_QUERY, query->c_str(), 0) != CURLUE_OK)) {
    return std::unexpected(std::string(invalid_address_phrase));
  }

  t.headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  std::string agent(user_agent);
  CURL* easy = t.easy;
  curl_easy_setopt(easy, CURLOPT_CURLU, t.url);
  // The address's own path and query, byte for byte; curl would normalise their escapes.
  curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, address.path.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.trusted_certificates) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, settings.trusted_certificates->c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  // The name look-up and the connection each have their own limit in the design; curl
  // counts both, and the secure handshake, against one.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.resolve_ms + settings.connect_ms);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.receive_seconds);
  // A proxy from the environment is used for the outside world, never for this computer.
  if (is_loopback_host(address.host)) curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  if (curl_multi_add_handle(t.multi, easy) != CURLM_OK) return std::unexpected(http_error_text(CURLE_OUT_OF_MEMORY));
  t.attached = true;
  return transfer;
}

// Where a redirect points, made absolute against the address it came from.
std::optional<std::string> redirect_target(const HttpTransfer& transfer) {
  if (!transfer.location) return std::nullopt;
  std::unique_ptr<CURLU, void (*)(CURLU*)> next(curl_url_dup(transfer.url), curl_url_cleanup);
  if (!next || curl_url_set(next.get(), CURLUPART_URL, transfer.location->c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* text = nullptr;
  if (curl_url_get(next.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string target(text);
  curl_free(text);
  return target;
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::expected<HttpResponse, std::string> http_get(std::string_view url, std::string_view user_agent) {
  return http_get(url, user_agent, HttpSettings{});
}

std::expected<HttpResponse, std::string> http_get(std::string_view url, std::string_view user_agent,
                                                  const HttpSettings& settings) {
  global_init();
  auto address = split_http_address(url);
  if (!address) return std::unexpected(address.error());
  for (int hop = 0;; ++hop) {
    if (!address->secure && !is_loopback_host(address->host)) return std::unexpected(std::string(invalid_address_phrase));
    auto transfer = start_transfer(*address, user_agent, settings);
    if (!transfer) return std::unexpected(transfer.error());
    HttpTransfer& t = **transfer;
    drive(t, [&t] { return t.headers_done; });
    if (!t.headers_done) {
      return std::unexpected(http_error_text(t.result == CURLE_OK ? CURLE_GOT_NOTHING : t.result));
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (is_redirect(status)) {
      std::optional<std::string> target = redirect_target(t);
      if (target && target->starts_with("https://")) {
        if (hop + 1 > max_redirects) return std::unexpected(http_error_text(CURLE_TOO_MANY_REDIRECTS));
        if (auto next = split_http_address(*target)) {
          address = std::move(*next);
          continue;
        }
      }
    }
    HttpResponse response;
    response.status = status >= 0 && status <= 65535 ? static_cast<std::uint16_t>(status) : 0;
    response.content_length = t.content_length;
    response.transfer = std::move(*transfer);
    return response;
  }
}

std::expected<std::string, std::string> http_read_data(HttpResponse& response, std::size_t max_bytes) {
  if (!response.transfer) return std::string();
  HttpTransfer& t = *response.transfer;
  if (t.pending.empty() && !t.finished) {
    if (t.paused) {
      t.paused = false;
      curl_easy_pause(t.easy, CURLPAUSE_CONT);
    }
    drive(t, [&t] { return !t.pending.empty(); });
  }
  if (t.pending.empty()) {
    if (t.result != CURLE_OK) return std::unexpected(http_error_text(t.result));
    return std::string();
  }
  std::size_t take = std::min(std::max<std::size_t>(max_bytes, 1), t.pending.size());
  std::string piece = t.pending.substr(0, take);
  t.pending.erase(0, take);
  return piece;
}

std::expected<std::string, std::string> http_read_body(HttpResponse& response) {
  std::string body;
  for (;;) {
    auto piece = http_read_data(response, body_chunk);
    if (!piece) return std::unexpected(piece.error());
    if (piece->empty()) return body;
    body += *piece;
    if (body.size() > max_body_bytes) return std::unexpected(std::string(too_large_phrase));
  }
}

}  // namespace fotarium::platform::http
