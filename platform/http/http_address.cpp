#include "platform/http/http_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "core/text/unicode.h"
#include "platform/http/http_errors.h"

namespace fotarium::platform::http {

namespace {

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::expected<HttpAddress, std::string> split_http_address(std::string_view url) {
  constexpr std::string_view https = "https://";
  constexpr std::string_view plain = "http://";
  HttpAddress address;
  std::string_view rest;
  if (url.starts_with(https)) {
    address.secure = true;
    address.port = 443;
    rest = url.substr(https.size());
  } else if (url.starts_with(plain)) {
    address.secure = false;
    address.port = 80;
    rest = url.substr(plain.size());
  } else {
    return std::unexpected(std::string(invalid_address_phrase));
  }

  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  address.path = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));

  std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && colon != 0 && all_digits(authority.substr(colon + 1))) {
    std::string_view digits = authority.substr(colon + 1);
    // Leading zeros do not make a port larger; anything longer than that is.
    std::size_t first = digits.find_first_not_of('0');
    std::string_view significant = first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
    if (digits.empty() || significant.size() > 5) return std::unexpected(std::string(invalid_address_phrase));
    unsigned long port = std::stoul(std::string(significant));
    if (port > 65535) return std::unexpected(std::string(invalid_address_phrase));
    address.port = static_cast<std::uint16_t>(port);
    address.host = std::string(authority.substr(0, colon));
  } else {
    address.host = std::string(authority);
  }
  return address;
}

bool is_loopback_host(std::string_view host) {
  if (core::equals_ignoring_ascii_case(host, "localhost")) return true;
  std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    std::string inner(host.substr(1, host.size() - 2));
    in6_addr v6{};
    return ::inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
  }
  return false;
}

}  // namespace fotarium::platform::http
