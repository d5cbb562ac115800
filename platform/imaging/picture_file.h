// A picture file opened for reading. Codecs read what they need of it: the headers when
// a picture is opened, the rest when it is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

// A whole file, or a part of one, in memory.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
  std::span<const std::uint8_t> span() const { return {data.get(), size}; }
};

// Codecs that decode from memory read the whole file; a file larger than this is not
// read (no picture within the pixel budget needs that many bytes).
inline constexpr std::uint64_t max_whole_file_bytes = std::uint64_t{1} << 30;

class PictureFile {
 public:
  // Opens a regular file for reading. A folder gives EISDIR; a pipe, socket or device
  // (which could block or never end) gives ENODEV; other failures their errno.
  static std::expected<std::shared_ptr<PictureFile>, FailureCode> open(const std::filesystem::path& path);

  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile();

  const std::filesystem::path& path() const { return path_; }
  // The size when the file was opened.
  std::uint64_t size() const { return size_; }

  // Reads up to `count` bytes at `offset` into `into`; fewer only at the end of the
  // file. Interrupted reads are retried.
  std::expected<std::size_t, FailureCode> read_at(std::uint64_t offset, void* into, std::size_t count) const;

  // Exactly `count` bytes at `offset`; a file that ends before gives ENODATA.
  std::expected<FileBytes, FailureCode> read_exactly(std::uint64_t offset, std::size_t count) const;

  // The whole file; one above max_whole_file_bytes gives EFBIG.
  std::expected<FileBytes, FailureCode> read_all() const;

 private:
  PictureFile(int fd, std::filesystem::path path, std::uint64_t size)
      : fd_(fd), path_(std::move(path)), size_(size) {}

  int fd_;
  std::filesystem::path path_;
  std::uint64_t size_;
};

}  // namespace fotarium::platform::imaging
