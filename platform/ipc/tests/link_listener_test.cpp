// The running instance's link socket with real connections: links read whole, one per
// connection, a socket of the user's alone, one listener at a time, and a stale socket left
// by an instance that ended replaced.
#include "platform/ipc/link_listener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ipc/link_socket.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::ipc {
namespace {

using namespace std::chrono_literals;

struct Received {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> links;

  std::function<void(std::string)> sink() {
    return [this](std::string link) {
      std::lock_guard lock(mutex);
      links.push_back(std::move(link));
      arrived.notify_all();
    };
  }
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, 10s, [&] { return links.size() >= count; });
    return links;
  }
};

TEST(LinkListener, LinksOfLaterInstancesArriveWholeOnePerConnection) {
  core::TempFolder runtime;
  std::filesystem::path socket = runtime / "VelporasFotarium-callback-test";
  Received received;
  auto listener = LinkListener::start(socket, received.sink());
  ASSERT_TRUE(listener) << listener.error();
  struct stat info {};
  ASSERT_EQ(::stat(socket.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::string long_link = "velporas-fotarium://viewer?path=" + std::string(100'000, 'a');
  const std::vector<std::string> sent = {"velporas-fotarium://viewer?path=%2Fa%20b.jpg",
                                         std::string("velporas-fotarium://viewer?path=\xff\x00x", 35), long_link};
  for (const std::string& link : sent) EXPECT_TRUE(hand_over_link(socket, link));
  EXPECT_EQ(received.wait_for(sent.size()), sent);

  // Only one instance listens; the later one hands its links over instead.
  Received second;
  auto other = LinkListener::start(socket, second.sink());
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "Another instance listens for links.");

  listener->reset();
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket goes with its listener";
  EXPECT_FALSE(hand_over_link(socket, "velporas-fotarium://viewer", 1));
}

TEST(LinkListener, AStaleSocketOfAnInstanceThatEndedIsReplaced) {
  core::TempFolder runtime;
  std::filesystem::path socket = runtime / "s";
  {
    // A socket bound and closed without being removed, as a crashed instance leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  ASSERT_TRUE(std::filesystem::exists(socket));
  Received received;
  auto listener = LinkListener::start(socket, received.sink());
  ASSERT_TRUE(listener) << listener.error();
  EXPECT_TRUE(hand_over_link(socket, "velporas-fotarium://viewer?path=x"));
  EXPECT_EQ(received.wait_for(1), std::vector<std::string>{"velporas-fotarium://viewer?path=x"});

  auto too_long = LinkListener::start(runtime / std::string(120, 'n'), received.sink());
  EXPECT_FALSE(too_long);
}

}  // namespace
}  // namespace fotarium::platform::ipc
