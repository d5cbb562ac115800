// Program links handed from a second instance of the program to the one already running,
// over a Unix socket in the user's runtime folder ($XDG_RUNTIME_DIR, private to the user).
// The sending side checks, before it writes a byte, that the process listening on the
// socket belongs to the same user (SO_PEERCRED); a socket of another user is refused.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::platform::ipc {

// "VelporasFotarium-callback-" and the user's name with every character that is not an
// ASCII letter or digit left out.
std::string link_socket_name();
// The socket in $XDG_RUNTIME_DIR; none when the variable is not set to an absolute path.
std::optional<std::filesystem::path> link_socket_path();

enum class HandOver : unsigned char {
  delivered,  // every byte was written to a listener of this user
  busy,       // the listener's queue is full: try again shortly
  failed,     // no listener, a listener of another user, or the write failed
};

// One try: connects, checks the listener's user, writes the bytes unchanged (no
// terminator) and closes.
HandOver try_hand_over(const std::filesystem::path& socket, std::string_view bytes);

// Up to `tries` tries, `pause` apart, going on only while the listener is busy. Whether
// the link was delivered.
bool hand_over_link(const std::filesystem::path& socket, std::string_view bytes, int tries = 20,
                    std::chrono::milliseconds pause = std::chrono::milliseconds(150));

}  // namespace fotarium::platform::ipc
