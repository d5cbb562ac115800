// A stand-in for the running instance on the link socket, written in Python: it takes
// connections and prints, in hex, the bytes of the first that sent some, and the sender's
// uid. Modes: "plain"; "busy" (its queue full for 0.6 s); "other-user" (it listens as
// uid 65534 and prints "nothing" when a connection sends nothing).
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "testing/run_command.h"

namespace fotarium::platform::ipc::testing {

using namespace std::chrono_literals;

inline constexpr const char* listener_program = R"(
import os, socket, struct, sys, time
path, mode = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
os.chmod(path, 0o777)
if mode == 'other-user':
    os.setuid(65534)
server.listen(0)
if mode == 'busy':
    filler = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    filler.connect(path)
open(path + '.ready', 'w').close()
if mode == 'busy':
    time.sleep(0.6)
    filler.close()
server.settimeout(5)
deadline = time.time() + 5
while time.time() < deadline:
    try:
        conn, _ = server.accept()
    except socket.timeout:
        break
    pid, uid, gid = struct.unpack('3i', conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
    conn.settimeout(5)
    data = b''
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            break
        data += chunk
    if data:
        print(data.hex(), uid)
        break
    if mode == 'other-user':
        print('nothing')
        break
)";

// Listens until the socket is ready; `output` waits for it to end.
class Listener {
 public:
  Listener(const std::filesystem::path& socket, const std::string& mode) : socket_(socket) {
    std::ofstream(socket.parent_path() / "listener.py") << listener_program;
    thread_ = std::jthread([this, mode] {
      output_ = core::run_command("python3 " + core::shell_quoted(socket_.parent_path() / "listener.py") + " " +
                                  core::shell_quoted(socket_) + " " + mode + " 2>&1")
                    .output;
    });
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(socket_.string() + ".ready") && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(10ms);
    }
  }
  std::string output() {
    thread_.join();
    return output_;
  }

 private:
  std::filesystem::path socket_;
  std::string output_;
  std::jthread thread_;
};

inline std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", c);
    out += digits;
  }
  return out;
}

}  // namespace fotarium::platform::ipc::testing
