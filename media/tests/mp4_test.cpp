#include "media/mp4.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/tests/temp_folder.h"
#include "media/tests/mp4_fixtures.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

// ---- The index against ffprobe ---------------------------------------------------------

struct VideoKind {
  const char* name;
  const char* extension;
  const char* video_args;
  bool with_sound;
};

const VideoKind video_kinds[] = {
    {"H264BFramesAac", "mp4", "-c:v libx264 -preset veryfast -bf 2 -g 12", true},
    {"H264NoBFrames", "mp4", "-c:v libx264 -preset veryfast -bf 0 -g 10", false},
    {"HevcBFramesAac", "mp4", "-c:v libx265 -x265-params log-level=error:bframes=3:keyint=12 -tag:v hvc1", true},
    {"H264BFramesAacQuickTime", "mov", "-c:v libx264 -preset veryfast -bf 3 -g 15", true},
    {"HevcNoBFramesQuickTime", "mov", "-c:v libx265 -x265-params log-level=error:bframes=0:keyint=8 -tag:v hvc1", false},
};

class IndexAgainstFfprobe : public ::testing::TestWithParam<VideoKind> {};

TEST_P(IndexAgainstFfprobe, EverySampleHasFfprobesOffsetSizeTimesAndKeyFlag) {
  const VideoKind& kind = GetParam();
  TempFolder folder;
  auto path = folder / (std::string("clip.") + kind.extension);
  std::string sound = kind.with_sound ? " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a aac -b:a 64k" : "";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=2" + sound + " " + kind.video_args +
                         " -pix_fmt yuv420p " + shell_quoted(path)));

  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  std::vector<ProbedPacket> packets = probe_packets(path);
  ASSERT_EQ(index->tracks.size(), kind.with_sound ? 2u : 1u);
  EXPECT_EQ(index->tracks[0].handler, FourCC("vide"));
  bool saw_composition_offset = false;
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
      EXPECT_EQ(sample.duration, probed[i].duration);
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
// of the file, whatever the file's tables claim.
void expect_bounded_read(const std::filesystem::path& path, const char* name) {
  std::uint64_t length = std::filesystem::file_size(path);
  std::uint64_t budget = 64ull * 1024 * 1024 + 32 * length;
  EXPECT_TRUE(runs_within_memory(budget, [&] {
    auto index = mp4_read_index(path);
    if (index) {
      for (const Mp4Track& track : index->tracks) {
        track_sync_times(track);
        track_keyframe_range(track, 0.5, 1.5);
        track_sample_range(track, 0.5, 1.5);
      }
    }
    return true;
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

// Every input that once made the fuzzer fail stays a case here.
TEST(Mp4Index, EarlierFuzzerFindingsReadWithinBoundedMemory) {
  std::filesystem::path folder = std::filesystem::path(FOTARIUM_MEDIA_FIXTURES) / "mp4_index_fuzz";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no findings kept";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    expect_bounded_read(entry.path(), entry.path().filename().c_str());
  }
}

}  // namespace
}  // namespace fotarium::media
