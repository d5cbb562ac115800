// Samples: one compressed or decoded unit of a stream (a picture, a run of sound frames,
// a packet) with its presentation time and duration in 100-nanosecond units, carried in
// one or more memory buffers.
//
// A buffer may offer a two-dimensional view (a picture of rows at a pitch). NV12 pictures
// are laid out as `height` rows of luma followed by `height` / 2 rows of interleaved
// chroma (U then V), all at the same pitch; a negative pitch means the rows are stored
// bottom-up (the top row is the last one in memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "platform/av/failures.h"

namespace fotarium::platform::av {

// One block of memory: `max_length` bytes of which the first `current_length` hold data.
// Locking hands out the bytes; every lock is paired with its unlock.
class MediaBuffer {
 public:
  struct Lock {
    std::uint8_t* data = nullptr;
    std::size_t max_length = 0;
    std::size_t current_length = 0;
  };
  struct Lock2d {
    std::uint8_t* scanline0 = nullptr;  // the top row of the picture
    std::int32_t pitch = 0;             // bytes from one row to the next below it
  };

  // A zero-filled plain buffer.
  explicit MediaBuffer(std::size_t max_length);
  // A zero-filled buffer with a 2-D view of `rows` rows at `pitch` (|pitch| × rows bytes).
  MediaBuffer(std::size_t rows, std::int32_t pitch);
  // A plain buffer holding `bytes` (current length = their count).
  explicit MediaBuffer(std::vector<std::uint8_t> bytes);

  std::size_t max_length() const { return bytes_.size(); }
  std::size_t current_length() const { return current_length_; }
  // Fails with kInvalidArgument when longer than the buffer.
  std::expected<void, FailureCode> set_current_length(std::size_t length);

  std::expected<Lock, FailureCode> lock();
  // Fails with kInvalidRequest when the buffer is not locked.
  std::expected<void, FailureCode> unlock();

  bool has_2d_view() const { return pitch_.has_value(); }
  // Fails with kInvalidRequest without a 2-D view.
  std::expected<Lock2d, FailureCode> lock_2d();
  std::expected<void, FailureCode> unlock_2d();

  // The bytes, for the layer's own filling; callers use lock().
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t current_length_ = 0;
  std::optional<std::int32_t> pitch_;
  int locks_ = 0;
};

// A plain buffer of `max_length` zero bytes, current length 0 (as the writer fills it).
std::shared_ptr<MediaBuffer> create_memory_buffer(std::size_t max_length);
// An NV12 picture buffer of even width × height with a 2-D view at pitch `width`; its
// current length is the whole picture (width × height × 3 / 2 bytes).
std::shared_ptr<MediaBuffer> create_nv12_buffer(std::uint32_t width, std::uint32_t height);

struct Sample {
  std::int64_t time = 0;      // presentation time, 100-ns units from the start of the file
  std::int64_t duration = 0;  // 100-ns units; 0 when unknown
  bool key_frame = false;     // decodable on its own (a clean point)
  std::vector<std::shared_ptr<MediaBuffer>> buffers;

  void add_buffer(std::shared_ptr<MediaBuffer> buffer) { buffers.push_back(std::move(buffer)); }
  // The sample's data in one buffer: the only buffer itself, or a new buffer with all
  // of them one after the other. A sample without buffers fails with kInvalidRequest.
  std::expected<std::shared_ptr<MediaBuffer>, FailureCode> contiguous_buffer() const;
  std::size_t total_length() const;
};

}  // namespace fotarium::platform::av
