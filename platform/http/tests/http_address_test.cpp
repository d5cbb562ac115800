#include "platform/http/http_address.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/http/http_errors.h"

namespace fotarium::platform::http {
namespace {

TEST(HttpAddress, SplitsSchemeHostPortAndPath) {
  struct Case {
    const char* url;
    HttpAddress expected;
  };
  const Case cases[] = {
      {"https://example.org", {true, "example.org", 443, "/"}},
      {"https://example.org/reverse?format=jsonv2&lat=1.5", {true, "example.org", 443, "/reverse?format=jsonv2&lat=1.5"}},
      {"http://127.0.0.1:8080/a b", {false, "127.0.0.1", 8080, "/a b"}},
      {"https://host:0443/x", {true, "host", 443, "/x"}},
      {"https://host:65535", {true, "host", 65535, "/"}},
      // A ':' followed by anything but digits, or standing first, is part of the host.
      {"https://host:abc/", {true, "host:abc", 443, "/"}},
      {"https://:8080/", {true, ":8080", 443, "/"}},
      {"https://[::1]/", {true, "[::1]", 443, "/"}},
      {"https://[::1]:8443/p", {true, "[::1]", 8443, "/p"}},
      {"http://localhost", {false, "localhost", 80, "/"}},
  };
  for (const Case& c : cases) {
    auto address = split_http_address(c.url);
    ASSERT_TRUE(address.has_value()) << c.url;
    EXPECT_EQ(*address, c.expected) << c.url;
  }
}

TEST(HttpAddress, RefusesOtherSchemesAndBadPorts) {
  for (const char* url : {"HTTPS://example.org/", "Http://example.org/", "ftp://example.org/", "example.org",
                          "https:/example.org", "https://host:/", "https://host:65536/",
                          "https://host:99999999999999999999/", ""}) {
    auto address = split_http_address(url);
    ASSERT_FALSE(address.has_value()) << url;
    EXPECT_EQ(address.error(), "the address is invalid") << url;
  }
}

TEST(HttpAddress, LoopbackHosts) {
  for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "[::1]", "[0:0:0:0:0:0:0:1]"}) {
    EXPECT_TRUE(is_loopback_host(host)) << host;
  }
  for (const char* host : {"10.0.0.1", "128.0.0.1", "::1", "[::2]", "localhost.example.org", "127.0.0.1.nip.io",
                           "0x7f000001", "", "user@127.0.0.1"}) {
    EXPECT_FALSE(is_loopback_host(host)) << host;
  }
}

TEST(HttpErrors, HeaderNumbers) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"42", 42},
      {" \t1048576 ", 1048576},
      {"+7", 7},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      // Longer than the 31 units a header value may have.
      {"0000000000000000000000000000001", 1},
      {"00000000000000000000000000000001", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(http_header_number(c.text), c.expected) << '"' << c.text << '"';
}

TEST(HttpErrors, PhrasesForTransferResults) {
  struct Case {
    CURLcode code;
    const char* phrase;
  };
  const Case cases[] = {
      {CURLE_OPERATION_TIMEDOUT, "the connection timed out"},
      {CURLE_URL_MALFORMAT, "the address is invalid"},
      {CURLE_UNSUPPORTED_PROTOCOL, "the address is invalid"},
      {CURLE_COULDNT_RESOLVE_HOST, "the server's name can't be found"},
      {CURLE_COULDNT_CONNECT, "the connection failed"},
      {CURLE_RECV_ERROR, "the connection failed"},
      {CURLE_GOT_NOTHING, "the connection failed"},
      {CURLE_PEER_FAILED_VERIFICATION, "the secure connection failed"},
      {CURLE_SSL_CONNECT_ERROR, "the secure connection failed"},
      {CURLE_TOO_MANY_REDIRECTS, "network error 47"},
  };
  for (const Case& c : cases) EXPECT_EQ(http_error_text(c.code), c.phrase) << c.code;
}

}  // namespace
}  // namespace fotarium::platform::http
