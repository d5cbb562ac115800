#include "media/mp4.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/persist/file_io.h"
#include "media/tests/mp4_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

// ---- The index against ffprobe ---------------------------------------------------------

// How a clip is written: one file, or by the DASH muxer, whose picture stream is taken
// as its first segment followed by the media segments, as a download of the stream is
// stored, or as the one file the muxer writes for it.
enum class Written { as_file, as_dash_segments, as_dash_file };

struct VideoKind {
  const char* name;
  const char* extension;
  const char* video_args;
  bool with_sound;
  Written written = Written::as_file;
};

const VideoKind video_kinds[] = {
    {"H264BFramesAac", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12", true},
    {"H264NoBFrames", "mp4", "-c:v libx264 -preset veryfast -bf 0 -g 10", false},
    {"HevcBFramesAac", "mp4", "-c:v libx265 -x265-params log-level=error:bframes=3:keyint=12 -tag:v hvc1", true},
    {"H264BFramesAacQuickTime", "mov", "-c:v libx264 -preset veryfast -bf 3 -g 15", true},
    {"HevcNoBFramesQuickTime", "mov", "-c:v libx265 -x265-params log-level=error:bframes=0:keyint=8 -tag:v hvc1", false},
    // Fragmented files, as screen recorders, phones and streaming tools write them: the
    // samples are described by movie fragments, with base offsets in each fragment
    // header, counted from each fragment, or implied by the data before.
    {"FragmentedEmptyMoov", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12 -movflags +frag_keyframe+empty_moov", true},
    {"FragmentedBaseIsMoof", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12 -movflags +frag_keyframe+empty_moov+default_base_moof", true},
    {"FragmentedSeparateMoofFirstInMoov", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12 -movflags +frag_keyframe+separate_moof", true},
    {"FragmentedImpliedOffsets", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12 -movflags +frag_keyframe+empty_moov+omit_tfhd_offset", true},
    {"FragmentedDashGlobalSidx", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12 -movflags +dash+global_sidx", true},
    {"FragmentedByDurationNoTrailer", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 50 -frag_duration 300000 -movflags +empty_moov+default_base_moof+skip_trailer", true},
    {"FragmentedEveryFrameHevc", "mp4", "-c:v libx265 -x265-params log-level=error:bframes=3:keyint=12 -tag:v hvc1 -movflags +frag_every_frame+empty_moov", false},
    {"FragmentedQuickTime", "mov", "-c:v libx264 -preset veryfast -bf 2 -g 12 -movflags +frag_keyframe+empty_moov", true},
    {"DashSegmentsJoined", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12", false, Written::as_dash_segments},
    {"DashSingleFile", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12", false, Written::as_dash_file},
};

// Writes the clip of a kind to `path`.
void write_clip(const VideoKind& kind, const std::filesystem::path& path) {
  std::string sound = kind.with_sound ? " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a aac -b:a 64k" : "";
  const std::string arguments =
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=2" + sound + " " + kind.video_args + " -pix_fmt yuv420p ";
  if (kind.written == Written::as_file) {
    ASSERT_TRUE(run_ffmpeg(arguments + shell_quoted(path)));
    return;
  }
  const std::filesystem::path folder = path.parent_path() / "dash";
  std::filesystem::create_directory(folder);
  const bool one_file = kind.written == Written::as_dash_file;
  ASSERT_TRUE(run_ffmpeg(arguments + "-f dash -seg_duration 0.5" + (one_file ? " -single_file 1 " : " ") +
                         shell_quoted(folder / "stream.mpd")));
  if (one_file) {
    std::filesystem::rename(folder / "stream-stream0.mp4", path);
    return;
  }
  std::vector<std::filesystem::path> segments;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("chunk-stream0-")) segments.push_back(entry.path());
  }
  std::sort(segments.begin(), segments.end());
  ASSERT_GT(segments.size(), 2u);
  Bytes joined = read_bytes(folder / "init-stream0.m4s");
  for (const std::filesystem::path& segment : segments) joined = concat({joined, read_bytes(segment)});
  write_bytes(path, joined);
}

class IndexAgainstFfprobe : public ::testing::TestWithParam<VideoKind> {};

TEST_P(IndexAgainstFfprobe, EverySampleHasFfprobesOffsetSizeTimesAndKeyFlag) {
  const VideoKind& kind = GetParam();
  TempFolder folder;
  auto path = folder / (std::string("clip.") + kind.extension);
  ASSERT_NO_FATAL_FAILURE(write_clip(kind, path));

  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  std::vector<ProbedPacket> packets = probe_packets(path);
  ASSERT_EQ(index->tracks.size(), kind.with_sound ? 2u : 1u);
  EXPECT_EQ(index->tracks[0].handler, FourCC("vide"));
  bool saw_composition_offset = false;
  const bool fragmented = std::any_of(index->top_boxes.begin(), index->top_boxes.end(),
                                      [](const TopBox& box) { return box.type == FourCC("moof"); });
  EXPECT_EQ(fragmented, kind.written != Written::as_file || std::string(kind.video_args).find("-movflags") != std::string::npos);
  for (std::size_t t = 0; t < index->tracks.size(); ++t) {
    const Mp4Track& track = index->tracks[t];
    std::vector<ProbedPacket> probed = stream_packets(packets, static_cast<int>(t));
    ASSERT_EQ(track.samples.size(), probed.size()) << "track " << t;
    std::int64_t decode_time = 0;
    for (std::size_t i = 0; i < probed.size(); ++i) {
      const Mp4Sample& sample = track.samples[i];
      SCOPED_TRACE(::testing::Message() << "track " << t << " sample " << i);
      EXPECT_EQ(sample.offset, probed[i].pos);
      EXPECT_EQ(sample.size, probed[i].size);
      // A sample lasts until the next one; ffprobe takes the last sound frame of a
      // fragment from the codec rather than from the fragment.
      if (i + 1 < probed.size()) {
        EXPECT_EQ(sample.duration, probed[i + 1].dts - probed[i].dts);
      } else if (!fragmented) {
        EXPECT_EQ(sample.duration, probed[i].duration);
      }
      EXPECT_EQ(decode_time - track.edit_media_time, probed[i].dts);
      EXPECT_EQ(decode_time + sample.composition_offset - track.edit_media_time, probed[i].pts);
      EXPECT_EQ(sample.sync, probed[i].key);
      saw_composition_offset |= sample.composition_offset != 0;
      decode_time += sample.duration;
    }
    // The sync times are the presentation times of ffprobe's key frames.
    std::vector<double> expected_sync;
    for (const ProbedPacket& packet : probed) {
      if (packet.key) expected_sync.push_back(static_cast<double>(packet.pts) / track.timescale);
    }
    EXPECT_EQ(track_sync_times(track), expected_sync);
  }
  bool b_frames = std::string(kind.video_args).find("-bf 0") == std::string::npos &&
                  std::string(kind.video_args).find("bframes=0") == std::string::npos;
  EXPECT_EQ(saw_composition_offset, b_frames);
  EXPECT_EQ(index->ftyp.has_value(), true);
}

INSTANTIATE_TEST_SUITE_P(Mp4Index, IndexAgainstFfprobe, ::testing::ValuesIn(video_kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Samples of one default size (QuickTime PCM sound): ffprobe hands them out a chunk at a
// time, so the byte runs the samples make must be the runs of ffprobe's packets.
TEST(Mp4Index, PcmSamplesOfOneSizeCoverFfprobesChunks) {
  TempFolder folder;
  auto path = folder / "pcm.mov";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i "
                         "sine=frequency=440:sample_rate=8000:duration=1 -c:v libx264 -preset veryfast "
                         "-c:a pcm_s16le -ac 2 " + shell_quoted(path)));
  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 2u);
  const Mp4Track& sound = index->tracks[1];
  ASSERT_EQ(sound.samples.size(), 8000u);
  struct Run {
    std::uint64_t pos, size;
    bool operator==(const Run&) const = default;
  };
  auto add = [](std::vector<Run>& runs, std::uint64_t pos, std::uint64_t size) {
    if (!runs.empty() && runs.back().pos + runs.back().size == pos) runs.back().size += size;
    else runs.push_back({pos, size});
  };
  std::vector<Run> ours, theirs;
  for (const Mp4Sample& sample : sound.samples) {
    EXPECT_EQ(sample.size, 4u);
    add(ours, sample.offset, sample.size);
  }
  for (const ProbedPacket& packet : stream_packets(probe_packets(path), 1)) add(theirs, packet.pos, packet.size);
  EXPECT_EQ(ours, theirs);
}

// ---- Boxes -------------------------------------------------------------------------------

TEST(Mp4Boxes, ParseAndEncodeRoundTripWithContainersLeavesAndLargeSizes) {
  Mp4Box moov = container("moov", {mvhd_box(600), container("udta", {leaf("\xA9" "cmt", text_bytes("hi"))}),
                                   leaf("meta", words({0, 0x1234})), container("trak", {})});
  Bytes bytes = box_to_bytes(moov);
  EXPECT_EQ(bytes.size(), boxes_encoded_size(std::vector<Mp4Box>{moov}));
  EXPECT_EQ(load_u32(bytes, 0), bytes.size());
  std::vector<Mp4Box> parsed = parse_boxes(bytes);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0], moov);

  // A 64-bit size and a last child of size 0 read as the same boxes.
  Bytes wide = concat({words({1}), text_bytes("moov"), words({0, 16 + 8 + 4 + 8 + 2}), words({12}),
                       text_bytes("free"), words({7}), words({0}), text_bytes("skip"), text_bytes("ab")});
  parsed = parse_boxes(wide);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0], container("moov", {leaf("free", words({7})), leaf("skip", text_bytes("ab"))}));
}

TEST(Mp4Boxes, AMalformedHeaderEndsTheWalkAndKeepsTheBoxesBeforeIt) {
  const Bytes good = concat({words({12}), text_bytes("free"), words({1})});
  struct Case {
    const char* name;
    Bytes tail;
  } cases[] = {
      {"size below the header", concat({words({7}), text_bytes("free")})},
      {"large size below its 16-byte header", concat({words({1}), text_bytes("free"), words({0, 12})})},
      {"large size cut by the end", concat({words({1}), text_bytes("free"), words({0})})},
      {"large size past the end", concat({words({1}), text_bytes("free"), words({0, 100})})},
      {"size past the end", concat({words({100}), text_bytes("free"), words({1})})},
      {"fewer than 8 bytes left", text_bytes("1234567")},
  };
  for (const Case& c : cases) {
    std::vector<Mp4Box> parsed = parse_boxes(concat({good, c.tail}));
    ASSERT_EQ(parsed.size(), 1u) << c.name;
    EXPECT_EQ(parsed[0], leaf("free", words({1}))) << c.name;
  }
}

TEST(Mp4Boxes, NestingDeeperThanTheLimitIsKeptAsBytes) {
  // 100,000 nested `trak` boxes: reading must neither recurse that deep nor lose bytes.
  const int depth = 100'000;
  Bytes bytes;
  for (int level = 0; level < depth; ++level) {
    append_u32(bytes, static_cast<std::uint32_t>(8 * (depth - level)));
    append_fourcc(bytes, "trak");
  }
  std::vector<Mp4Box> parsed = parse_boxes(bytes);
  ASSERT_EQ(parsed.size(), 1u);
  const Mp4Box* box = &parsed[0];
  int containers = 0;
  while (box->children && !box->children->empty()) {
    box = &box->children->front();
    ++containers;
  }
  EXPECT_EQ(containers, max_box_depth);
  EXPECT_FALSE(box->children.has_value());
  EXPECT_EQ(box_to_bytes(parsed[0]), bytes);
}

TEST(Mp4Boxes, RemoveChildrenAndFindVideoTracks) {
  Mp4Box sound = trak_box(1, "soun", 48000, {});
  Mp4Box empty_media = container("trak", {tkhd_box(2), container("mdia", {})});
  Mp4Box short_handler = container("trak", {container("mdia", {leaf("hdlr", words({0, 0}))})});
  Mp4Box video = trak_box(4, "vide", 600, {});
  std::vector<Mp4Box> moov_children{mvhd_box(600), sound, empty_media, short_handler, video, leaf("trak")};
  std::size_t cursor = 0;
  Mp4Box* found = next_video_trak(std::span<Mp4Box>(moov_children), cursor);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &moov_children[4]);
  EXPECT_EQ(cursor, 5u);
  EXPECT_EQ(next_video_trak(std::span<Mp4Box>(moov_children), cursor), nullptr);
  EXPECT_EQ(cursor, moov_children.size());

  Mp4Box moov = container("moov", moov_children);
  box_remove_children(moov, "trak");
  EXPECT_EQ(moov.children->size(), 1u);
  Mp4Box leaf_box = leaf("free", words({1}));
  box_remove_children(leaf_box, "free");
  EXPECT_EQ(leaf_box, leaf("free", words({1})));
}

// ---- Files and their top level -----------------------------------------------------------

std::expected<std::vector<TopBox>, std::string> top_boxes_of(const std::filesystem::path& path) {
  core::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return list_top_boxes(file.get());
}

TEST(Mp4Index, TopLevelWalkRules) {
  TempFolder folder;
  auto path = folder / "top.mp4";
  Mp4Box ftyp = leaf("ftyp", concat({text_bytes("isom"), words({512})}));
  Mp4Box moov = container("moov", {mvhd_box(1000)});

  // A short file has no boxes; a last box of size 0 runs to the end.
  write_bytes(path, text_bytes("1234567"));
  EXPECT_EQ(top_boxes_of(path).value(), std::vector<TopBox>{});
  write_boxes(path, {ftyp, moov}, concat({words({0}), text_bytes("mdat"), text_bytes("payload")}));
  std::uint64_t moov_size = box_to_bytes(moov).size();
  EXPECT_EQ(top_boxes_of(path).value(),
            (std::vector<TopBox>{{0, "ftyp", 16}, {16, "moov", moov_size}, {16 + moov_size, "mdat", 15}}));

  // A box pointing past the end ends the list, so a `moov` after it is not found.
  write_boxes(path, {ftyp}, concat({words({1000}), text_bytes("mdat"), box_to_bytes(moov)}));
  EXPECT_EQ(top_boxes_of(path).value(), (std::vector<TopBox>{{0, "ftyp", 16}}));
  EXPECT_EQ(mp4_read_index(path).error(), "This file has no index (moov).");

  // A `moov` with a 64-bit size is read.
  Bytes wide_moov = concat({words({1}), text_bytes("moov"), words({0, 16 + 8 + 100}), box_to_bytes(mvhd_box(90000))});
  write_boxes(path, {ftyp}, wide_moov);
  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  EXPECT_EQ(index->movie_timescale, 90000u);
  EXPECT_EQ(index->top_boxes[1], (TopBox{16, "moov", 124}));
  EXPECT_EQ(index->ftyp, ftyp);

  // A file ending inside a 64-bit size is an error of its own.
  write_boxes(path, {ftyp}, concat({words({1}), text_bytes("mdat"), words({0})}));
  EXPECT_EQ(top_boxes_of(path).error(), end_of_file_error());
}

TEST(Mp4Index, IndexErrors) {
  TempFolder folder;
  auto path = folder / "bad.mp4";
  EXPECT_EQ(mp4_read_index(path).error(), "No such file or directory (os error 2)");
  write_bytes(path, text_bytes("short"));
  EXPECT_EQ(mp4_read_index(path).error(), "This file has no index (moov).");
  write_boxes(path, {container("moov", {container("trak", {})})});
  EXPECT_EQ(mp4_read_index(path).error(), "No movie header.");
  write_bytes(path, concat({words({1}), text_bytes("moov"), words({0, 12}), words({0})}));
  EXPECT_EQ(mp4_read_index(path).error(), "The index can't be read.");
}

TEST(Mp4Index, IndexSizeLimit) {
  TempFolder folder;
  auto path = folder / "large.mp4";
  // Sparse files: a `moov` one byte above the limit is refused before anything is read.
  {
    Bytes header = concat({words({1}), text_bytes("moov"), words({0, 536'870'913})});
    write_bytes(path, header);
    std::filesystem::resize_file(path, 536'870'913);
    EXPECT_EQ(mp4_read_index(path).error(), "The index is too large.");
  }
  core::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(read_file_range(file.get(), 0, max_index_bytes + 1).error(), "The index is too large.");
  auto exact = read_file_range(file.get(), 1, max_index_bytes);
  ASSERT_TRUE(exact.has_value()) << exact.error();
  EXPECT_EQ(exact->size(), max_index_bytes);
  EXPECT_EQ(read_file_range(file.get(), 2, max_index_bytes).error(), end_of_file_error());
}

// ---- Tracks ------------------------------------------------------------------------------

// A file of `moov` with the given tracks and an `mdat` of `media` bytes at offset 8 + 8.
std::expected<Mp4Index, std::string> index_of(const TempFolder& folder, std::vector<Mp4Box> traks,
                                              std::uint32_t media = 4096) {
  auto path = folder / "tracks.mp4";
  std::vector<Mp4Box> children{mvhd_box(1000)};
  for (Mp4Box& trak : traks) children.push_back(std::move(trak));
  Bytes mdat(media, 0);
  write_boxes(path, {leaf("mdat", mdat), container("moov", std::move(children))});
  return mp4_read_index(path);
}

Mp4Box chunk_offsets(std::initializer_list<std::uint32_t> offsets) {
  Bytes payload = words({0, static_cast<std::uint32_t>(offsets.size())});
  for (std::uint32_t offset : offsets) append_u32(payload, offset);
  return leaf("stco", payload);
}

// A `moof` of the given `traf` payloads, each a `tfhd` and further boxes.
Mp4Box moof_box(std::vector<std::vector<Mp4Box>> trafs) {
  Bytes payload = box_to_bytes(leaf("mfhd", words({0, 1})));
  for (const std::vector<Mp4Box>& traf : trafs) {
    Bytes traf_payload;
    for (const Mp4Box& box : traf) box_write_to(box, traf_payload);
    box_write_to(leaf("traf", traf_payload), payload);
  }
  return leaf("moof", payload);
}

// A `tfhd` with the flags and the optional fields that follow the track id, in order.
Mp4Box tfhd_box(std::uint32_t track_id, std::uint32_t flags, Bytes fields = {}) {
  return leaf("tfhd", concat({words({flags, track_id}), fields}));
}

// A `trun` with the flags, the sample count, then the optional fields and entries.
Mp4Box trun_box(std::uint32_t flags, std::uint32_t count, Bytes rest = {}, std::uint8_t version = 0) {
  return leaf("trun", concat({words({std::uint32_t{version} << 24 | flags, count}), rest}));
}

Mp4Box trex_box(std::uint32_t track_id, std::uint32_t duration, std::uint32_t size, std::uint32_t flags) {
  return leaf("trex", words({0, track_id, 1, duration, size, flags}));
}

// A `moov` with empty sample tables for the tracks, and `mvex` defaults for them.
Mp4Box fragmented_moov(std::vector<std::uint32_t> track_ids, std::vector<Mp4Box> trex) {
  std::vector<Mp4Box> children{mvhd_box(1000)};
  for (std::uint32_t id : track_ids) {
    children.push_back(trak_box(id, id == 1 ? FourCC("vide") : FourCC("soun"), 1000,
                                {leaf("stsz", words({0, 0, 0})), leaf("stsc", words({0, 0})), chunk_offsets({})}));
  }
  children.push_back(container("mvex", std::move(trex)));
  return container("moov", std::move(children));
}

// A file of `tracks` tracks, each of as many one-byte samples as the file has bytes,
// all in one chunk at the start of the file: every track alone lies within the file.
Bytes many_tracks_file(std::uint32_t tracks) {
  auto file = [&](std::uint32_t samples) {
    std::vector<Mp4Box> children{mvhd_box(1000)};
    for (std::uint32_t id = 1; id <= tracks; ++id) {
      children.push_back(trak_box(id, "soun", 1000, {leaf("stsz", words({0, 1, samples})),
                                                     leaf("stsc", words({0, 1, 1, samples, 1})), chunk_offsets({0})}));
    }
    return box_to_bytes(container("moov", std::move(children)));
  };
  return file(static_cast<std::uint32_t>(file(0).size()));
}

TEST(Mp4Track, SampleTablesExpandIntoSamples) {
  TempFolder folder;
  // Five samples in chunks of 2, 2, 1; stts gives three durations (the rest take the
  // last); ctts with a negative offset; stss lists 1, 0 (skipped), 4 and 9 (skipped).
  Mp4Box video = trak_box(7, "vide", 600, {
      leaf("stsz", words({0, 0, 5, 10, 20, 30, 40, 50})),
      leaf("stts", words({0, 2, 2, 100, 1, 50})),
      leaf("stsc", words({0, 2, 1, 2, 1, 3, 1, 1})),
      chunk_offsets({16, 200, 400}),
      leaf("ctts", words({1, 2, 1, 200, 3, static_cast<std::uint32_t>(-100)})),
      leaf("stss", words({0, 4, 1, 0, 4, 9})),
  }, container("edts", {leaf("elst", words({0, 2, 1000, static_cast<std::uint32_t>(-1), 0x10000, 500, 100, 0x10000}))}));
  auto index = index_of(folder, {video});
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 1u);
  const Mp4Track& track = index->tracks[0];
  EXPECT_EQ(track.track_id, 7u);
  EXPECT_EQ(track.timescale, 600u);
  EXPECT_EQ(track.handler, FourCC("vide"));
  EXPECT_EQ(track.edit_media_time, 100);  // the empty edit (-1) is passed over
  struct Expected {
    std::uint64_t offset;
    std::uint32_t size, duration;
    std::int32_t composition;
    bool sync;
  } expected[] = {{16, 10, 100, 200, true}, {26, 20, 100, -100, false}, {200, 30, 50, -100, false},
                  {230, 40, 50, -100, true}, {400, 50, 50, 0, false}};
  ASSERT_EQ(track.samples.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const Mp4Sample& s = track.samples[i];
    EXPECT_EQ(s.offset, expected[i].offset) << i;
    EXPECT_EQ(s.size, expected[i].size) << i;
    EXPECT_EQ(s.duration, expected[i].duration) << i;
    EXPECT_EQ(s.composition_offset, expected[i].composition) << i;
    EXPECT_EQ(s.sync, expected[i].sync) << i;
  }
  EXPECT_EQ(track.trak, video);
}

TEST(Mp4Track, CompactSizesDefaultSizesAndSyncTables) {
  TempFolder folder;
  struct Case {
    const char* name;
    Mp4Box sizes;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"4-bit stz2, high nibble first", leaf("stz2", concat({words({0, 4, 3}), Bytes{0xA5, 0x70}})), {10, 5, 7}},
      {"8-bit stz2", leaf("stz2", concat({words({0, 8, 2}), Bytes{200, 3}})), {200, 3}},
      {"16-bit stz2", leaf("stz2", concat({words({0, 16, 2}), Bytes{0x01, 0x00, 0x00, 0x02}})), {256, 2}},
      {"stsz default size", leaf("stsz", words({0, 9, 3})), {9, 9, 9}},
  };
  for (const Case& c : cases) {
    auto count = static_cast<std::uint32_t>(c.expected.size());
    auto index = index_of(folder, {trak_box(1, "soun", 8000, {c.sizes, leaf("stsc", words({0, 1, 1, count, 1})),
                                                              chunk_offsets({16})})});
    ASSERT_TRUE(index.has_value()) << c.name;
    ASSERT_EQ(index->tracks.size(), 1u) << c.name;
    std::vector<std::uint32_t> sizes;
    for (const Mp4Sample& sample : index->tracks[0].samples) sizes.push_back(sample.size);
    EXPECT_EQ(sizes, c.expected) << c.name;
  }

  // A present but empty stss makes no sample a sync sample; without stss every one is.
  std::vector<Mp4Box> tables{leaf("stsz", words({0, 1, 2})), leaf("stsc", words({0, 1, 1, 2, 1})), chunk_offsets({16})};
  std::vector<Mp4Box> with_empty_stss = tables;
  with_empty_stss.push_back(leaf("stss", words({0, 0})));
  auto index = index_of(folder, {trak_box(1, "vide", 600, tables), trak_box(2, "vide", 600, with_empty_stss)});
  ASSERT_EQ(index->tracks.size(), 2u);
  EXPECT_TRUE(index->tracks[0].samples[0].sync && index->tracks[0].samples[1].sync);
  EXPECT_FALSE(index->tracks[1].samples[0].sync || index->tracks[1].samples[1].sync);
}

TEST(Mp4Track, TracksThatCannotBeReadAreLeftOutOfTheIndex) {
  TempFolder folder;
  std::vector<Mp4Box> good_tables{leaf("stsz", words({0, 0, 2, 5, 5})), leaf("stsc", words({0, 1, 1, 2, 1})),
                                  chunk_offsets({16})};
  Mp4Box good = trak_box(1, "vide", 600, good_tables);
  Mp4Box stsc_too_short = trak_box(2, "soun", 600, {leaf("stsz", words({0, 0, 3, 5, 5, 5})),
                                                    leaf("stsc", words({0, 1, 1, 2, 1})), chunk_offsets({16})});
  Mp4Box no_tkhd = good;
  no_tkhd.children->erase(no_tkhd.children->begin());
  Mp4Box empty_minf = container("trak", {tkhd_box(4), container("mdia", {mdhd_box(600), container("minf", {})})});
  Mp4Box no_mdhd = container("trak", {tkhd_box(5), container("mdia", {hdlr_box("vide")})});
  // Tables that claim more samples than their bytes hold are refused, not expanded.
  Mp4Box stsz_overclaims = trak_box(6, "vide", 600, {leaf("stsz", words({0, 0, 0xFFFFFFFF, 5})),
                                                     leaf("stsc", words({0, 1, 1, 0xFFFFFFFF, 1})), chunk_offsets({16})});
  Mp4Box default_size_overclaims = trak_box(7, "soun", 600, {leaf("stsz", words({0, 1, 0xFFFFFFFF})),
                                                             leaf("stsc", words({0, 1, 1, 0xFFFFFFFF, 1})), chunk_offsets({16})});
  Mp4Box stz2_overclaims = trak_box(8, "soun", 600, {leaf("stz2", words({0, 8, 1000, 0})),
                                                     leaf("stsc", words({0, 1, 1, 1000, 1})), chunk_offsets({16})});
  Mp4Box last = trak_box(9, "soun", 600, good_tables);
  auto index = index_of(folder, {good, stsc_too_short, no_tkhd, empty_minf, no_mdhd, stsz_overclaims,
                                 default_size_overclaims, stz2_overclaims, last});
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 2u);
  EXPECT_EQ(index->tracks[0].track_id, 1u);
  EXPECT_EQ(index->tracks[1].track_id, 9u);
  EXPECT_EQ(index->tracks[1].samples.size(), 2u);
}

TEST(Mp4Track, ShortTablesReadAsZerosAndHugeCountsStayBounded) {
  TempFolder folder;
  // stts promises 2^32 - 1 entries of which one is there, with a run near 2^32; ctts and
  // stss promise entries they lack; the edit list's only entry is cut short.
  Mp4Box track = trak_box(1, "vide", 0, {
      leaf("stsz", words({0, 0, 3, 1, 2, 3})),
      leaf("stts", words({0, 0xFFFFFFFF, 0xFFFFFFF0, 40})),
      leaf("stsc", words({0, 1, 1, 3, 1})),
      chunk_offsets({16}),
      leaf("ctts", words({0, 0xFFFFFFFF, 1, 7})),
      leaf("stss", words({0, 0xFFFFFFFF, 2})),
  }, container("edts", {leaf("elst", words({0, 1, 1000}))}));
  auto index = index_of(folder, {track});
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 1u);
  const Mp4Track& t = index->tracks[0];
  ASSERT_EQ(t.samples.size(), 3u);
  for (const Mp4Sample& s : t.samples) EXPECT_EQ(s.duration, 40u);
  EXPECT_EQ(t.samples[0].composition_offset, 7);
  EXPECT_EQ(t.samples[1].composition_offset, 0);
  EXPECT_FALSE(t.samples[0].sync);
  EXPECT_TRUE(t.samples[1].sync);
  EXPECT_EQ(t.edit_media_time, 0);
  // Timescale 0 counts as 1: times are in ticks.
  EXPECT_EQ(track_sync_times(t), std::vector<double>{40.0});
}

TEST(Mp4Track, SamplesEndBeforeTheFirstOneOutsideTheFile) {
  TempFolder folder;
  // A sample that claims 4 GiB in a file of 1.6 KB, between two that fit.
  auto index = index_of(folder, {trak_box(1, "vide", 600, {leaf("stsz", words({0, 0, 3, 100, 0xFFFFFFFF, 100})),
                                                          leaf("stsc", words({0, 1, 1, 3, 1})), chunk_offsets({16})})},
                        1200);
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 1u);
  EXPECT_EQ(index->tracks[0].samples.size(), 1u);

  // A recording cut short, its index in front: the samples that are there are kept.
  auto clip = folder / "cut.mp4";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=duration=2 "
                         "-c:v libx264 -preset veryfast -c:a aac -movflags +faststart " + shell_quoted(clip)));
  auto whole = mp4_read_index(clip);
  ASSERT_TRUE(whole.has_value()) << whole.error();
  const std::uint64_t cut_at = std::filesystem::file_size(clip) * 3 / 5;
  std::filesystem::resize_file(clip, cut_at);
  auto cut = mp4_read_index(clip);
  ASSERT_TRUE(cut.has_value()) << cut.error();
  ASSERT_EQ(cut->tracks.size(), 2u);
  for (std::size_t t = 0; t < 2; ++t) {
    const std::vector<Mp4Sample>& kept = cut->tracks[t].samples;
    const std::vector<Mp4Sample>& all = whole->tracks[t].samples;
    ASSERT_LT(kept.size(), all.size());
    EXPECT_GT(kept.size(), 0u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].offset, all[i].offset);
      EXPECT_LE(kept[i].offset + kept[i].size, cut_at);
    }
    EXPECT_GT(all[kept.size()].offset + all[kept.size()].size, cut_at);
  }
}

TEST(Mp4Index, AllTracksTogetherHoldNoMoreSamplesThanTheFileHasBytes) {
  TempFolder folder;
  // Three tracks, each of one-byte samples covering the whole file: the first takes
  // every sample the file can back, and the others are left out.
  auto path = folder / "three.mp4";
  write_bytes(path, many_tracks_file(3));
  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 1u);
  EXPECT_EQ(index->tracks[0].samples.size(), std::filesystem::file_size(path));
}

// ---- Fragments ----------------------------------------------------------------------------

TEST(Mp4Fragments, RunsTakeTheirBasesDefaultsAndDecodeTimes) {
  TempFolder folder;
  auto path = folder / "fragments.mp4";
  const std::uint32_t not_sync = 0x01010000, sync = 0x02000000;
  Mp4Box moov = fragmented_moov({1, 2}, {trex_box(1, 100, 0, not_sync), trex_box(2, 1024, 10, sync)});
  const std::uint64_t a = box_to_bytes(moov).size();
  // The first fragment: data offsets count from it (default base), from the end of the
  // data before (no base given), or follow the run before (no data offset).
  auto first_moof = [&](std::uint32_t data_offset) {
    return moof_box({
        {tfhd_box(1, 0x020000 | 0x10, words({50})), leaf("tfdt", words({0x01000000, 0, 0})),
         trun_box(0x1 | 0x4, 2, words({data_offset, sync})), trun_box(0x100 | 0x200, 1, words({200, 30}))},
        {tfhd_box(2, 0), trun_box(0, 3)},
        {tfhd_box(9, 0x10, words({7})), trun_box(0, 2)},  // a track the index lacks
        {tfhd_box(2, 0), leaf("tfdt", words({0, 3 * 1024 + 500})),
         trun_box(0x800, 1, words({static_cast<std::uint32_t>(-20)}), 1)},
    });
  };
  const std::uint32_t d = static_cast<std::uint32_t>(box_to_bytes(first_moof(0)).size() + 8);
  const Mp4Box mdat_a = leaf("mdat", Bytes(184, 1));
  const std::uint64_t b = a + d + 184;
  // The second fragment gives its base as a file position.
  auto second_moof = [&](std::uint64_t base) {
    return moof_box({{tfhd_box(1, 0x1, words({static_cast<std::uint32_t>(base >> 32), static_cast<std::uint32_t>(base)})),
                      trun_box(0x1 | 0x200 | 0x400, 2, words({0, 5, 0x00010000, 6, sync}))}});
  };
  const std::uint64_t x = b + box_to_bytes(second_moof(0)).size() + 8;
  write_boxes(path, {moov, first_moof(d), mdat_a, second_moof(x), leaf("mdat", Bytes(11, 2))});

  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 2u);
  auto expect_samples = [](const Mp4Track& track, const std::vector<Mp4Sample>& expected) {
    ASSERT_EQ(track.samples.size(), expected.size()) << track.track_id;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "track " << track.track_id << " sample " << i);
      EXPECT_EQ(track.samples[i].offset, expected[i].offset);
      EXPECT_EQ(track.samples[i].size, expected[i].size);
      EXPECT_EQ(track.samples[i].duration, expected[i].duration);
      EXPECT_EQ(track.samples[i].composition_offset, expected[i].composition_offset);
      EXPECT_EQ(track.samples[i].sync, expected[i].sync);
    }
  };
  const std::uint64_t data = a + d;
  expect_samples(index->tracks[0], {{data, 50, 100, 0, true},
                                    {data + 50, 50, 100, 0, false},
                                    {data + 100, 30, 200, 0, false},
                                    {x, 5, 100, 0, false},
                                    {x + 5, 6, 100, 0, true}});
  // The decode time of the last fragment is 500 ticks after the samples before it end:
  // the last of them lasts that much longer.
  expect_samples(index->tracks[1], {{data + 130, 10, 1024, 0, true},
                                    {data + 140, 10, 1024, 0, true},
                                    {data + 150, 10, 1524, 0, true},
                                    {data + 174, 10, 1024, -20, true}});
}

// ---- Time queries ------------------------------------------------------------------------

// A track of 10 samples of 100 ticks at timescale 1000 (0.1 s each), sync every 4th,
// with the given edit media time and composition offsets.
Mp4Track timed_track(std::int64_t edit_media_time = 0, std::int32_t composition = 0) {
  Mp4Track track;
  track.timescale = 1000;
  track.edit_media_time = edit_media_time;
  for (int i = 0; i < 10; ++i) {
    track.samples.push_back({static_cast<std::uint64_t>(i) * 10, 10, 100, composition, i % 4 == 0});
  }
  return track;
}

TEST(Mp4Track, SampleRangesCoverTheAskedTimes) {
  struct Case {
    double start, end;
    std::int64_t edit;
    std::size_t first, last;
  } cases[] = {
      {0.0, 1.0, 0, 0, 10},     {0.25, 0.55, 0, 2, 6},  {0.2, 0.5, 0, 2, 5},
      {0.1999999, 0.3, 0, 2, 3}, {0.25, 0.55, 50, 3, 6}, {5.0, 6.0, 0, 10, 10},
      {-1.0, 0.0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SampleRange range = track_sample_range(timed_track(c.edit), c.start, c.end);
    EXPECT_EQ(range.first, c.first) << c.start << " " << c.end << " edit " << c.edit;
    EXPECT_EQ(range.end, c.last) << c.start << " " << c.end << " edit " << c.edit;
  }
}

TEST(Mp4Track, KeyframeRangesStartAndEndOnSyncSamples) {
  Mp4Track track = timed_track(100, 100);  // presentation time = decode time
  KeyframeRange range = track_keyframe_range(track, 0.5, 0.7);
  EXPECT_EQ(range.first, 4u);
  EXPECT_EQ(range.end, 8u);
  EXPECT_DOUBLE_EQ(range.start_time, 0.4);
  EXPECT_DOUBLE_EQ(range.end_time, 0.8);

  // Past the last sync sample the range runs to the end of the track.
  range = track_keyframe_range(track, 0.85, 2.0);
  EXPECT_EQ(range.first, 8u);
  EXPECT_EQ(range.end, 10u);
  EXPECT_DOUBLE_EQ(range.end_time, 1.0 - 0.1);

  // A start before the first sync sample starts at the first sync sample.
  Mp4Track late = timed_track();
  for (Mp4Sample& s : late.samples) s.sync = false;
  late.samples[3].sync = late.samples[6].sync = true;
  range = track_keyframe_range(late, 0.0, 0.45);
  EXPECT_EQ(range.first, 3u);
  EXPECT_EQ(range.end, 6u);
  EXPECT_DOUBLE_EQ(range.start_time, 0.3);
  EXPECT_DOUBLE_EQ(range.end_time, 0.6);
  EXPECT_EQ(track_sync_times(late), (std::vector<double>{0.3, 0.6}));

  // Without sync samples: the whole track.
  for (Mp4Sample& s : late.samples) s.sync = false;
  range = track_keyframe_range(late, 0.3, 0.5);
  EXPECT_EQ(range.first, 0u);
  EXPECT_EQ(range.end, 10u);
  EXPECT_DOUBLE_EQ(range.start_time, 0.0);
  EXPECT_DOUBLE_EQ(range.end_time, 1.0);
  EXPECT_TRUE(track_sync_times(late).empty());
  range = track_keyframe_range(Mp4Track{}, 0, 1);
  EXPECT_EQ(range.end, 0u);
  EXPECT_DOUBLE_EQ(range.start_time, 0.0);
}

// ---- Hostile files -----------------------------------------------------------------------

// Reading must neither crash nor grow the address space by more than a small multiple
// of the file, whatever the file's tables claim; all tracks together hold no more
// samples than the file has bytes, and every sample lies in the file.
void expect_bounded_read(const std::filesystem::path& path, const char* name) {
  std::uint64_t length = std::filesystem::file_size(path);
  std::uint64_t budget = 64ull * 1024 * 1024 + 32 * length;
  EXPECT_TRUE(runs_within_memory(budget, [&] {
    auto index = mp4_read_index(path);
    // Running out of memory would be a failure the file's claims caused.
    if (!index) return index.error() != os_error_text(ENOMEM);
    std::uint64_t samples = 0;
    for (const Mp4Track& track : index->tracks) {
      samples += track.samples.size();
      for (const Mp4Sample& sample : track.samples) {
        if (sample.offset > length || sample.size > length - sample.offset) return false;
      }
      track_sync_times(track);
      track_keyframe_range(track, 0.5, 1.5);
      track_sample_range(track, 0.5, 1.5);
    }
    return samples <= length;
  })) << name;
}

TEST(Mp4Index, HostileFilesAreReadWithinBoundedMemory) {
  TempFolder folder;
  auto path = folder / "hostile.mp4";
  const std::uint32_t huge = 0xFFFFFFFF;
  auto tables_file = [&](std::vector<Mp4Box> tables) {
    write_boxes(path, {container("moov", {mvhd_box(1000), trak_box(1, "vide", 1000, std::move(tables))})});
  };
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"stsz count", [&] { tables_file({leaf("stsz", words({0, 0, huge})), chunk_offsets({0})}); }},
      {"stsz default size count", [&] { tables_file({leaf("stsz", words({0, 1, huge})), leaf("stsc", words({0, 1, 1, huge, 1})), chunk_offsets({0})}); }},
      {"stz2 count", [&] { tables_file({leaf("stz2", words({0, 4, huge}))}); }},
      {"stts runs", [&] { tables_file({leaf("stsz", words({0, 0, 1, 1})), leaf("stts", words({0, huge, huge, 1, huge, 2}))}); }},
      {"stsc entries", [&] { tables_file({leaf("stsz", words({0, 0, 1, 1})), leaf("stsc", words({0, huge})), chunk_offsets({0})}); }},
      {"chunk count", [&] { tables_file({leaf("stsz", words({0, 0, 1, 1})), leaf("stsc", words({0, 1, 1, 0, 1})), leaf("co64", words({0, huge}))}); }},
      {"ctts and stss", [&] { tables_file({leaf("stsz", words({0, 0, 1, 1})), leaf("ctts", words({0, huge, huge, 1})), leaf("stss", words({0, huge}))}); }},
      {"elst entries", [&] { write_boxes(path, {container("moov", {mvhd_box(1000), trak_box(1, "vide", 1, {}, container("edts", {leaf("elst", words({0x01000000, huge}))}))})}); }},
      {"moov size past the end", [&] { write_bytes(path, concat({words({1}), text_bytes("moov"), words({0x7FFFFFFF, huge})})); }},
      {"truncated file", [&] {
         tables_file({leaf("stsz", words({0, 0, 2, 1, 1})), leaf("stsc", words({0, 1, 1, 2, 1})), chunk_offsets({0})});
         std::filesystem::resize_file(path, std::filesystem::file_size(path) - 30);
       }},
      {"size 0 and size 1 boxes", [&] { write_bytes(path, concat({words({0}), text_bytes("moov"), words({1}), text_bytes("trak"), words({0, 0}), words({0}), text_bytes("mvhd")})); }},
      // A sample that claims 4 GiB of a file of 1.6 KB.
      {"sample past the end", [&] {
         tables_file({leaf("stsz", words({0, 0, 3, 100, huge, 100})), leaf("stsc", words({0, 1, 1, 3, 1})),
                      chunk_offsets({0}), leaf("free", Bytes(1200, 0))});
       }},
      // Each of many tracks claims one sample per byte of the file: together they claim
      // hundreds of times the file.
      {"many tracks of the whole file", [&] { write_bytes(path, many_tracks_file(300)); }},
      {"trun count without entries", [&] {
         write_boxes(path, {fragmented_moov({1}, {trex_box(1, 1, 0, 0)}),
                            moof_box({{tfhd_box(1, 0), trun_box(0, huge)}})});
       }},
      {"trun count past its payload", [&] {
         write_boxes(path, {fragmented_moov({1}, {}), moof_box({{tfhd_box(1, 0), trun_box(0x200, huge, words({1, 2}))}})});
       }},
      {"many fragments of the whole file", [&] {
         std::vector<Mp4Box> boxes{fragmented_moov({1, 2}, {trex_box(1, 1, 1, 0), trex_box(2, 1, 1, 0)})};
         for (int i = 0; i < 2000; ++i) {
           boxes.push_back(moof_box({{tfhd_box(1, 0x1, words({0, 0})), trun_box(0, 100'000)},
                                     {tfhd_box(2, 0x1, words({0, 0})), trun_box(0, 100'000)}}));
         }
         write_boxes(path, boxes);
       }},
      {"fragment data before the file and past its end", [&] {
         write_boxes(path, {fragmented_moov({1}, {trex_box(1, 1, 10, 0)}),
                            moof_box({{tfhd_box(1, 0x20000), trun_box(0x1, 5, words({static_cast<std::uint32_t>(-1000)}))},
                                      {tfhd_box(1, 0x1, words({0xFFFFFFFF, 0xFFFFFFF0})), trun_box(0, 100)}})});
       }},
      {"nested depth", [&] {
         Bytes bytes;
         for (std::uint32_t level = 0; level < 200'000; ++level) {
           append_u32(bytes, 8 * (200'000 - level));
           append_fourcc(bytes, level == 0 ? FourCC("moov") : FourCC("trak"));
         }
         write_bytes(path, bytes);
       }},
  };
  for (const Case& c : cases) {
    c.make();
    expect_bounded_read(path, c.name);
  }
}

// A recording with 40 tracks is read whole, each track as ffprobe lists it. The same
// file, padded to 2 MB, with every sound track claiming one sample per byte of it, is
// read within the memory that the file's bytes can describe, not 40 times that.
TEST(Mp4Index, FortyTracksAreReadWholeAndClaimWithinOneBudget) {
  TempFolder folder;
  auto path = folder / "forty.mp4";
  std::string maps = "-map 0:v";
  for (int i = 0; i < 39; ++i) maps += " -map 1:a";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=duration=1 " + maps +
                         " -c:v libx264 -preset ultrafast -c:a aac " + shell_quoted(path)));
  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  ASSERT_EQ(index->tracks.size(), 40u);
  const std::vector<ProbedPacket> packets = probe_packets(path);
  for (std::size_t t = 0; t < 40; ++t) {
    const std::vector<ProbedPacket> probed = stream_packets(packets, static_cast<int>(t));
    const std::vector<Mp4Sample>& samples = index->tracks[t].samples;
    ASSERT_EQ(samples.size(), probed.size()) << "track " << t;
    for (std::size_t i = 0; i < probed.size(); ++i) {
      EXPECT_EQ(samples[i].offset, probed[i].pos) << "track " << t << " sample " << i;
      EXPECT_EQ(samples[i].size, probed[i].size) << "track " << t << " sample " << i;
    }
  }

  const std::uint32_t length = 2 << 20;
  Mp4Box moov = index->moov;
  std::size_t claiming = 0;
  for (Mp4Box& trak : *moov.children) {
    Mp4Box* mdia = first_child(trak, "mdia");
    if (trak.type != FourCC("trak") || first_child(*mdia, "hdlr")->payload[11] != 'n') continue;  // "soun"
    Mp4Box* stbl = first_child(*first_child(*mdia, "minf"), "stbl");
    ++claiming;
    *stbl = container("stbl", {*first_child(*stbl, "stsd"), leaf("stts", words({0, 1, length, 1})),
                               leaf("stsz", words({0, 1, length})), leaf("stsc", words({0, 1, 1, length, 1})),
                               chunk_offsets({0})});
  }
  ASSERT_EQ(claiming, 39u);
  const std::vector<TopBox> top = index->top_boxes;
  ASSERT_EQ(top.back().type, FourCC("moov"));
  Bytes bytes = read_bytes(path);
  bytes.resize(top.back().offset);
  bytes = concat({bytes, box_to_bytes(moov)});
  const Bytes padding = box_to_bytes(leaf("free", Bytes(length - bytes.size() - 8, 0)));
  write_bytes(path, concat({bytes, padding}));
  ASSERT_EQ(std::filesystem::file_size(path), length);
  expect_bounded_read(path, "forty tracks of the whole file");
}

// Every input that once made the fuzzer fail, and hostile files kept small, stay cases
// here.
TEST(Mp4Index, EarlierFuzzerFindingsReadWithinBoundedMemory) {
  // The folder is kept in the tree: a missing one fails here rather than passing unread.
  std::filesystem::path folder = std::filesystem::path(FOTARIUM_MEDIA_FIXTURES) / "mp4_index_fuzz";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    expect_bounded_read(entry.path(), entry.path().filename().c_str());
  }
}

}  // namespace
}  // namespace fotarium::media
