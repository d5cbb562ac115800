// The program's plain HTTP client for small public answers: one blocking GET with fixed
// time-outs, a request that bypasses every cache, a body capped at 1 MiB, and failures
// as short phrases (http_errors.h). It knows nothing of JSON, sign-in or retries: the
// caller gives its user agent, judges the status and reads the body.
//
// Only "https://" goes out, with the certificate and the host name always checked;
// "http://" is taken only for this computer's loopback (local test peers). A redirect is
// followed only to an "https://" address; any other redirect comes back as the answer.
// Nothing is kept between calls: no connection, cookie or credential survives one.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::platform::http {

// The transfer an answer is read from; owned by its HttpResponse, which closes it.
struct HttpTransfer;
struct HttpTransferClose {
  void operator()(HttpTransfer* transfer) const;
};

struct HttpResponse {
  std::uint16_t status = 0;                   // 0 when the status cannot be read
  std::optional<std::uint64_t> content_length;  // absent when missing or not a number
  std::unique_ptr<HttpTransfer, HttpTransferClose> transfer;
};

// The largest body http_read_body returns: 1 MiB (exactly that much is allowed).
inline constexpr std::size_t max_body_bytes = 1'048'576;

// Limits and trust of one request. The program always uses the defaults; tests shorten
// the time-outs and name the certificate of their own local server.
struct HttpSettings {
  long resolve_ms = 30'000;
  long connect_ms = 30'000;
  // A transfer that moves no byte for this long has timed out (sending and receiving).
  long receive_seconds = 60;
  // Trusted certificates instead of the system's; the check itself is never turned off.
  std::optional<std::filesystem::path> trusted_certificates;
};

// Sends the GET and returns once the answer's headers are in (its body not yet read),
// or the failure's phrase. A status such as 404 or 500 is an answer, not a failure.
std::expected<HttpResponse, std::string> http_get(std::string_view url, std::string_view user_agent);
std::expected<HttpResponse, std::string> http_get(std::string_view url, std::string_view user_agent,
                                                  const HttpSettings& settings);

// The next piece of the body, at most `max_bytes` (at least 1); an empty text at its end.
// Waits for the server as the response's time-out allows. For callers that stream a
// large body themselves.
std::expected<std::string, std::string> http_read_data(HttpResponse& response, std::size_t max_bytes);

// The whole body, read in 64 KiB pieces; fails with "the answer is too large" as soon as
// it grows beyond max_body_bytes. Called at most once per response.
std::expected<std::string, std::string> http_read_body(HttpResponse& response);

}  // namespace fotarium::platform::http
