// Servers on this computer's loopback for tests of the HTTP layer and its callers: a
// Python http.server whose paths answer in the ways a test needs, and `openssl s_server`
// with a certificate made for the test. Each runs as a child process that is killed
// when its object ends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/run_command.h"

namespace fotarium::platform::http::testing {

using namespace std::chrono_literals;

// Waits until a file holds a line (a port number the child wrote) and returns it.
inline std::string wait_for_line(const std::filesystem::path& file) {
  auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream in(file);
    std::string line;
    if (std::getline(in, line) && !line.empty() && in.good()) return line;
    std::this_thread::sleep_for(10ms);
  }
  throw std::runtime_error("no line in " + file.string());
}

// Paths of the Python server:
//   /bytes/N              200 with N bytes (byte i is i % 251) and Content-Length
//   /missing              404 with the body "nothing here"
//   /chunked              200, chunked, no Content-Length: "first,second,third"
//   /close-delimited      200 over HTTP/1.0 without Content-Length: "all of it", then close
//   /stall-headers        no answer for 60 s
//   /stall-body           headers for 100 bytes, 10 of them, then nothing for 60 s
//   /hang-up              the connection closed without an answer
//   / and /echo...        200 with the request line and headers as the body
//   /redirect?to=URL      302 to URL (percent-decoded) with the body "moved"
//   anything else         the file named by the whole path (query included), else by the
//                         path without its query, in the server's folder (200), or 404
// Every request line is appended to requests.log in the server's folder with its time.
inline constexpr const char* http_server_program = R"PY(
import http.server, os, sys, time, urllib.parse
folder = sys.argv[1]
log = open(os.path.join(folder, 'requests.log'), 'a', buffering=1)
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args):
        pass
    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        log.write('%.6f %s\n' % (time.time(), self.path))
        path = self.path
        if path.startswith('/bytes/'):
            n = int(path[len('/bytes/'):])
            self.answer(200, bytes(i % 251 for i in range(n)))
        elif path == '/missing':
            self.answer(404, b'nothing here')
        elif path == '/chunked':
            self.send_response(200)
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            for part in (b'first,', b'second,', b'third'):
                self.wfile.write(b'%x\r\n%s\r\n' % (len(part), part))
                self.wfile.flush()
                time.sleep(0.05)
            self.wfile.write(b'0\r\n\r\n')
        elif path == '/close-delimited':
            self.wfile.write(b'HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nall of it')
            self.close_connection = True
        elif path == '/stall-headers':
            time.sleep(60)
        elif path == '/stall-body':
            self.send_response(200)
            self.send_header('Content-Length', '100')
            self.end_headers()
            self.wfile.write(b'0123456789')
            self.wfile.flush()
            time.sleep(60)
        elif path == '/hang-up':
            self.close_connection = True
        elif path == '/' or path.startswith('/echo'):
            self.answer(200, (self.requestline + '\n' + str(self.headers)).encode())
        elif path.startswith('/redirect?to='):
            target = urllib.parse.unquote(path[len('/redirect?to='):])
            self.answer(302, b'moved', [('Location', target)])
        else:
            whole = os.path.join(folder, urllib.parse.unquote(path.lstrip('/')))
            plain = os.path.join(folder, urllib.parse.unquote(path.lstrip('/').split('?')[0]))
            for name in (whole, plain):
                if os.path.isfile(name):
                    self.answer(200, open(name, 'rb').read())
                    break
            else:
                self.answer(404, b'')
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
with open(os.path.join(folder, 'port.tmp'), 'w') as f:
    f.write('%d\n' % server.server_address[1])
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
server.serve_forever()
)PY";

// The Python server, serving from (and logging to) `folder`.
class HttpServer {
 public:
  explicit HttpServer(const std::filesystem::path& folder) : folder_(folder) {
    std::ofstream(folder / "server.py") << http_server_program;
    process_.emplace(std::vector<std::string>{"python3", (folder / "server.py").string(), folder.string()});
    port_ = wait_for_line(folder / "port");
  }
  std::string url(std::string_view path) const { return "http://127.0.0.1:" + port_ + std::string(path); }
  const std::string& port() const { return port_; }
  // The paths requested so far, each with the time it came in (seconds).
  std::vector<std::pair<double, std::string>> requests() const {
    std::vector<std::pair<double, std::string>> out;
    std::ifstream in(folder_ / "requests.log");
    double time = 0;
    std::string path;
    while (in >> time >> path) out.emplace_back(time, path);
    return out;
  }

 private:
  std::filesystem::path folder_;
  std::string port_;
  std::optional<core::ChildProcess> process_;
};

// A self-signed certificate and its key for the names given as subjectAltName entries
// ("DNS:localhost,IP:127.0.0.1").
inline void make_certificate(const std::filesystem::path& folder, const std::string& names) {
  std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=fotarium-test -addext " +
                        core::shell_quoted("subjectAltName=" + names) + " -keyout " +
                        core::shell_quoted(folder / "key.pem") + " -out " + core::shell_quoted(folder / "cert.pem") +
                        " 2>/dev/null";
  if (core::run_command(command).status != 0) throw std::runtime_error("openssl req failed");
}

// `openssl s_server -www` on a free loopback port with the folder's cert.pem and key.pem;
// it answers every GET with a status page.
class TlsServer {
 public:
  explicit TlsServer(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 20 && port_.empty(); ++attempt) {
      std::string port = std::to_string(free_port());
      process_.emplace(std::vector<std::string>{"openssl", "s_server", "-quiet", "-www", "-accept",
                                                "127.0.0.1:" + port, "-cert", (folder / "cert.pem").string(),
                                                "-key", (folder / "key.pem").string()});
      if (wait_for_listener(std::stoi(port))) port_ = port;
    }
    if (port_.empty()) throw std::runtime_error("openssl s_server did not start");
  }
  const std::string& port() const { return port_; }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  static int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
  }
  static bool wait_for_listener(int port) {
    auto until = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < until) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address = loopback(port);
      bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (connected) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::string port_;
  std::optional<core::ChildProcess> process_;
};

}  // namespace fotarium::platform::http::testing
