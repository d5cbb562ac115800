#include "core/video/uuid.h"

#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "core/persist/siphash.h"

namespace fotarium::core::video {

namespace {

std::uint64_t load_le64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void store_le64(unsigned char* bytes, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Two 64-bit halves from the secure source; should the source fail, the standard
// library's random device stands in, so that an identifier can always be made.
std::array<std::uint64_t, 2> secure_key() {
  std::array<unsigned char, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled < bytes.size()) {
    std::random_device device;
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  return {load_le64(bytes.data()), load_le64(bytes.data() + 8)};
}

std::atomic<std::uint64_t> draw_counter{0};

std::uint64_t draw() {
  thread_local std::array<std::uint64_t, 2> key = secure_key();
  std::array<unsigned char, 24> message{};
  store_le64(message.data(), draw_counter.fetch_add(1, std::memory_order_relaxed));
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // The time is a 128-bit number whose high half stays 0 for the next few centuries.
  store_le64(message.data() + 8, nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0);
  std::uint64_t digest =
      siphash13(std::string_view(reinterpret_cast<const char*>(message.data()), message.size()), key[0], key[1]);
  ++key[0];
  return digest;
}

}  // namespace

std::string new_uuid() {
  std::array<unsigned char, 16> bytes{};
  store_le64(bytes.data(), draw());
  store_le64(bytes.data() + 8, draw());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace fotarium::core::video
