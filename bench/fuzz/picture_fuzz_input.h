// The fuzz input as a picture file: a file in memory that the codecs open by its path,
// as they open a user's picture.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path picture_file_of(const std::uint8_t* data, std::size_t size) {
  static int fd = ::memfd_create("picture-fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (::ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  return "/proc/self/fd/" + std::to_string(fd);
}
