// libFuzzer target for the MP4 index reader: any bytes, read as a file, must neither
// crash the reader nor make it allocate beyond libFuzzer's limits; all tracks together,
// movie fragments included, hold no more samples than the file has bytes and every
// sample lies in the file; and every box it parses must encode to bytes that parse back
// to the same box.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/mp4.h"

namespace {

using fotarium::media::Mp4Box;

// A file in memory that the reader opens by path, as it opens a user's video.
int memory_file() {
  static int fd = ::memfd_create("mp4-index-fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

void expect_round_trip(const Mp4Box& box) {
  fotarium::media::Bytes bytes = fotarium::media::box_to_bytes(box);
  if (bytes.size() != fotarium::media::box_encoded_size(box)) std::abort();
  std::vector<Mp4Box> again = fotarium::media::parse_boxes(bytes);
  if (again.size() != 1 || again[0] != box) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int fd = memory_file();
  if (::ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  std::string path = "/proc/self/fd/" + std::to_string(fd);

  if (auto index = fotarium::media::mp4_read_index(path)) {
    expect_round_trip(index->moov);
    std::size_t samples = 0;
    for (const fotarium::media::Mp4Track& track : index->tracks) {
      samples += track.samples.size();
      for (const fotarium::media::Mp4Sample& sample : track.samples) {
        if (sample.offset > size || sample.size > size - sample.offset) std::abort();
      }
      fotarium::media::track_sync_times(track);
      fotarium::media::track_sample_range(track, 0.5, 2.0);
      fotarium::media::track_keyframe_range(track, 0.5, 2.0);
    }
    if (samples > size) std::abort();
  }
  for (const Mp4Box& box : fotarium::media::parse_boxes({data, size})) expect_round_trip(box);
  return 0;
}
