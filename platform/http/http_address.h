// The parts of an address that a plain GET needs: the scheme's security, the host, the
// port and the path with its query, taken apart by fixed rules before any connection.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace fotarium::platform::http {

struct HttpAddress {
  bool secure = true;  // "https://"
  std::string host;    // as written; a bracketed IPv6 literal keeps its brackets
  std::uint16_t port = 443;
  std::string path = "/";  // from the first '/' on, query included, passed on unchanged
  friend bool operator==(const HttpAddress&, const HttpAddress&) = default;
};

// Splits "https://host[:port][/path]" or "http://…" (scheme in lower case, exactly).
// The authority runs to the first '/'; a port is the digits after its last ':' when that
// ':' is not its first character and only digits follow; otherwise the whole authority
// is the host and the scheme's port (443 or 80) applies. Fails with "the address is
// invalid" for another scheme, a ':' followed by nothing, or a port above 65535.
std::expected<HttpAddress, std::string> split_http_address(std::string_view url);

// Whether the host is this computer's loopback: "localhost" (any case), an IPv4 literal
// in 127.0.0.0/8, or the bracketed IPv6 literal of ::1. Such hosts are never looked up
// in the name service, so the connection cannot leave the computer.
bool is_loopback_host(std::string_view host);

}  // namespace fotarium::platform::http
