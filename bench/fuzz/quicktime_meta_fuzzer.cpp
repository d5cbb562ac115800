// libFuzzer target for the QuickTime metadata readers: any bytes, read as a buffer and as
// a file, must neither crash a reader, nor make it read outside the buffer or allocate
// beyond libFuzzer's limits, and what the readers give must have the shape they promise.
// The index edits that work on a buffer alone run over the same bytes, and the edits of
// a file that write in place (removing metadata and extra tracks, appending user-data
// texts, adding a location at the end) run over it last: a file they report success on
// must still read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "media/mp4.h"
#include "media/quicktime.h"
#include "media/quicktime_camera.h"
#include "media/quicktime_edit.h"

namespace {

namespace media = fotarium::media;

// A file in memory that the readers open by path, as they open a user's video.
int memory_file() {
  static int fd = ::memfd_create("quicktime-meta-fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

void check(bool holds) {
  if (!holds) std::abort();
}

// Whether the buffer is exactly one `moov` box.
bool is_one_moov(std::span<const std::uint8_t> bytes) {
  std::vector<media::BoxSpan> top = media::child_boxes(bytes, 0, bytes.size());
  return top.size() == 1 && top[0].type == media::FourCC("moov") && top[0].end == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  for (const media::BoxSpan& box : media::child_boxes(bytes, 0, size)) {
    check(box.start + 8 <= box.body && box.body <= box.end && box.end <= size);
  }
  if (auto matrix = media::find_video_matrix(bytes)) check(*matrix + 36 <= size);
  media::find_metadata_value(bytes, media::creation_date_key);
  media::find_metadata_value(bytes, media::location_key);
  media::parse_iso6709(std::string_view(reinterpret_cast<const char*>(data), size));

  // Adding a location keeps a lone index a lone index, of the new size.
  media::Bytes grown = media::moov_with_location(bytes, "+48.8584+002.2945/");
  if (is_one_moov(bytes)) check(is_one_moov(grown));
  // Shifts over the bytes as a whole file: data moving to the end from its middle, and
  // data moving within the file.
  media::Bytes shifted(bytes.begin(), bytes.end());
  media::shift_chunk_offsets(shifted, 0, shifted.size(), 4096, {size / 2});
  check(shifted.size() == size);
  media::shift_chunk_offsets(shifted, 0, shifted.size(), -4096, {size / 4, size / 2});
  check(shifted.size() == size);

  int fd = memory_file();
  if (::ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  if (auto rotation = media::read_video_rotation(path)) {
    check(*rotation == 0 || *rotation == 90 || *rotation == 180 || *rotation == 270);
  }
  // A date and time, with a year of more than 4 digits past 9999.
  if (auto created = media::read_creation_date(path)) check(created->size() >= 19 && (*created)[created->size() - 9] == 'T');
  media::read_capture_date_text(path);
  if (auto location = media::read_location_text(path)) {
    if (auto position = media::parse_iso6709(*location)) {
      check(position->latitude >= -90 && position->latitude <= 90);
      check(position->longitude >= -180 && position->longitude <= 180);
    }
  }
  media::read_quicktime_camera(path);

  if (media::blank_metadata_boxes(path)) check(media::read_moov(path).has_value());
  const media::UdtaTextItem items[] = {{"\xA9" "cmt", "fuzz"}};
  if (media::write_udta_texts(path, items)) {
    auto index = media::mp4_read_index(path);
    check(index.has_value() && media::read_moov(path).has_value());
    // The user data it wrote is the last of the new index's children.
    check(index->moov.children && !index->moov.children->empty());
    const media::Mp4Box& written = index->moov.children->back();
    check(written.type == media::FourCC("udta") && media::udta_text(&written, "\xA9" "cmt") == "fuzz");
  }
  if (media::write_location_at_end(path, "+48.8584+002.2945/")) check(media::read_moov(path).has_value());
  return 0;
}
