#include "platform/http/http_errors.h"

#include <curl/curl.h>

#include <charconv>

#include "core/text/unicode.h"

namespace fotarium::platform::http {

std::string http_error_text(int curl_code) {
  switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_OPERATION_TIMEDOUT:
      return "the connection timed out";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return std::string(invalid_address_phrase);
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the server's name can't be found";
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return "the connection failed";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CLIENTCERT:
      return "the secure connection failed";
    default:
      return "network error " + std::to_string(curl_code);
  }
}

std::optional<std::uint64_t> http_header_number(std::string_view value) {
  // The value is read as it would be from a fixed buffer of 32 units that keeps one for
  // its end: anything that does not fit counts as unreadable, not as a cut number.
  if (value.size() > 31) return std::nullopt;
  std::string_view text = core::trim_ascii_white_space(value);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace fotarium::platform::http
