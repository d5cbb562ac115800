#include "platform/ipc/link_socket.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/ipc/tests/python_listener.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::ipc {
namespace {

using namespace std::chrono_literals;
using testing::hex;
using testing::Listener;

TEST(LinkSocket, TheSocketLivesInTheRuntimeFolderUnderTheUsersName) {
  core::ScopedEnv env("XDG_RUNTIME_DIR", "/run/user/1000");
  auto path = link_socket_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->parent_path(), "/run/user/1000");
  std::string name = path->filename().string();
  ASSERT_TRUE(name.starts_with("VelporasFotarium-callback-"));
  for (char c : name.substr(26)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
  env.set("XDG_RUNTIME_DIR", "relative/dir");
  EXPECT_FALSE(link_socket_path());
  env.unset("XDG_RUNTIME_DIR");
  EXPECT_FALSE(link_socket_path());
}

TEST(LinkSocket, TheLinkArrivesByteForByteWithTheSendersUid) {
  core::TempFolder folder;
  std::filesystem::path socket = folder / "link.sock";
  Listener listener(socket, "plain");
  std::string link = "VELPORAS-FOTARIUM://viewer?path=%2Fhome%2Fann%2Fa%20b.jpg&path=%C3%A9t%C3%A9";
  EXPECT_TRUE(hand_over_link(socket, link));
  EXPECT_EQ(listener.output(), hex(link) + " " + std::to_string(::getuid()) + "\n");
}

TEST(LinkSocket, ABusyListenerIsTriedAgainUntilItTakesTheLink) {
  core::TempFolder folder;
  std::filesystem::path socket = folder / "link.sock";
  Listener listener(socket, "busy");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(try_hand_over(socket, "x"), HandOver::busy);
  EXPECT_TRUE(hand_over_link(socket, "velporas-fotarium://auth?code=1"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "it waited for the listener";
  EXPECT_EQ(listener.output().substr(0, hex("velporas-fotarium://auth?code=1").size()),
            hex("velporas-fotarium://auth?code=1"));
}

TEST(LinkSocket, AListenerOfAnotherUserGetsNothing) {
  if (::getuid() != 0) GTEST_SKIP() << "standing in for another user needs root";
  core::TempFolder folder;
  std::filesystem::path socket = folder / "link.sock";
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  Listener listener(socket, "other-user");
  EXPECT_EQ(try_hand_over(socket, "velporas-fotarium://auth?code=secret"), HandOver::failed);
  EXPECT_EQ(listener.output(), "nothing\n");
}

TEST(LinkSocket, NoListenerFailsAtOnceWithoutWaiting) {
  core::TempFolder folder;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(hand_over_link(folder / "none.sock", "velporas-fotarium://viewer"));
  std::ofstream(folder / "plain") << "not a socket";
  EXPECT_FALSE(hand_over_link(folder / "plain", "velporas-fotarium://viewer"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

}  // namespace
}  // namespace fotarium::platform::ipc
