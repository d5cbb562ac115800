#include "platform/http/http.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/http/tests/local_peers.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::http {
namespace {

using namespace std::chrono_literals;
using testing::HttpServer;
using testing::TlsServer;

constexpr const char* agent = "FotariumTest/1.0";

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

// Short limits, so that a stalled peer fails the test in seconds, not minutes.
HttpSettings quick() {
  HttpSettings settings;
  settings.resolve_ms = 5000;
  settings.connect_ms = 5000;
  settings.receive_seconds = 1;
  return settings;
}

class HttpAgainstPython : public ::testing::Test {
 protected:
  core::TempFolder folder;
  HttpServer server{folder.path()};
};

TEST_F(HttpAgainstPython, AnswersAndTheirBodies) {
  struct Case {
    const char* path;
    std::uint16_t status;
    std::optional<std::uint64_t> length;
    std::string body;
  };
  const Case cases[] = {
      {"/missing", 404, 12, "nothing here"},
      {"/chunked", 200, std::nullopt, "first,second,third"},
      {"/close-delimited", 200, std::nullopt, "all of it"},
      {"/bytes/0", 200, 0, ""},
      {"/bytes/1048576", 200, 1048576, pattern(1048576)},
  };
  for (const Case& c : cases) {
    auto response = http_get(server.url(c.path), agent);
    ASSERT_TRUE(response.has_value()) << c.path << ": " << response.error();
    EXPECT_EQ(response->status, c.status) << c.path;
    EXPECT_EQ(response->content_length, c.length) << c.path;
    auto body = http_read_body(*response);
    ASSERT_TRUE(body.has_value()) << c.path << ": " << body.error();
    EXPECT_TRUE(*body == c.body) << c.path << " gave " << body->size() << " bytes";
  }
}

TEST_F(HttpAgainstPython, BodyOneByteOverTheCapIsRefused) {
  auto response = http_get(server.url("/bytes/1048577"), agent);
  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->content_length, 1048577u);
  auto body = http_read_body(*response);
  ASSERT_FALSE(body.has_value());
  EXPECT_EQ(body.error(), "the answer is too large");
}

TEST_F(HttpAgainstPython, SendsThePathUnchangedWithNoCacheAndTheAgent) {
  struct Case {
    std::string url;
    const char* request_line;
  };
  const Case cases[] = {
      {server.url("/echo/a%20b?lat=48.85800&lon=2.29400&x=%C3%A9"), "GET /echo/a%20b?lat=48.85800&lon=2.29400&x=%C3%A9 HTTP/1.1"},
      {"http://127.0.0.1:" + server.port(), "GET / HTTP/1.1"},
      {"http://localhost:" + server.port() + "/echo?", "GET /echo? HTTP/1.1"},
  };
  for (const Case& c : cases) {
    auto response = http_get(c.url, agent);
    ASSERT_TRUE(response.has_value()) << c.url << ": " << response.error();
    auto body = http_read_body(*response);
    ASSERT_TRUE(body.has_value()) << body.error();
    EXPECT_TRUE(body->starts_with(std::string(c.request_line) + "\n")) << *body;
    EXPECT_NE(body->find("Cache-Control: no-cache\n"), std::string::npos) << *body;
    EXPECT_NE(body->find("User-Agent: FotariumTest/1.0\n"), std::string::npos) << *body;
  }
}

TEST_F(HttpAgainstPython, StalledServerTimesOut) {
  auto start = std::chrono::steady_clock::now();
  auto before_headers = http_get(server.url("/stall-headers"), agent, quick());
  ASSERT_FALSE(before_headers.has_value());
  EXPECT_EQ(before_headers.error(), "the connection timed out");

  auto response = http_get(server.url("/stall-body"), agent, quick());
  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->content_length, 100u);
  auto body = http_read_body(*response);
  ASSERT_FALSE(body.has_value());
  EXPECT_EQ(body.error(), "the connection timed out");
  // Well under the 60 s that the program itself waits.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST_F(HttpAgainstPython, ConnectionFailures) {
  auto hung_up = http_get(server.url("/hang-up"), agent, quick());
  ASSERT_FALSE(hung_up.has_value());
  EXPECT_EQ(hung_up.error(), "the connection failed");

  // A port that nothing listens on: the server's own, once it is gone.
  std::string url;
  {
    core::TempFolder other;
    HttpServer gone(other.path());
    url = gone.url("/bytes/1");
  }
  auto refused = http_get(url, agent, quick());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "the connection failed");
}

TEST_F(HttpAgainstPython, RedirectToPlainHttpIsNotFollowed) {
  // An absolute address and one relative to the redirecting server: both plain http.
  for (std::string target : {server.url("/bytes/3"), std::string("/bytes/3")}) {
    auto response = http_get(server.url("/redirect?to=" + target), agent);
    ASSERT_TRUE(response.has_value()) << response.error();
    EXPECT_EQ(response->status, 302);
    auto body = http_read_body(*response);
    ASSERT_TRUE(body.has_value()) << body.error();
    EXPECT_EQ(*body, "moved");
  }
  for (const auto& [time, path] : server.requests()) EXPECT_NE(path, "/bytes/3");
}

TEST(HttpAddressRules, PlainHttpOnlyToLoopbackAndNothingSentForBadAddresses) {
  for (const char* url : {"http://example.org/", "http://10.0.0.1:8080/", "http://[::2]/", "HTTPS://example.org/",
                          "https://user:secret@example.org/", "https:///path", "https://exa mple.org/",
                          "http://127.0.0.1:1/a b", "http://127.0.0.1:1/a\r\nX-Injected: 1"}) {
    auto response = http_get(url, agent, quick());
    ASSERT_FALSE(response.has_value()) << url;
    EXPECT_EQ(response.error(), "the address is invalid") << url;
  }
}

TEST(HttpNames, UnknownHostName) {
  auto response = http_get("https://name-that-does-not-exist.invalid/", agent, quick());
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error(), "the server's name can't be found");
}

class HttpAgainstOpenSsl : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::make_certificate(folder.path(), "DNS:localhost,IP:127.0.0.1");
    server.emplace(folder.path());
  }
  // A handshake with s_server can take many seconds on a busy machine (or under a
  // sanitizer), longer than quick()'s time to connect and its one second without a byte;
  // the connection time counts the handshake.
  static HttpSettings patient() {
    HttpSettings settings = quick();
    settings.connect_ms = 30000;
    settings.receive_seconds = 30;
    return settings;
  }
  HttpSettings trusting(const std::filesystem::path& certificate) {
    HttpSettings settings = patient();
    settings.trusted_certificates = certificate;
    return settings;
  }
  core::TempFolder folder;
  std::optional<TlsServer> server;
};

TEST_F(HttpAgainstOpenSsl, SelfSignedCertificateIsRefused) {
  auto response = http_get("https://127.0.0.1:" + server->port() + "/", agent, patient());
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error(), "the secure connection failed");
}

TEST_F(HttpAgainstOpenSsl, TrustedCertificateIsAcceptedOnlyForItsNames) {
  auto response = http_get("https://localhost:" + server->port() + "/", agent, trusting(folder / "cert.pem"));
  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->status, 200);

  core::TempFolder other;
  testing::make_certificate(other.path(), "DNS:other.example");
  TlsServer wrong_name(other.path());
  auto refused = http_get("https://localhost:" + wrong_name.port() + "/", agent, trusting(other / "cert.pem"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "the secure connection failed");
}

TEST_F(HttpAgainstOpenSsl, RedirectToHttpsIsFollowed) {
  core::TempFolder plain_folder;
  HttpServer plain(plain_folder.path());
  std::string target = "https://localhost:" + server->port() + "/";
  auto response = http_get(plain.url("/redirect?to=" + target), agent, trusting(folder / "cert.pem"));
  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->status, 200);
  auto body = http_read_body(*response);
  ASSERT_TRUE(body.has_value()) << body.error();
  EXPECT_NE(body->find("s_server"), std::string::npos) << *body;
}

}  // namespace
}  // namespace fotarium::platform::http
