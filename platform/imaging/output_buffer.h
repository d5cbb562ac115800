// Bytes that a C library's write callbacks hand over while encoding. The buffer grows
// with realloc, so a failure to grow is a return value the callback can pass on rather
// than an exception thrown through C code.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace fotarium::platform::imaging {

class OutputBuffer {
 public:
  OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() { std::free(data_); }

  // Writes `count` bytes at `position`, growing the buffer (zero-filled) as needed;
  // false when memory runs out.
  bool write_at(std::uint64_t position, const void* bytes, std::size_t count) {
    if (position > SIZE_MAX - count) return false;
    std::size_t end = static_cast<std::size_t>(position) + count;
    if (end > capacity_) {
      std::size_t grown = capacity_ < 65536 ? 65536 : capacity_;
      while (grown < end) grown = grown > SIZE_MAX / 2 ? end : grown * 2;
      void* moved = std::realloc(data_, grown);
      if (moved == nullptr) return false;
      data_ = static_cast<std::uint8_t*>(moved);
      capacity_ = grown;
    }
    if (position > size_) std::memset(data_ + size_, 0, static_cast<std::size_t>(position) - size_);
    std::memcpy(data_ + position, bytes, count);
    if (end > size_) size_ = end;
    return true;
  }

  bool append(const void* bytes, std::size_t count) { return write_at(size_, bytes, count); }

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // The bytes as a string; throws std::bad_alloc like any string.
  std::string to_string() const { return std::string(reinterpret_cast<const char*>(data_), size_); }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace fotarium::platform::imaging
