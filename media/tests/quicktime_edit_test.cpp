#include "media/quicktime_edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/persist/file_io.h"
#include "media/quicktime.h"
#include "media/tests/mp4_fixtures.h"
#include "media/tests/quicktime_fixtures.h"
#include "media/text_tracks.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

constexpr std::string_view paris = "+48.8584+002.2945/";

std::vector<std::uint32_t> matrix_of(const std::filesystem::path& path) {
  std::optional<LoadedIndex> index = read_moov(path);
  if (!index) return {};
  std::optional<std::size_t> matrix = find_video_matrix(index->bytes);
  if (!matrix) return {};
  std::vector<std::uint32_t> values;
  for (std::size_t i = 0; i < 9; ++i) values.push_back(load_u32(index->bytes, *matrix + 4 * i));
  return values;
}

// Every sample's file position, track after track.
std::vector<std::uint64_t> sample_offsets(const std::filesystem::path& path) {
  auto index = mp4_read_index(path);
  if (!index) {
    ADD_FAILURE() << index.error();
    return {};
  }
  std::vector<std::uint64_t> offsets;
  for (const Mp4Track& track : index->tracks) {
    for (const Mp4Sample& sample : track.samples) offsets.push_back(sample.offset);
  }
  return offsets;
}

// The names in a folder, to see that no temporary copy was left behind.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Rewrites a last-in-file index in place with its `udta` moved first, which no encoder
// does but other writers may.
void move_udta_first(const std::filesystem::path& path) {
  Bytes bytes = read_bytes(path);
  std::vector<BoxSpan> top = child_boxes(bytes, 0, bytes.size());
  ASSERT_EQ(top.back().type, FourCC("moov"));
  std::vector<Mp4Box> parsed = parse_boxes(std::span(bytes).subspan(top.back().start));
  ASSERT_EQ(parsed.size(), 1u);
  Mp4Box& moov = parsed.front();
  auto udta = std::find_if(moov.children->begin(), moov.children->end(),
                           [](const Mp4Box& box) { return box.type == FourCC("udta"); });
  ASSERT_NE(udta, moov.children->end());
  std::rotate(moov.children->begin(), udta, udta + 1);
  Bytes rebuilt = box_to_bytes(moov);
  ASSERT_EQ(rebuilt.size(), top.back().end - top.back().start);
  std::copy(rebuilt.begin(), rebuilt.end(), bytes.begin() + static_cast<std::ptrdiff_t>(top.back().start));
  write_bytes(path, bytes);
}

TEST(WriteVideoRotation, WritesTheMatrixThatToolsReadBack) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  const std::string hashes = packet_hashes(clip);
  const auto size = std::filesystem::file_size(clip);

  const std::uint32_t one = 0x10000, minus_one = 0xFFFF0000, w = 0x4000'0000;
  const std::uint32_t width = 1920u << 16, height = 1080u << 16;
  struct Case {
    std::int32_t rotation;
    std::vector<std::uint32_t> matrix;
    int read_back;
  };
  const Case cases[] = {
      {90, {0, one, 0, minus_one, 0, 0, height, 0, w}, 90},
      {180, {minus_one, 0, 0, 0, minus_one, 0, width, height, w}, 180},
      {-90, {0, minus_one, 0, one, 0, 0, 0, width, w}, 270},
      {270, {0, minus_one, 0, one, 0, 0, 0, width, w}, 270},
      {450, {0, one, 0, minus_one, 0, 0, height, 0, w}, 90},
      {45, {one, 0, 0, 0, one, 0, 0, 0, w}, 0},
      {0, {one, 0, 0, 0, one, 0, 0, 0, w}, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(write_video_rotation(clip, c.rotation, 1920, 1080)) << c.rotation;
    EXPECT_EQ(matrix_of(clip), c.matrix) << c.rotation;
    EXPECT_EQ(read_video_rotation(clip), c.read_back) << c.rotation;
    EXPECT_EQ(exiftool_tag(clip, "Rotation"), std::to_string(c.read_back)) << c.rotation;
    // ffprobe turns the other way.
    const std::string probed = ffprobe_entry(clip, "stream_side_data=rotation", "-select_streams v:0");
    EXPECT_EQ(probed.empty() ? 0 : (360 - std::stoi(probed)) % 360, c.read_back) << c.rotation;
    EXPECT_EQ(std::filesystem::file_size(clip), size);
  }
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);

  const std::filesystem::path sound = folder / "tone.m4a";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + shell_quoted(sound)));
  const Bytes before = read_bytes(sound);
  auto refused = write_video_rotation(sound, 90, 64, 48);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no video track matrix");
  EXPECT_EQ(read_bytes(sound), before);
  EXPECT_EQ(write_video_rotation(folder / "missing.mp4", 90, 64, 48).error(), "no video track matrix");
}

TEST(MoovWithLocation, AddsTheItemLastInTheFirstUserData) {
  const Bytes item = concat({words({12 + 18}), Bytes{0xA9, 'x', 'y', 'z', 0, 18, 0x15, 0xC7}, text_bytes(paris)});
  const Mp4Box mvhd = mvhd_box(1000);
  const Mp4Box other = leaf("\xA9too", text_bytes("tool"));
  struct Case {
    const char* name;
    Bytes moov;
    Bytes expected;
  };
  auto with_size = [](Bytes bytes) {
    store_u32(bytes, 0, static_cast<std::uint32_t>(bytes.size()));
    return bytes;
  };
  const Bytes udta_with_other = box_to_bytes(container("udta", {other}));
  Bytes grown_udta = concat({udta_with_other, item});
  store_u32(grown_udta, 0, static_cast<std::uint32_t>(grown_udta.size()));
  Bytes large_udta = concat({words({1}), text_bytes("udta"), words({0, 16 + 12}), box_to_bytes(other)});
  Bytes large_moov = concat({words({1}), text_bytes("moov"), words({0, 0}), box_to_bytes(mvhd)});
  Bytes large_moov_grown = concat({large_moov, words({8 + 30}), text_bytes("udta"), item});
  store_u64(large_moov, 8, large_moov.size());
  store_u64(large_moov_grown, 8, large_moov_grown.size());
  const Case cases[] = {
      {"the first udta grows", box_to_bytes(container("moov", {mvhd, container("udta", {other}), leaf("free")})),
       with_size(concat({words({0}), text_bytes("moov"), box_to_bytes(mvhd), grown_udta, box_to_bytes(leaf("free"))}))},
      {"a new udta at the end", box_to_bytes(container("moov", {mvhd})),
       with_size(concat({words({0}), text_bytes("moov"), box_to_bytes(mvhd), words({8 + 30}), text_bytes("udta"), item}))},
      {"a udta with a 64-bit size is left alone", with_size(concat({words({0}), text_bytes("moov"), large_udta})),
       with_size(concat({words({0}), text_bytes("moov"), large_udta, words({8 + 30}), text_bytes("udta"), item}))},
      {"a moov with a 64-bit size", large_moov, large_moov_grown},
      {"only the first udta grows",
       box_to_bytes(container("moov", {container("udta", {other}), container("udta", {})})),
       with_size(concat({words({0}), text_bytes("moov"), grown_udta, box_to_bytes(container("udta", {}))}))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(moov_with_location(c.moov, paris), c.expected) << c.name;
  }
}

TEST(MoovWithLocation, KeepsAnEarlierLocationWhichReadersStillTake) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mov";
  ASSERT_TRUE(make_clip(clip, "-metadata location=+1.5+2.5/"));
  ASSERT_TRUE(write_location_at_end(clip, paris));
  expect_readable(clip);
  EXPECT_EQ(read_location_text(clip), "+1.5+2.5/");
  std::optional<LoadedIndex> index = read_moov(clip);
  ASSERT_TRUE(index);
  const Bytes& bytes = index->bytes;
  std::vector<BoxSpan> moov = child_boxes(bytes, 8, bytes.size());
  auto udta = std::find_if(moov.begin(), moov.end(), [](const BoxSpan& box) { return box.type == FourCC("udta"); });
  ASSERT_NE(udta, moov.end());
  std::vector<std::string> locations;
  for (const BoxSpan& item : child_boxes(bytes, udta->body, udta->end)) {
    if (item.type == location_item_type) {
      locations.emplace_back(reinterpret_cast<const char*>(bytes.data()) + item.body + 4, item.end - item.body - 4);
    }
  }
  EXPECT_EQ(locations, (std::vector<std::string>{"+1.5+2.5/", std::string(paris)}));
}

TEST(WriteLocationAtEnd, GrowsTheLastIndexAndToolsReadTheLocation) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip_with_sound(clip));
  const std::string hashes = packet_hashes(clip);
  const auto size = std::filesystem::file_size(clip);
  const std::vector<std::uint64_t> offsets = sample_offsets(clip);

  ASSERT_TRUE(write_location_at_end(clip, paris));
  EXPECT_EQ(read_location_text(clip), paris);
  EXPECT_EQ(ffprobe_entry(clip, "format_tags=location"), paris);
  EXPECT_EQ(exiftool_tag(clip, "GPSCoordinates"), "48.8584 2.2945");
  // The index grew by the item alone, in place.
  EXPECT_EQ(std::filesystem::file_size(clip), size + 12 + paris.size());
  EXPECT_EQ(top_box_types(clip), "ftyp free mdat moov");
  EXPECT_EQ(sample_offsets(clip), offsets);
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);
}

TEST(WriteLocationAtEnd, AddsUserDataToAnIndexWithout) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  // The user data becomes `free`, so the index has none.
  ASSERT_EQ(blank_metadata_boxes(clip), true);
  const auto size = std::filesystem::file_size(clip);
  const std::string hashes = packet_hashes(clip);

  ASSERT_TRUE(write_location_at_end(clip, paris));
  EXPECT_EQ(std::filesystem::file_size(clip), size + 8 + 12 + paris.size());
  EXPECT_EQ(read_location_text(clip), paris);
  EXPECT_EQ(ffprobe_entry(clip, "format_tags=location"), paris);
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);
}

TEST(WriteLocationAtEnd, AppendsAWholeIndexWhenTheUserDataIsNotLast) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  move_udta_first(clip);
  const Bytes before = read_bytes(clip);
  const std::string hashes = packet_hashes(clip);
  const LoadedIndex old_index = *read_moov(clip);

  ASSERT_TRUE(write_location_at_end(clip, paris));
  // The old index is `free` space before the new one.
  EXPECT_EQ(top_box_types(clip), "ftyp free mdat free moov");
  const LoadedIndex new_index = *read_moov(clip);
  EXPECT_EQ(new_index.offset, before.size());
  EXPECT_EQ(new_index.bytes.size(), old_index.bytes.size() + 12 + paris.size());
  EXPECT_EQ(read_location_text(clip), paris);
  EXPECT_EQ(exiftool_tag(clip, "GPSCoordinates"), "48.8584 2.2945");
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);

  // On the way, the file grew by zeros, held part of the new index and then both
  // indexes, the old one first and in force: a crash there loses nothing.
  Bytes zeros = before;
  zeros.resize(before.size() + new_index.bytes.size(), 0);
  Bytes part = zeros;
  std::copy_n(new_index.bytes.begin(), 100, part.begin() + static_cast<std::ptrdiff_t>(before.size()));
  const Bytes both = concat({before, new_index.bytes});
  for (const Bytes& state : {zeros, part, both}) {
    const std::filesystem::path path = folder / "state.mp4";
    write_bytes(path, state);
    EXPECT_EQ(read_moov(path)->bytes, old_index.bytes);
    EXPECT_EQ(packet_hashes(path), hashes);
    expect_readable(path);
  }
}

TEST(WriteLocationAtEnd, AWholeNewIndexFollowsALastBoxOfSizeZeroOrStrayBytes) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  for (const bool open_ended : {true, false}) {
    SCOPED_TRACE(open_ended ? "size 0" : "stray bytes");
    ASSERT_TRUE(make_clip(clip));
    move_udta_first(clip);
    Bytes bytes = read_bytes(clip);
    const std::uint64_t moov_at = read_moov(clip)->offset;
    // The index runs to the end of the file without saying its size, or a few bytes
    // that no box holds follow it.
    if (open_ended) {
      store_u32(bytes, moov_at, 0);
    } else {
      bytes.insert(bytes.end(), {'x', 'y', 'z'});
    }
    write_bytes(clip, bytes);
    const std::string hashes = packet_hashes(clip);

    ASSERT_TRUE(write_location_at_end(clip, paris));
    EXPECT_EQ(top_box_types(clip), "ftyp free mdat free moov");
    EXPECT_EQ(read_location_text(clip), paris);
    EXPECT_EQ(ffprobe_entry(clip, "format_tags=location"), paris);
    EXPECT_EQ(packet_hashes(clip), hashes);
    expect_readable(clip);
  }
}

TEST(WriteLocationAtEnd, RefusesFilesWhoseIndexIsNotLast) {
  TempFolder folder;
  const std::filesystem::path front = folder / "front.mp4";
  ASSERT_TRUE(make_clip(front, "-movflags +faststart"));
  const std::filesystem::path empty = folder / "empty.mp4";
  write_bytes(empty, {});
  const std::filesystem::path cut = folder / "cut.mp4";
  ASSERT_TRUE(make_clip(cut));
  Bytes whole = read_bytes(cut);
  write_bytes(cut, Bytes(whole.begin(), whole.end() - 20));
  struct Case {
    std::filesystem::path path;
    const char* error;
  };
  // A second index at the end is not the one in force: readers take the first.
  const std::filesystem::path second = folder / "second.mp4";
  ASSERT_TRUE(make_clip(second, "-movflags +faststart"));
  const LoadedIndex first = *read_moov(second);
  write_bytes(second, concat({read_bytes(second), first.bytes}));
  const Case cases[] = {
      {front, "the index isn’t last"},
      {second, "the index isn’t last"},
      {empty, "empty file"},
      {cut, "a box runs past the end"},
  };
  for (const Case& c : cases) {
    const Bytes before = read_bytes(c.path);
    auto written = write_location_at_end(c.path, paris);
    ASSERT_FALSE(written) << c.path;
    EXPECT_EQ(written.error(), c.error);
    EXPECT_EQ(read_bytes(c.path), before) << c.path;
  }
  EXPECT_TRUE(write_location_at_end(folder / "missing.mp4", paris).error().ends_with("(os error 2)"));
}

// Each step of adding a location to a last index leaves a file that players read, with
// the same packets: a crash between any two steps loses nothing.
TEST(WriteLocationAtEnd, EveryStepOnTheWayLeavesAWholeFile) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  const Bytes before = read_bytes(clip);
  const std::string hashes = packet_hashes(clip);
  const std::uint64_t moov_at = read_moov(clip)->offset;
  const std::filesystem::path done = folder / "done.mp4";
  write_bytes(done, before);
  ASSERT_TRUE(write_location_at_end(done, paris));
  const Bytes after = read_bytes(done);
  const std::size_t grown = after.size() - before.size();

  // Grown with zeros; the item written past the old end; the index's size counting it;
  // then the user data's size (the finished file).
  Bytes zeros = before;
  zeros.resize(after.size(), 0);
  Bytes item = concat({before, Bytes(after.end() - static_cast<std::ptrdiff_t>(grown), after.end())});
  Bytes counted = item;
  std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(moov_at), 4, counted.begin() + static_cast<std::ptrdiff_t>(moov_at));
  for (const Bytes& state : {zeros, item, counted, after}) {
    const std::filesystem::path path = folder / "state.mp4";
    write_bytes(path, state);
    EXPECT_TRUE(read_moov(path));
    EXPECT_EQ(packet_hashes(path), hashes);
    expect_readable(path);
  }

  // A disk that is full refuses the first step, and the file stays as it was.
  const std::filesystem::path full = folder / "full.mp4";
  write_bytes(full, before);
  EXPECT_TRUE(fails_when_files_cannot_grow_past(before.size(), [&] { return !write_location_at_end(full, paris); }));
  EXPECT_EQ(read_bytes(full), before);
  move_udta_first(full);
  const Bytes reordered = read_bytes(full);
  EXPECT_TRUE(fails_when_files_cannot_grow_past(before.size(), [&] { return !write_location_at_end(full, paris); }));
  EXPECT_EQ(read_bytes(full), reordered);
}

TEST(WriteLocationByRewrite, MovesTheMediaDataBehindAFrontIndex) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip_with_sound(clip, "-movflags +faststart"));
  ::chmod(clip.c_str(), 0640);
  const std::string hashes = packet_hashes(clip);
  const std::vector<std::uint64_t> offsets = sample_offsets(clip);
  const auto size = std::filesystem::file_size(clip);

  ASSERT_TRUE(write_location_by_rewrite(clip, paris));
  const std::uint64_t growth = 12 + paris.size();
  EXPECT_EQ(std::filesystem::file_size(clip), size + growth);
  std::vector<std::uint64_t> moved = offsets;
  for (std::uint64_t& offset : moved) offset += growth;
  EXPECT_EQ(sample_offsets(clip), moved);
  EXPECT_EQ(read_location_text(clip), paris);
  EXPECT_EQ(exiftool_tag(clip, "GPSCoordinates"), "48.8584 2.2945");
  EXPECT_EQ(ffprobe_entry(clip, "format_tags=location"), paris);
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);
  EXPECT_EQ(std::filesystem::status(clip).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"clip.mp4"});

  // With the index after the media nothing moves.
  const std::filesystem::path last = folder / "last.mp4";
  ASSERT_TRUE(make_clip(last));
  const std::vector<std::uint64_t> last_offsets = sample_offsets(last);
  ASSERT_TRUE(write_location_by_rewrite(last, paris));
  EXPECT_EQ(sample_offsets(last), last_offsets);
  EXPECT_EQ(read_location_text(last), paris);
  expect_readable(last);
}

// The position of every fragment that a file's random access table lists.
std::vector<std::uint64_t> listed_fragments(const Bytes& bytes) {
  std::vector<std::uint64_t> positions;
  for (const BoxSpan& mfra : child_boxes(bytes, 0, bytes.size())) {
    if (mfra.type != FourCC("mfra")) continue;
    for (const BoxSpan& tfra : child_boxes(bytes, mfra.body, mfra.end)) {
      if (tfra.type != FourCC("tfra")) continue;
      const bool wide = bytes[tfra.body] == 1;
      const std::uint32_t lengths = load_u32(bytes, tfra.body + 8);
      const std::size_t entry = (wide ? 16 : 8) + ((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3) + 3;
      for (std::uint32_t i = 0; i < load_u32(bytes, tfra.body + 12); ++i) {
        const std::size_t at = tfra.body + 16 + i * entry + (wide ? 8 : 4);
        positions.push_back(wide ? load_u64(bytes, at) : load_u32(bytes, at));
      }
    }
  }
  return positions;
}

TEST(WriteLocationByRewrite, MovesEveryPositionOfAFragmentedFile) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  // Fragment headers with file positions, or counting from each fragment with a segment
  // index; the first samples in the index's own tables; each with a random access table.
  for (const char* flags : {"+frag_keyframe+empty_moov", "+frag_keyframe+empty_moov+default_base_moof+global_sidx",
                            "+frag_keyframe+separate_moof"}) {
    SCOPED_TRACE(flags);
    ASSERT_TRUE(make_clip_with_sound(clip, std::string("-g 3 -movflags ") + flags));
    const std::string hashes = packet_hashes(clip);
    const std::vector<ProbedPacket> packets = probe_packets(clip);
    const std::vector<std::uint64_t> offsets = sample_offsets(clip);
    ASSERT_GT(offsets.size(), 20u);
    const std::vector<std::uint64_t> fragments = listed_fragments(read_bytes(clip));
    ASSERT_FALSE(fragments.empty());

    ASSERT_TRUE(write_location_by_rewrite(clip, paris));
    const std::uint64_t growth = 12 + paris.size();
    std::vector<std::uint64_t> moved = offsets;
    for (std::uint64_t& offset : moved) offset += growth;
    EXPECT_EQ(sample_offsets(clip), moved);
    const std::vector<ProbedPacket> after = probe_packets(clip);
    ASSERT_EQ(after.size(), packets.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].pos, packets[i].pos + growth) << i;
      EXPECT_EQ(after[i].dts, packets[i].dts) << i;
      EXPECT_EQ(after[i].size, packets[i].size) << i;
    }
    EXPECT_EQ(packet_hashes(clip), hashes);
    expect_readable(clip);
    EXPECT_EQ(read_location_text(clip), paris);
    // The random access table still names every fragment where it now is.
    const Bytes bytes = read_bytes(clip);
    std::vector<std::uint64_t> expected = fragments;
    for (std::uint64_t& position : expected) position += growth;
    EXPECT_EQ(listed_fragments(bytes), expected);
    for (std::uint64_t position : listed_fragments(bytes)) {
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes.data()) + position + 4, 4), "moof");
    }
  }
}

TEST(WriteLocationByRewrite, LeavesTheFileAsItWasWhenItCannot) {
  TempFolder folder;
  // A 32-bit chunk offset that the growth would carry past 4 GiB.
  const Mp4Box stco = leaf("stco", words({0, 2, 100, 0xFFFF'FFF0}));
  const Mp4Box moov = container("moov", {mvhd_box(1000), trak_box(1, "vide", 1000, {stco})});
  const std::filesystem::path overflow = folder / "overflow.mp4";
  write_boxes(overflow, {leaf("ftyp", text_bytes("isom")), moov, leaf("mdat", Bytes(64, 7))});
  const std::filesystem::path text = folder / "notes.txt";
  write_bytes(text, text_bytes("no boxes in here, only words"));
  struct Case {
    std::filesystem::path path;
    const char* error;
  };
  for (const Case& c : {Case{overflow, "a chunk offset would overflow"}, Case{text, "no index"}}) {
    const Bytes before = read_bytes(c.path);
    auto written = write_location_by_rewrite(c.path, paris);
    ASSERT_FALSE(written) << c.path;
    EXPECT_EQ(written.error(), c.error);
    EXPECT_EQ(read_bytes(c.path), before);
  }

  // A disk that fills up while the new file is written leaves the old one whole.
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip, "-movflags +faststart"));
  const Bytes before = read_bytes(clip);
  EXPECT_TRUE(
      fails_when_files_cannot_grow_past(before.size(), [&] { return !write_location_by_rewrite(clip, paris); }));
  EXPECT_EQ(read_bytes(clip), before);
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"clip.mp4", "notes.txt", "overflow.mp4"}));
}

TEST(BlankMetadataBoxes, RemovesUserDataMetadataAndOtherTracksInPlace) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mov";
  ASSERT_TRUE(make_clip_with_sound(clip, "-timecode 01:00:00:00 -metadata location=+48.8584+002.2945/ "
                                         "-metadata:s:v title=camera -metadata creation_time=2024-01-01T00:00:00Z"));
  ASSERT_TRUE(exiftool_write(clip, "-Keys:Make=Acme"));
  ASSERT_EQ(ffprobe_entry(clip, "stream=codec_type"), "video\naudio\ndata");
  const std::string hashes = packet_hashes(clip);
  const auto size = std::filesystem::file_size(clip);

  auto removed = remove_video_location(clip);
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_TRUE(*removed);
  EXPECT_FALSE(read_location_text(clip));
  EXPECT_EQ(exiftool_tag(clip, "GPSCoordinates"), "");
  EXPECT_EQ(exiftool_tag(clip, "Make"), "");
  EXPECT_EQ(ffprobe_entry(clip, "stream=codec_type"), "video\naudio");
  EXPECT_EQ(ffprobe_entry(clip, "stream_tags=title"), "");
  // The movie header keeps its date; only user data and metadata go.
  EXPECT_EQ(read_creation_date(clip), "2024-01-01T00:00:00");
  EXPECT_EQ(std::filesystem::file_size(clip), size);
  expect_readable(clip);
  // The timecode track is gone from the packets; the picture and sound packets are not.
  const std::string after = packet_hashes(clip);
  EXPECT_NE(after, hashes);
  std::string kept;
  for (const std::string& line : core::lines_of(hashes)) {
    if (!line.starts_with("2,") && !line.starts_with("#")) kept += line + "\n";
  }
  std::string after_packets;
  for (const std::string& line : core::lines_of(after)) {
    if (!line.starts_with("#")) after_packets += line + "\n";
  }
  EXPECT_EQ(after_packets, kept);

  // Nothing is left to remove the second time, and nothing changes.
  const Bytes blanked = read_bytes(clip);
  EXPECT_EQ(blank_metadata_boxes(clip), false);
  EXPECT_EQ(read_bytes(clip), blanked);
}

TEST(BlankMetadataBoxes, ReferencesToRemovedTracksGoWithThem) {
  TempFolder folder;
  // Chapters as ffmpeg writes them (a text track that the picture and sound tracks name
  // in `tref`/`chap`), and as our own chapter and subtitle tracks are added.
  const std::filesystem::path chapters = folder / "chapters.txt";
  write_bytes(chapters, text_bytes(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Two\n"));
  const std::filesystem::path by_ffmpeg = folder / "by_ffmpeg.mp4";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=duration=1 -i " +
                         shell_quoted(chapters) + " -map 0 -map 1 -map_chapters 2 -c:v libx264 -preset ultrafast "
                         "-pix_fmt yuv420p -c:a aac " + shell_quoted(by_ffmpeg)));
  const std::filesystem::path by_us = folder / "by_us.mp4";
  ASSERT_TRUE(make_clip_with_sound(by_us));
  ASSERT_TRUE(add_text_tracks(by_us, std::vector<TextCue>{{0.2, 0.6, "hello"}},
                              std::vector<ChapterEntry>{{0, "One"}, {0.5, "Two"}}));
  for (const std::filesystem::path& clip : {by_ffmpeg, by_us}) {
    SCOPED_TRACE(clip.filename());
    ASSERT_EQ(ffprobe_entry(clip, "chapter=start_time"), "0.000000\n0.500000");
    const std::string kept = ffprobe_entry(clip, "packet=stream_index,size,pos", "-select_streams v:0");
    ASSERT_TRUE(remove_video_location(clip));
    expect_readable(clip);
    EXPECT_EQ(ffprobe_entry(clip, "stream=codec_type"), "video\naudio");
    EXPECT_EQ(ffprobe_entry(clip, "chapter=start_time"), "");
    EXPECT_EQ(ffprobe_entry(clip, "packet=stream_index,size,pos", "-select_streams v:0"), kept);
    auto index = mp4_read_index(clip);
    ASSERT_TRUE(index) << index.error();
    EXPECT_TRUE(read_chapters(*index).empty());
    EXPECT_TRUE(read_subtitles(*index).empty());
  }

  // A reference box that names a kept track too keeps naming it; one that names only
  // removed tracks goes, and a `tref` left with nothing goes as well.
  auto trak = [](std::uint32_t id, FourCC handler, std::vector<Mp4Box> references) {
    Mp4Box box = trak_box(id, handler, 1000, {});
    if (!references.empty()) box.children->insert(box.children->begin() + 1, container("tref", references));
    return box;
  };
  const std::filesystem::path built = folder / "built.mp4";
  auto file = [&](std::vector<Mp4Box> video_refs, std::vector<Mp4Box> sound_refs) {
    return box_to_bytes(container("moov", {mvhd_box(1000), trak(1, "vide", std::move(video_refs)),
                                           trak(2, "soun", std::move(sound_refs)), trak(3, "text", {}),
                                           trak(4, "tmcd", {})}));
  };
  write_bytes(built, file({leaf("chap", words({3})), leaf("sync", words({2, 3, 4}))},
                          {leaf("chap", words({3})), leaf("tmcd", words({4}))}));
  ASSERT_TRUE(blank_metadata_boxes(built));
  Bytes expected = file({leaf("free", words({3})), leaf("sync", words({2, 2, 2}))},
                        {leaf("chap", words({3})), leaf("tmcd", words({4}))});
  std::vector<BoxSpan> top = child_boxes(expected, 0, expected.size());
  for (const BoxSpan& child : child_boxes(expected, top[0].body, top[0].end)) {
    if (child.type != FourCC("trak")) continue;
    const std::vector<BoxSpan> inner = child_boxes(expected, child.body, child.end);
    if (load_u32(expected, inner[0].body + 12) >= 3) std::copy_n("free", 4, expected.begin() + child.start + 4);
    if (load_u32(expected, inner[0].body + 12) == 2) std::copy_n("free", 4, expected.begin() + inner[1].start + 4);
  }
  EXPECT_EQ(read_bytes(built), expected);
}

TEST(BlankMetadataBoxes, RemovedTracksOfAFragmentedFileTakeTheirFragmentsAlong) {
  TempFolder folder;
  const std::filesystem::path subtitles = folder / "subtitles.srt";
  write_bytes(subtitles, text_bytes("1\n00:00:00,000 --> 00:00:01,000\nhello\n\n2\n00:00:01,500 --> 00:00:02,500\nworld\n"));
  const std::filesystem::path clip = folder / "clip.mp4";
  auto make = [&](const std::string& maps, const std::string& flags) {
    return run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=3 -f lavfi -i sine=duration=3 -i " +
                      shell_quoted(subtitles) + " " + maps + " -c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p "
                      "-c:a aac -c:s mov_text -movflags " + flags + " " + shell_quoted(clip));
  };
  // Fragment headers with file positions, counted from each fragment, with a segment
  // index per track, and with the first samples in the index.
  for (const char* flags : {"+frag_keyframe+empty_moov", "+frag_keyframe+empty_moov+default_base_moof",
                            "+dash+global_sidx", "+frag_keyframe+separate_moof"}) {
    SCOPED_TRACE(flags);
    ASSERT_TRUE(make("-map 0 -map 1 -map 2", flags));
    ASSERT_EQ(ffprobe_entry(clip, "stream=codec_type"), "video\naudio\nsubtitle");
    const std::string kept = ffprobe_entry(clip, "packet=stream_index,pos,size,dts", "-select_streams V:0") +
                             ffprobe_entry(clip, "packet=stream_index,pos,size,dts", "-select_streams a:0");
    auto removed = remove_video_location(clip);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_TRUE(*removed);
    EXPECT_EQ(ffprobe_entry(clip, "stream=codec_type"), "video\naudio");
    EXPECT_EQ(ffprobe_entry(clip, "packet=stream_index,pos,size,dts", "-select_streams V:0") +
                  ffprobe_entry(clip, "packet=stream_index,pos,size,dts", "-select_streams a:0"),
              kept);
    expect_readable(clip);
    // Not even a warning about fragments of a track that is not there.
    EXPECT_EQ(core::run_command("ffmpeg -nostdin -v warning -i " + shell_quoted(clip) + " -f null - 2>&1").output, "");
  }

  // Fragments counted from the data before them, the subtitles' first: the picture's
  // runs count from theirs, and readers that skip the runs of a missing track would
  // place the picture wrongly.
  ASSERT_TRUE(make("-map 2 -map 0 -map 1", "+frag_keyframe+empty_moov+omit_tfhd_offset"));
  const Bytes before = read_bytes(clip);
  EXPECT_EQ(blank_metadata_boxes(clip).error(), "a removed track’s fragments can’t be taken out");
  EXPECT_EQ(read_bytes(clip), before);
}

TEST(BlankMetadataBoxes, NeedsAPictureOrSoundTrack) {
  TempFolder folder;
  const std::filesystem::path sound = folder / "tone.m4a";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + shell_quoted(sound)));
  EXPECT_EQ(blank_metadata_boxes(sound), true);
  expect_readable(sound);

  const std::filesystem::path timed = folder / "timed.mp4";
  write_boxes(timed, {leaf("ftyp", text_bytes("isom")),
                      container("moov", {mvhd_box(1000), trak_box(1, "meta", 1000, {})}), leaf("mdat")});
  const std::filesystem::path text = folder / "notes.txt";
  write_bytes(text, text_bytes("no boxes in here, only words"));
  struct Case {
    std::filesystem::path path;
    const char* error;
  };
  for (const Case& c : {Case{timed, "no picture or sound track"}, Case{text, "no index"}}) {
    const Bytes before = read_bytes(c.path);
    auto blanked = blank_metadata_boxes(c.path);
    ASSERT_FALSE(blanked) << c.path;
    EXPECT_EQ(blanked.error(), c.error);
    EXPECT_EQ(read_bytes(c.path), before);
    EXPECT_EQ(remove_video_location(c.path).error(),
              "The location can’t be removed from this file without re-encoding it.");
  }
}

TEST(ShiftChunkOffsets, AddsTheDistanceToOffsetsIntoTheMovedData) {
  auto index = [](Bytes stco, Bytes co64, std::uint32_t loose = 500) {
    return box_to_bytes(container(
        "moov", {container("trak", {container("mdia", {container("minf", {container("stbl", {leaf("stco", stco)})}),
                                                        container("minf", {container("stbl", {leaf("co64", co64)})})})}),
                 leaf("stco", words({0, 1, loose}))}));
  };
  auto co64 = [](std::initializer_list<std::uint64_t> values) {
    Bytes bytes = words({0, static_cast<std::uint32_t>(values.size())});
    for (std::uint64_t value : values) append_u64(bytes, value);
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes buffer;
    std::int64_t distance;
    MovedData moved;
    bool shifted;
    Bytes expected;
  };
  const Case cases[] = {
      {"every entry", index(words({0, 2, 100, 200}), co64({300, 0x1'0000'0000})), 50, {}, true,
       index(words({0, 2, 150, 250}), co64({350, 0x1'0000'0032}), 550)},
      {"only entries in the moved range", index(words({0, 2, 100, 200}), co64({300, 400})), 50, {150, 350}, true,
       index(words({0, 2, 100, 250}), co64({350, 400}))},
      {"a 32-bit entry would overflow", index(words({0, 3, 100, 0xFFFF'FFF0, 200}), co64({300})), 50, {}, false,
       index(words({0, 3, 150, 0xFFFF'FFF0, 200}), co64({300}))},
      {"a count past the box stops at its end", index(words({0, 0xFFFF'FFFF, 100}), co64({300})), 1, {}, true,
       index(words({0, 0xFFFF'FFFF, 101}), co64({301}), 501)},
  };
  for (const Case& c : cases) {
    Bytes buffer = c.buffer;
    EXPECT_EQ(shift_chunk_offsets(buffer, 0, buffer.size(), c.distance, c.moved), c.shifted) << c.name;
    EXPECT_EQ(buffer, c.expected) << c.name;
  }

  // Boxes nested deeper than any index are refused rather than walked.
  Mp4Box deep = leaf("stco", words({0, 1, 100}));
  for (int i = 0; i < 200; ++i) deep = container("trak", {deep});
  Bytes buffer = box_to_bytes(deep);
  EXPECT_FALSE(shift_chunk_offsets(buffer, 0, buffer.size(), 1));
}

TEST(ShiftChunkOffsets, MovesWhatFragmentsRandomAccessTablesAndSegmentIndexesHold) {
  // A file of a segment index, an index (here 100 bytes of `free`), a fragment whose
  // first header gives its base as a file position and whose second counts from the
  // fragment, and a random access table of 32-bit and 64-bit entries.
  struct Values {
    std::uint32_t first_offset, first_reference;
    std::uint64_t base;
    std::uint32_t narrow;
    std::uint64_t wide;
  };
  auto file = [](const Values& v) {
    Bytes sidx = words({0, 1, 1000, 0, v.first_offset, 2, v.first_reference, 10, 0x9000'0000, 500, 10, 0x9000'0000});
    Bytes moof = box_to_bytes(leaf("mfhd", words({0, 1})));
    box_write_to(leaf("traf", box_to_bytes(leaf("tfhd", words({0x000001, 1, static_cast<std::uint32_t>(v.base >> 32),
                                                               static_cast<std::uint32_t>(v.base)})))), moof);
    box_write_to(leaf("traf", box_to_bytes(leaf("tfhd", words({0x020000, 2})))), moof);
    // Entries of a time, the fragment's position and three one-byte numbers.
    Bytes narrow = concat({words({0, 1, 0, 1, 7, v.narrow}), Bytes{1, 1, 1}});
    Bytes wide = concat({words({0x01000000, 2, 0, 1, 0, 7, static_cast<std::uint32_t>(v.wide >> 32),
                                static_cast<std::uint32_t>(v.wide)}), Bytes{1, 1, 1}});
    return concat({box_to_bytes(leaf("sidx", sidx)), box_to_bytes(leaf("free", Bytes(92, 0))),
                   box_to_bytes(leaf("moof", moof)),
                   box_to_bytes(container("mfra", {leaf("tfra", narrow), leaf("tfra", wide)}))});
  };
  // The index ends 52 + 100 bytes into the file; everything from there moves by 40.
  const MovedData moved{152};
  struct Case {
    const char* name;
    Values before;
    bool shifted;
    Values after;
  };
  const Case cases[] = {
      {"references after the index", {100, 300, 400, 200, 0x1'0000'0000}, true, {140, 300, 440, 240, 0x1'0000'0028}},
      {"the index inside the first reference", {0, 300, 100, 100, 200}, true, {0, 340, 100, 100, 240}},
      {"the index at the end of the first reference", {0, 100, 152, 152, 152}, true, {0, 140, 192, 192, 192}},
      {"a 32-bit fragment position would overflow", {100, 300, 400, 0xFFFF'FFF0, 500}, false,
       {140, 300, 440, 0xFFFF'FFF0, 500}},
  };
  for (const Case& c : cases) {
    Bytes buffer = file(c.before);
    EXPECT_EQ(shift_chunk_offsets(buffer, 0, buffer.size(), 40, moved), c.shifted) << c.name;
    EXPECT_EQ(buffer, file(c.after)) << c.name;
  }
  // Data that moves within the file, not to its end, leaves a segment index before it
  // with no way to follow.
  Bytes buffer = file({100, 300, 400, 200, 500});
  EXPECT_FALSE(shift_chunk_offsets(buffer, 0, buffer.size(), 40, {152, 1000}));

  // Sample information offsets are file positions in a sample table, but count from the
  // fragment's base in a fragment.
  auto in_table = [](std::uint32_t offset) {
    return box_to_bytes(container("moov", {container("trak", {container("mdia", {container("minf", {
        container("stbl", {leaf("saio", words({0, 1, offset}))})})})})}));
  };
  auto in_fragment = [](std::uint32_t offset) {
    return box_to_bytes(leaf("moof", box_to_bytes(leaf("traf", box_to_bytes(leaf("saio", words({0, 1, offset})))))));
  };
  buffer = in_table(300);
  EXPECT_TRUE(shift_chunk_offsets(buffer, 0, buffer.size(), 40, moved));
  EXPECT_EQ(buffer, in_table(340));
  buffer = in_fragment(300);
  EXPECT_TRUE(shift_chunk_offsets(buffer, 0, buffer.size(), 40, moved));
  EXPECT_EQ(buffer, in_fragment(300));
}

TEST(MoveIndexToFront, PutsTheIndexBeforeTheMediaWithTheSamePackets) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip_with_sound(clip));
  ::chmod(clip.c_str(), 0640);
  const std::string hashes = packet_hashes(clip);
  const std::vector<std::uint64_t> offsets = sample_offsets(clip);
  const std::uint64_t moov_size = read_moov(clip)->bytes.size();
  ASSERT_EQ(top_box_types(clip), "ftyp free mdat moov");

  ASSERT_TRUE(move_index_to_front(clip));
  EXPECT_EQ(top_box_types(clip), "ftyp free moov mdat");
  std::vector<std::uint64_t> moved = offsets;
  for (std::uint64_t& offset : moved) offset += moov_size;
  EXPECT_EQ(sample_offsets(clip), moved);
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);
  EXPECT_EQ(std::filesystem::status(clip).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"clip.mp4"});

  // Done once, there is nothing left to do.
  const Bytes front = read_bytes(clip);
  ASSERT_TRUE(move_index_to_front(clip));
  EXPECT_EQ(read_bytes(clip), front);
}

TEST(MoveIndexToFront, KeepsMediaDataAfterTheIndexWhereItIs) {
  TempFolder folder;
  // One track with a chunk in the media data before the index and one after it.
  Bytes first(40, 0), second(24, 0);
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i + 1);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<std::uint8_t>(200 - i);
  const Bytes ftyp = box_to_bytes(leaf("ftyp", text_bytes("isom")));
  const std::uint64_t first_at = ftyp.size() + 8;
  auto moov_with = [&](std::uint32_t second_at) {
    return container("moov", {mvhd_box(1000),
                              trak_box(1, "vide", 1000,
                                       {leaf("stts", words({0, 1, 2, 10})), leaf("stsc", words({0, 1, 1, 1, 1})),
                                        leaf("stsz", words({0, 0, 2, 40, 24})),
                                        leaf("stco", words({0, 2, static_cast<std::uint32_t>(first_at), second_at}))})});
  };
  const std::uint64_t moov_size = box_to_bytes(moov_with(0)).size();
  const std::uint64_t second_at = first_at + first.size() + moov_size + 8;
  const std::filesystem::path path = folder / "split.mp4";
  write_boxes(path, {leaf("ftyp", text_bytes("isom")), leaf("mdat", first),
                     moov_with(static_cast<std::uint32_t>(second_at)), leaf("mdat", second)});

  auto sample_bytes = [&] {
    std::vector<Bytes> samples;
    auto index = mp4_read_index(path);
    const Bytes file = read_bytes(path);
    for (const Mp4Sample& sample : index->tracks.at(0).samples) {
      samples.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(sample.offset),
                           file.begin() + static_cast<std::ptrdiff_t>(sample.offset + sample.size));
    }
    return samples;
  };
  ASSERT_EQ(sample_bytes(), (std::vector<Bytes>{first, second}));
  ASSERT_TRUE(move_index_to_front(path));
  EXPECT_EQ(top_box_types(path), "ftyp moov mdat mdat");
  EXPECT_EQ(sample_bytes(), (std::vector<Bytes>{first, second}));
  EXPECT_EQ(sample_offsets(path), (std::vector<std::uint64_t>{first_at + moov_size, second_at}));
}

TEST(MoveIndexToFront, LeavesFilesItCannotMoveUnchanged) {
  TempFolder folder;
  const std::filesystem::path front = folder / "front.mp4";
  ASSERT_TRUE(make_clip(front, "-movflags +faststart"));
  const std::filesystem::path no_media = folder / "no_media.mp4";
  write_boxes(no_media, {leaf("ftyp", text_bytes("isom")), leaf("free"), container("moov", {mvhd_box(1000)})});
  // Fragments after a late index: their own positions would not follow the move.
  const std::filesystem::path fragmented = folder / "fragmented.mp4";
  write_boxes(fragmented, {leaf("ftyp", text_bytes("isom")), leaf("mdat", Bytes(10, 1)),
                           container("moov", {mvhd_box(1000), container("mvex", {})}),
                           leaf("moof", box_to_bytes(leaf("traf", box_to_bytes(leaf("tfhd", words({1, 1, 0, 24})))))),
                           leaf("mdat", Bytes(10, 2))});
  for (const std::filesystem::path& path : {front, no_media, fragmented}) {
    const Bytes before = read_bytes(path);
    EXPECT_TRUE(move_index_to_front(path)) << path;
    EXPECT_EQ(read_bytes(path), before) << path;
  }

  // A 32-bit chunk offset near 4 GiB in the media data that would move: the media data
  // is a hole in a sparse file, so only the headers take room.
  const std::filesystem::path overflow = folder / "overflow.mp4";
  const Bytes ftyp = box_to_bytes(leaf("ftyp", text_bytes("isom")));
  const std::uint64_t mdat_size = 0x1'0000'0000ull;
  const Bytes moov = box_to_bytes(container(
      "moov", {mvhd_box(1000), trak_box(1, "vide", 1000, {leaf("stco", words({0, 2, 100, 0xFFFF'FFF0}))})}));
  {
    core::FileDescriptor file(::open(overflow.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    Bytes mdat_header = concat({words({1}), text_bytes("mdat"), Bytes(8, 0)});
    store_u64(mdat_header, 8, mdat_size);
    ASSERT_EQ(::pwrite(file.get(), ftyp.data(), ftyp.size(), 0), static_cast<ssize_t>(ftyp.size()));
    ASSERT_EQ(::pwrite(file.get(), mdat_header.data(), 16, static_cast<off_t>(ftyp.size())), 16);
    ASSERT_EQ(::pwrite(file.get(), moov.data(), moov.size(), static_cast<off_t>(ftyp.size() + mdat_size)),
              static_cast<ssize_t>(moov.size()));
  }
  EXPECT_TRUE(move_index_to_front(overflow));
  EXPECT_EQ(read_moov(overflow)->offset, ftyp.size() + mdat_size);
  EXPECT_EQ(read_moov(overflow)->bytes, moov);

  const std::filesystem::path cut = folder / "cut.mp4";
  ASSERT_TRUE(make_clip(cut));
  Bytes whole = read_bytes(cut);
  write_bytes(cut, Bytes(whole.begin(), whole.end() - 1));
  const Bytes before = read_bytes(cut);
  auto moved = move_index_to_front(cut);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "a box runs past the end");
  EXPECT_EQ(read_bytes(cut), before);

  // A disk that fills up while the copy is written leaves the file whole and no copy.
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  const Bytes original = read_bytes(clip);
  EXPECT_TRUE(fails_when_files_cannot_grow_past(original.size() / 2, [&] { return !move_index_to_front(clip); }));
  EXPECT_EQ(read_bytes(clip), original);
  EXPECT_EQ(names_in(folder.path()),
            (std::vector<std::string>{"clip.mp4", "cut.mp4", "fragmented.mp4", "front.mp4", "no_media.mp4",
                                      "overflow.mp4"}));
}

TEST(MoveIndexToFront, MemoryThatCannotBeHadLeavesTheFileAndNoCopy) {
  if (!allocation_failures_testable) GTEST_SKIP() << "allocations do not fail under AddressSanitizer";
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  const Bytes before = read_bytes(clip);
  // Less memory than the copy's buffer takes.
  EXPECT_TRUE(runs_within_memory(512 * 1024, [&] {
    auto moved = move_index_to_front(clip);
    return !moved && moved.error() == "Cannot allocate memory (os error 12)";
  }));
  EXPECT_EQ(read_bytes(clip), before);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"clip.mp4"});
}

TEST(MoveIndexToFront, WritesItsCopyUnderAHiddenNameNeverThroughALink) {
  TempFolder folder;
  const std::filesystem::path clip = folder / ".clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  EXPECT_TRUE(is_hidden_file(clip));
  EXPECT_FALSE(is_hidden_file(folder / ".missing.mp4"));
  EXPECT_FALSE(is_hidden_file(folder / "clip.mp4"));

  {
    core::FileDescriptor source(::open(clip.c_str(), O_RDONLY));
    core::FileDescriptor listed(::open(clip.c_str(), O_RDONLY));
    auto boxes = scan_top_boxes(listed.get());
    ASSERT_TRUE(boxes);
    const Bytes moov = read_moov(clip)->bytes;
    auto copy = write_index_first_copy(source.get(), clip, *boxes, moov);
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(*copy, folder / ".clip.mp4.index-first");
    EXPECT_EQ(top_box_types(*copy), "ftyp free moov mdat");
    std::filesystem::remove(*copy);
  }

  // Someone else's link under the copy's name is neither followed nor replaced.
  const std::filesystem::path victim = folder / "victim.txt";
  write_bytes(victim, text_bytes("keep me"));
  std::filesystem::create_symlink(victim, folder / ".clip.mp4.index-first");
  const std::string hashes = packet_hashes(clip);
  ASSERT_TRUE(move_index_to_front(clip));
  EXPECT_EQ(top_box_types(clip), "ftyp free moov mdat");
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);
  EXPECT_TRUE(is_hidden_file(clip));
  EXPECT_EQ(read_bytes(victim), text_bytes("keep me"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / ".clip.mp4.index-first"));
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{".clip.mp4", ".clip.mp4.index-first", "victim.txt"}));
}

TEST(FinishVideoFile, WritesRotationAndLocationThenMovesTheIndex) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip_with_sound(clip));
  const std::string hashes = packet_hashes(clip);

  ASSERT_TRUE(finish_video_file(clip, 90, 64, 48, paris));
  EXPECT_EQ(top_box_types(clip), "ftyp free moov mdat");
  EXPECT_EQ(read_video_rotation(clip), 90);
  EXPECT_EQ(ffprobe_entry(clip, "stream_side_data=rotation", "-select_streams v:0"), "-90");
  EXPECT_EQ(ffprobe_entry(clip, "format_tags=location"), paris);
  EXPECT_EQ(exiftool_tag(clip, "GPSCoordinates"), "48.8584 2.2945");
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);

  // With nothing to write, a file whose index comes first is left byte for byte.
  const Bytes finished = read_bytes(clip);
  ASSERT_TRUE(finish_video_file(clip, 0, 64, 48, std::nullopt));
  EXPECT_EQ(read_bytes(clip), finished);
}

TEST(FinishVideoFile, WordsTheFailingStep) {
  TempFolder folder;
  const std::filesystem::path text = folder / "notes.txt";
  write_bytes(text, text_bytes("no boxes in here, only words"));
  const std::filesystem::path front = folder / "front.mp4";
  ASSERT_TRUE(make_clip(front, "-movflags +faststart"));
  const std::filesystem::path cut = folder / "cut.mp4";
  ASSERT_TRUE(make_clip(cut));
  Bytes whole = read_bytes(cut);
  write_bytes(cut, Bytes(whole.begin(), whole.end() - 1));

  EXPECT_EQ(finish_video_file(text, 90, 64, 48, std::nullopt).error(),
            "The video’s rotation couldn’t be written: no video track matrix.");
  EXPECT_EQ(finish_video_file(front, 0, 64, 48, paris).error(),
            "The video’s location couldn’t be written: the index isn’t last.");
  EXPECT_EQ(finish_video_file(cut, 0, 64, 48, std::nullopt).error(),
            "The video couldn’t be finished: a box runs past the end.");
  // The rotation written before the location failed stays.
  EXPECT_EQ(finish_video_file(front, 180, 64, 48, paris).error(),
            "The video’s location couldn’t be written: the index isn’t last.");
  EXPECT_EQ(read_video_rotation(front), 180);
}

}  // namespace
}  // namespace fotarium::media
