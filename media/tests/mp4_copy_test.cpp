#include "media/mp4_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/persist/file_io.h"
#include "media/tests/mp4_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

// ---- Helpers -----------------------------------------------------------------------------

struct FramePacket {
  int stream = 0;
  std::string line;  // dts, pts, duration, size and hash as framemd5 prints them
  std::string size_and_hash;
};

// ffmpeg's framemd5 of every packet, copied without decoding; header lines that describe
// the streams (time bases, codec configuration hashes) are kept, the writer's name is not.
struct FrameHashes {
  std::vector<std::string> header;
  std::vector<FramePacket> packets;

  std::vector<std::string> size_and_hash(int stream) const {
    std::vector<std::string> result;
    for (const FramePacket& packet : packets) {
      if (packet.stream == stream) result.push_back(packet.size_and_hash);
    }
    return result;
  }
};

FrameHashes frame_hashes(const std::filesystem::path& path) {
  FrameHashes hashes;
  auto output = core::command_output("ffmpeg -nostdin -v error -i " + shell_quoted(path) +
                                     " -map 0 -c copy -f framemd5 - 2>/dev/null");
  if (!output) {
    ADD_FAILURE() << "ffmpeg framemd5 failed on " << path;
    return hashes;
  }
  for (const std::string& line : core::lines_of(*output)) {
    if (line.empty() || line.starts_with("#software")) continue;
    if (line[0] == '#') {
      hashes.header.push_back(line);
      continue;
    }
    FramePacket packet;
    packet.stream = std::stoi(line);
    packet.line = line;
    // stream, dts, pts, duration, size, hash, then any side data (such as the samples to
    // skip that an edit list gives the first sound packet)
    std::size_t comma = 0;
    for (int field = 0; field < 4; ++field) comma = line.find(',', comma) + 1;
    std::size_t hash_end = line.find(',', line.find(',', comma) + 1);
    packet.size_and_hash = line.substr(comma, hash_end == std::string::npos ? std::string::npos : hash_end - comma);
    hashes.packets.push_back(packet);
  }
  return hashes;
}

// What ffmpeg says when it decodes the whole file; empty when it decodes cleanly.
std::string decode_errors(const std::filesystem::path& path) {
  core::CommandResult result =
      core::run_command("ffmpeg -nostdin -v error -i " + shell_quoted(path) + " -map 0 -f null - 2>&1");
  return result.status == 0 ? result.output : "exit " + std::to_string(result.status) + ": " + result.output;
}

std::vector<TopBox> top_boxes_of(const std::filesystem::path& path) {
  core::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  auto boxes = list_top_boxes(file.get());
  EXPECT_TRUE(boxes.has_value());
  return boxes.value_or(std::vector<TopBox>{});
}

std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path().filename());
  std::sort(entries.begin(), entries.end());
  return entries;
}

CopySegment whole_track(const Mp4Index& index, std::size_t source, std::size_t track) {
  return {source, track, 0, index.tracks[track].samples.size(), index.tracks[track].edit_media_time};
}

struct ProgressLog {
  std::vector<double> values;
  std::function<void(double)> callback() {
    return [this](double value) { values.push_back(value); };
  }
};

std::uint32_t chunk_count(const Mp4Index& index) {
  std::uint32_t chunks = 0;
  for (const Mp4Track& track : index.tracks) {
    const Mp4Box* stbl = first_child(*first_child(*first_child(track.trak, "mdia"), "minf"), "stbl");
    chunks += load_u32(first_child(*stbl, "co64")->payload, 4);
  }
  return chunks;
}

const Mp4Box& stbl_of(const Mp4Track& track) {
  return *first_child(*first_child(*first_child(track.trak, "mdia"), "minf"), "stbl");
}

// Clips made once for the suite by ffmpeg.
class Mp4Copy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    std::string video = "-f lavfi -i testsrc=size=160x120:rate=25:duration=3 ";
    std::string sound48 = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:a aac -b:a 64k ";
    ASSERT_TRUE(run_ffmpeg(video + sound48 + "-c:v libx264 -preset veryfast -bf 2 -g 12 -pix_fmt yuv420p " +
                           shell_quoted(clip("h264.mp4"))));
    ASSERT_TRUE(run_ffmpeg(video + "-c:v libx265 -x265-params log-level=error:bframes=2:keyint=10 -tag:v hvc1 " +
                           "-pix_fmt yuv420p " + shell_quoted(clip("hevc.mov"))));
    ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=96x64:rate=25:duration=2 "
                           "-f lavfi -i sine=frequency=300:sample_rate=44100:duration=2 -c:a aac -b:a 64k "
                           "-c:v libx264 -preset veryfast -bf 0 -g 10 -pix_fmt yuv420p " +
                           shell_quoted(clip("small44k.mp4"))));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::filesystem::path clip(const char* name) { return *folder_ / name; }
  static Mp4Index index_of(const char* name) {
    auto index = mp4_read_index(clip(name));
    EXPECT_TRUE(index.has_value()) << name;
    return index.value_or(Mp4Index{});
  }

  TempFolder out_;
  std::atomic<bool> cancel_{false};

 private:
  static inline TempFolder* folder_ = nullptr;
};

// ---- Whole files, trims and joins, judged by ffmpeg ---------------------------------------

TEST_F(Mp4Copy, AWholeFileCopyHasTheSourcesPacketsAndLayout) {
  for (const char* name : {"h264.mp4", "hevc.mov"}) {
    SCOPED_TRACE(name);
    Mp4Index source = index_of(name);
    std::vector<std::vector<CopySegment>> plan;
    for (std::size_t t = 0; t < source.tracks.size(); ++t) plan.push_back({whole_track(source, 0, t)});
    auto path = out_ / (std::string("copy-") + name);
    ProgressLog progress;
    auto written = mp4_copy_write(path, std::span(&source, 1), plan, cancel_, progress.callback());
    ASSERT_TRUE(written.has_value()) << written.error();

    FrameHashes before = frame_hashes(clip(name));
    FrameHashes after = frame_hashes(path);
    EXPECT_EQ(after.header, before.header);
    ASSERT_EQ(after.packets.size(), before.packets.size());
    for (int stream = 0; stream < static_cast<int>(source.tracks.size()); ++stream) {
      std::vector<std::string> theirs, ours;
      for (const FramePacket& p : before.packets) if (p.stream == stream) theirs.push_back(p.line);
      for (const FramePacket& p : after.packets) if (p.stream == stream) ours.push_back(p.line);
      EXPECT_EQ(ours, theirs) << "stream " << stream;
    }
    EXPECT_EQ(decode_errors(path), "");

    // ftyp (the source's, unchanged), then mdat with a 64-bit size, then moov.
    std::vector<TopBox> top = top_boxes_of(path);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].type, FourCC("ftyp"));
    EXPECT_EQ(top[1].type, FourCC("mdat"));
    EXPECT_EQ(top[2].type, FourCC("moov"));
    auto copy = mp4_read_index(path);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->ftyp, source.ftyp);
    Bytes bytes = read_bytes(path);
    EXPECT_EQ(load_u32(bytes, top[1].offset), 1u);
    std::uint64_t sample_bytes = 0;
    for (const Mp4Track& track : copy->tracks) {
      for (const Mp4Sample& sample : track.samples) {
        sample_bytes += sample.size;
        EXPECT_GE(sample.offset, top[1].offset + 16);
        EXPECT_LE(sample.offset + sample.size, top[2].offset);
      }
      EXPECT_NE(first_child(stbl_of(track), "co64"), nullptr);
      EXPECT_EQ(first_child(stbl_of(track), "stco"), nullptr);
    }
    EXPECT_EQ(load_u64(bytes, top[1].offset + 8), 16 + sample_bytes);
    EXPECT_EQ(top[1].size, 16 + sample_bytes);

    // One report per chunk, below 0.98 and growing, then 1.
    ASSERT_EQ(progress.values.size(), chunk_count(*copy) + 1);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_DOUBLE_EQ(progress.values[progress.values.size() - 2], 0.98);
    EXPECT_EQ(progress.values.back(), 1.0);
    EXPECT_EQ(folder_entries(out_.path()).size(), 1u + (std::string(name) == "hevc.mov"));
  }
}

TEST_F(Mp4Copy, TrimsOnKeyframesGiveTheSourcesPacketsOfThatRange) {
  Mp4Index source = index_of("h264.mp4");
  const Mp4Track& video = source.tracks[0];
  const Mp4Track& sound = source.tracks[1];
  // Two sections, joined: 0.5–1.2 s and 2.0–2.6 s.
  KeyframeRange a = track_keyframe_range(video, 0.5, 1.2);
  KeyframeRange b = track_keyframe_range(video, 2.0, 2.6);
  SampleRange sa = track_sample_range(sound, a.start_time, a.end_time);
  SampleRange sb = track_sample_range(sound, b.start_time, b.end_time);
  ASSERT_LT(a.end, b.first + 1);
  std::vector<std::vector<CopySegment>> plan{
      {{0, 0, a.first, a.end, video.edit_media_time}, {0, 0, b.first, b.end, 0}},
      {{0, 1, sa.first, sa.end, sound.edit_media_time}, {0, 1, sb.first, sb.end, 0}}};
  auto path = out_ / "trim.mp4";
  ASSERT_TRUE(mp4_copy_write(path, std::span(&source, 1), plan, cancel_, {}).has_value());

  FrameHashes before = frame_hashes(clip("h264.mp4"));
  FrameHashes after = frame_hashes(path);
  auto slice = [](const std::vector<std::string>& all, std::size_t first, std::size_t end) {
    return std::vector<std::string>(all.begin() + first, all.begin() + end);
  };
  std::vector<std::string> video_before = before.size_and_hash(0), sound_before = before.size_and_hash(1);
  std::vector<std::string> expected_video = slice(video_before, a.first, a.end);
  for (const std::string& s : slice(video_before, b.first, b.end)) expected_video.push_back(s);
  std::vector<std::string> expected_sound = slice(sound_before, sa.first, sa.end);
  for (const std::string& s : slice(sound_before, sb.first, sb.end)) expected_sound.push_back(s);
  EXPECT_EQ(after.size_and_hash(0), expected_video);
  EXPECT_EQ(after.size_and_hash(1), expected_sound);
  EXPECT_EQ(decode_errors(path), "");

  // The trimmed video starts on a key frame and lasts as long as its samples.
  auto copy = mp4_read_index(path);
  ASSERT_TRUE(copy.has_value());
  EXPECT_TRUE(copy->tracks[0].samples.front().sync);
  EXPECT_EQ(copy->tracks[0].samples.size(), (a.end - a.first) + (b.end - b.first));
}

TEST_F(Mp4Copy, SegmentsOfOtherDescriptionsAndRatesJoinOneTrack) {
  // Video of two sizes (two sample descriptions) and sound at 48000 Hz followed by sound at
  // 44100 Hz, whose durations become 48000 ticks.
  std::vector<Mp4Index> sources{index_of("h264.mp4"), index_of("small44k.mp4")};
  std::vector<std::vector<CopySegment>> plan{
      {whole_track(sources[0], 0, 0), whole_track(sources[1], 1, 0)},
      {whole_track(sources[0], 0, 1), {1, 1, 0, sources[1].tracks[1].samples.size(), 0}}};
  auto path = out_ / "joined.mp4";
  ASSERT_TRUE(mp4_copy_write(path, sources, plan, cancel_, {}).has_value());
  auto copy = mp4_read_index(path);
  ASSERT_TRUE(copy.has_value());
  ASSERT_EQ(copy->tracks.size(), 2u);

  const Mp4Track& video = copy->tracks[0];
  const Mp4Box* stsd = first_child(stbl_of(video), "stsd");
  EXPECT_EQ(load_u32(stsd->payload, 4), 2u);
  const Bytes& stsc = first_child(stbl_of(video), "stsc")->payload;
  // Chunk descriptions: 1 for the first source's samples, 2 for the second's; a chunk
  // never mixes them, so every chunk's samples come from one source.
  std::size_t first_count = sources[0].tracks[0].samples.size();
  std::uint32_t entries = load_u32(stsc, 4);
  std::vector<std::uint32_t> descriptions;
  for (std::uint32_t i = 0; i < entries; ++i) descriptions.push_back(load_u32(stsc, 16 + 12 * i));
  EXPECT_EQ(descriptions.front(), 1u);
  EXPECT_EQ(descriptions.back(), 2u);
  EXPECT_TRUE(std::is_sorted(descriptions.begin(), descriptions.end()));
  EXPECT_EQ(video.samples.size(), first_count + sources[1].tracks[0].samples.size());

  const Mp4Track& sound = copy->tracks[1];
  EXPECT_EQ(sound.timescale, 48000u);
  std::size_t first_sound = sources[0].tracks[1].samples.size();
  EXPECT_EQ(sound.samples[first_sound - 1].duration, sources[0].tracks[1].samples.back().duration);
  EXPECT_EQ(sound.samples[first_sound].duration, 1024u * 48000 / 44100);  // 1114, truncated
  EXPECT_EQ(load_u32(first_child(stbl_of(sound), "stsd")->payload, 4), 2u);

  // The joined packets are the sources' packets, in order.
  std::vector<std::string> expected = frame_hashes(clip("h264.mp4")).size_and_hash(1);
  for (const std::string& s : frame_hashes(clip("small44k.mp4")).size_and_hash(1)) expected.push_back(s);
  EXPECT_EQ(frame_hashes(path).size_and_hash(1), expected);
}

// ---- Layout rules on hand-built sources ---------------------------------------------------

// A file without `ftyp`: mdat holding `samples` samples of `size` bytes (byte value =
// sample number), then a moov with one track of the handler, timescale and durations.
struct HandBuilt {
  std::uint32_t timescale = 1000;
  FourCC handler = "soun";
  std::uint32_t samples = 4;
  std::uint32_t size = 10;
  std::uint32_t duration = 100;
};

std::filesystem::path write_hand_built(const std::filesystem::path& path, const HandBuilt& layout) {
  Bytes mdat;
  for (std::uint32_t i = 0; i < layout.samples; ++i) mdat.insert(mdat.end(), layout.size, static_cast<std::uint8_t>(i));
  std::vector<Mp4Box> tables{
      leaf("stsd", concat({words({0, 1}), words({16}), text_bytes("mp4a"), words({0, 1})})),
      leaf("stts", words({0, 1, layout.samples, layout.duration})),
      leaf("stsz", words({0, layout.size, layout.samples})),
      leaf("stsc", words({0, 1, 1, layout.samples, 1})),
      leaf("stco", words({0, 1, 8})),
  };
  write_boxes(path, {leaf("mdat", mdat), container("moov", {mvhd_box(layout.timescale, 0, 2),
                                                           trak_box(1, layout.handler, layout.timescale, tables)})});
  return path;
}

TEST_F(Mp4Copy, WithoutSourceFtypAndWithAnEmptyFirstTrack) {
  auto source_path = write_hand_built(out_ / "plain.mp4", {});
  auto source = mp4_read_index(source_path);
  ASSERT_TRUE(source.has_value()) << source.error();
  // The first plan entry has no segments: the one written track gets id 2.
  std::vector<std::vector<CopySegment>> plan{{}, {{0, 0, 1, 99, 0}}, {}};
  auto path = out_ / "out.mp4";
  ASSERT_TRUE(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).has_value());
  Bytes bytes = read_bytes(path);
  Bytes expected_ftyp = concat({words({32}), text_bytes("ftypisom"), words({512}), text_bytes("isomiso2avc1mp41")});
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 32), expected_ftyp);

  auto copy = mp4_read_index(path);
  ASSERT_TRUE(copy.has_value());
  ASSERT_EQ(copy->tracks.size(), 1u);
  EXPECT_EQ(copy->tracks[0].track_id, 2u);
  const Bytes& mvhd = first_child(copy->moov, "mvhd")->payload;
  EXPECT_EQ(load_u32(mvhd, mvhd.size() - 4), 4u);
  // Samples 1..3 (the end is clamped to the sample count), each a run of its number.
  ASSERT_EQ(copy->tracks[0].samples.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Mp4Sample& sample = copy->tracks[0].samples[i];
    EXPECT_EQ(bytes[sample.offset], i + 1);
    EXPECT_EQ(bytes[sample.offset + sample.size - 1], i + 1);
  }
  // The track's tables: all sync, no composition offsets, so no stss and no ctts.
  const Mp4Box& stbl = stbl_of(copy->tracks[0]);
  EXPECT_EQ(first_child(stbl, "stss"), nullptr);
  EXPECT_EQ(first_child(stbl, "ctts"), nullptr);
}

TEST_F(Mp4Copy, MediaTimeOfTheFirstSegmentBecomesTheEditList) {
  auto source_path = write_hand_built(out_ / "sound.mp4", {.timescale = 48000, .samples = 10, .duration = 1024});
  auto source = mp4_read_index(source_path);
  ASSERT_TRUE(source.has_value());
  std::vector<std::vector<CopySegment>> plan{{{0, 0, 0, 10, 1024}, {0, 0, 0, 2, 5000}}};
  auto path = out_ / "edit.mp4";
  ASSERT_TRUE(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).has_value());
  auto copy = mp4_read_index(path);
  ASSERT_TRUE(copy.has_value());
  const Mp4Track& track = copy->tracks[0];
  EXPECT_EQ(track.edit_media_time, 1024);
  const Bytes& elst = first_child(*first_child(track.trak, "edts"), "elst")->payload;
  EXPECT_EQ(elst[0], 1);
  EXPECT_EQ(load_u32(elst, 4), 1u);
  EXPECT_EQ(load_u64(elst, 8), 12u * 1024 - 1024);  // movie and track timescale are equal
  EXPECT_EQ(static_cast<std::int64_t>(load_u64(elst, 16)), 1024);
  EXPECT_EQ(load_u32(elst, 24), 0x00010000u);
  // `edts` sits where `mdia` was: after `tkhd`.
  EXPECT_EQ(track.trak.children->at(1).type, FourCC("edts"));
}

TEST_F(Mp4Copy, DurationsOf2To32TicksWidenTheHeadersToVersion1) {
  auto source_path = write_hand_built(out_ / "long.mp4", {.timescale = 1000, .samples = 3, .duration = 0x7000'0000});
  auto source = mp4_read_index(source_path);
  ASSERT_TRUE(source.has_value());
  std::vector<std::vector<CopySegment>> plan{{whole_track(*source, 0, 0)}};
  auto path = out_ / "long-copy.mp4";
  ASSERT_TRUE(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).has_value());
  auto copy = mp4_read_index(path);
  ASSERT_TRUE(copy.has_value());
  std::uint64_t total = 3ull * 0x7000'0000;
  const Mp4Box* mvhd = first_child(copy->moov, "mvhd");
  const Mp4Box* tkhd = first_child(copy->tracks[0].trak, "tkhd");
  const Mp4Box* mdhd = first_child(*first_child(copy->tracks[0].trak, "mdia"), "mdhd");
  for (const Mp4Box* box : {mvhd, tkhd, mdhd}) {
    SCOPED_TRACE(std::string(box->type.view()));
    EXPECT_EQ(box->payload[0], 1);
    EXPECT_EQ(load_u64(box->payload, box == tkhd ? 28 : 24), total);
  }
  EXPECT_EQ(load_u32(tkhd->payload, 20), 1u);     // track id, at its version 1 place
  EXPECT_EQ(load_u32(tkhd->payload, 1) >> 8, 3u);  // flags kept
  EXPECT_EQ(copy->tracks[0].timescale, 1000u);
  EXPECT_EQ(copy->movie_timescale, 1000u);
}

TEST(Mp4CopyBoxes, SetBoxDurationRules) {
  // mvhd/mdhd: duration at 16 (v0) or 24 (v1); tkhd 4 bytes further.
  Mp4Box mdhd = leaf("mdhd", words({0x00000007, 11, 22, 600, 5, 0x55C40000}));
  set_box_duration(mdhd, 1234);
  EXPECT_EQ(mdhd.payload, words({0x00000007, 11, 22, 600, 1234, 0x55C40000}));
  set_box_duration(mdhd, 0x1'0000'0001);
  EXPECT_EQ(mdhd.payload, concat({words({0x01000007, 0, 11, 0, 22, 600, 1, 1, 0x55C40000})}));
  set_box_duration(mdhd, 5);
  EXPECT_EQ(mdhd.payload, concat({words({0x01000007, 0, 11, 0, 22, 600, 0, 5, 0x55C40000})}));

  Mp4Box tkhd = leaf("tkhd", words({0x00000003, 11, 22, 9, 0, 77, 0xABCD}));
  set_box_duration(tkhd, 0x2'0000'0000);
  EXPECT_EQ(tkhd.payload, words({0x01000003, 0, 11, 0, 22, 9, 0, 2, 0, 0xABCD}));

  // Payloads too short for the field stay as they are.
  for (Mp4Box box : {leaf("mvhd", words({0, 1, 2, 3})), leaf("tkhd", words({0, 1, 2, 3, 4})), leaf("mdhd"),
                     leaf("mvhd", words({0x01000000, 1, 2, 3, 4, 5, 6}))}) {
    Mp4Box before = box;
    set_box_duration(box, 0x1'0000'0000);
    EXPECT_EQ(box, before);
  }
}

TEST(Mp4CopyBoxes, SampleTablesAndEditLists) {
  std::vector<Mp4Sample> samples{{100, 5, 10, 0, true}, {105, 6, 10, -20, false}, {111, 7, 10, -20, false},
                                 {200, 8, 20, 40, true}};
  std::vector<Mp4Chunk> chunks{{0, 3, 100, 1}, {3, 1, 200, 1}};
  Mp4Box stsd = leaf("stsd", words({0, 0}));
  Mp4Box stbl = build_sample_table(stsd, samples, chunks);
  ASSERT_TRUE(stbl.children.has_value());
  std::vector<std::string> order;
  for (const Mp4Box& child : *stbl.children) order.emplace_back(child.type.view());
  EXPECT_EQ(order, (std::vector<std::string>{"stsd", "stts", "ctts", "stss", "stsc", "stsz", "co64"}));
  EXPECT_EQ(first_child(stbl, "stts")->payload, words({0, 2, 3, 10, 1, 20}));
  EXPECT_EQ(first_child(stbl, "ctts")->payload,
            words({0x01000000, 3, 1, 0, 2, static_cast<std::uint32_t>(-20), 1, 40}));
  EXPECT_EQ(first_child(stbl, "stss")->payload, words({0, 2, 1, 4}));
  EXPECT_EQ(first_child(stbl, "stsc")->payload, words({0, 2, 1, 3, 1, 2, 1, 1}));
  EXPECT_EQ(first_child(stbl, "stsz")->payload, words({0, 0, 4, 5, 6, 7, 8}));
  EXPECT_EQ(first_child(stbl, "co64")->payload, words({0, 2, 0, 100, 0, 200}));

  // Only positive offsets: ctts version 0.
  samples[1].composition_offset = samples[2].composition_offset = 20;
  EXPECT_EQ(first_child(build_sample_table(stsd, samples, chunks), "ctts")->payload[0], 0);

  // No samples: the four tables that are always there, empty.
  Mp4Box empty = build_sample_table(stsd, {}, {});
  order.clear();
  for (const Mp4Box& child : *empty.children) order.emplace_back(child.type.view());
  EXPECT_EQ(order, (std::vector<std::string>{"stsd", "stts", "stsc", "stsz", "co64"}));
  EXPECT_EQ(first_child(empty, "stsz")->payload, words({0, 0, 0}));

  EXPECT_EQ(box_to_bytes(build_edts(0x1'0000'0002, -1)),
            concat({words({44}), text_bytes("edts"), words({36}), text_bytes("elst"),
                    words({0x01000000, 1, 1, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0x00010000})}));
  EXPECT_EQ(full_box_header(1, 0x030201), (Bytes{1, 3, 2, 1}));
}

// ---- Fragmented sources --------------------------------------------------------------------

TEST_F(Mp4Copy, FragmentedSourcesCopyWithAllTheirPackets) {
  for (const char* flags : {"+frag_keyframe+empty_moov", "+frag_keyframe+empty_moov+default_base_moof+global_sidx",
                            "+frag_keyframe+separate_moof"}) {
    SCOPED_TRACE(flags);
    auto source_path = out_ / "fragmented.mp4";
    ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=3 "
                           "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:a aac -b:a 64k "
                           "-c:v libx264 -preset veryfast -bf 2 -g 12 -pix_fmt yuv420p -movflags " +
                           std::string(flags) + " " + shell_quoted(source_path)));
    auto source = mp4_read_index(source_path);
    ASSERT_TRUE(source.has_value()) << source.error();
    std::vector<std::vector<CopySegment>> plan;
    for (std::size_t t = 0; t < source->tracks.size(); ++t) plan.push_back({whole_track(*source, 0, t)});
    auto path = out_ / "copy.mp4";
    ASSERT_TRUE(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).has_value());

    FrameHashes before = frame_hashes(source_path);
    FrameHashes after = frame_hashes(path);
    ASSERT_EQ(after.packets.size(), before.packets.size());
    ASSERT_GT(after.packets.size(), 100u);
    for (int stream = 0; stream < 2; ++stream) EXPECT_EQ(after.size_and_hash(stream), before.size_and_hash(stream));
    EXPECT_EQ(decode_errors(path), "");
    // The copy keeps its samples in its own tables.
    auto copy = mp4_read_index(path);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(first_child(copy->moov, "mvex"), nullptr);
    std::vector<TopBox> top = top_boxes_of(path);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[2].type, FourCC("moov"));
  }
}

TEST_F(Mp4Copy, AnIndexWithoutSamplesIsNothingToCopy) {
  // The first part of a fragmented file alone: tracks, but no fragments.
  auto source_path = out_ / "init.mp4";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v libx264 -preset veryfast "
                         "-movflags +frag_keyframe+empty_moov " + shell_quoted(source_path)));
  std::vector<TopBox> top = top_boxes_of(source_path);
  ASSERT_GE(top.size(), 3u);
  ASSERT_EQ(top[1].type, FourCC("moov"));
  std::filesystem::resize_file(source_path, top[1].offset + top[1].size);
  auto source = mp4_read_index(source_path);
  ASSERT_TRUE(source.has_value()) << source.error();
  ASSERT_EQ(source->tracks.size(), 1u);
  std::vector<std::vector<CopySegment>> plan{{whole_track(*source, 0, 0)}};
  auto path = out_ / "empty.mp4";
  EXPECT_EQ(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).error(), "Nothing to copy.");
  EXPECT_EQ(folder_entries(out_.path()), std::vector<std::filesystem::path>{"init.mp4"});
}

// ---- Memory --------------------------------------------------------------------------------

TEST_F(Mp4Copy, SamplesOfAnySizePassThroughABoundedBuffer) {
  // Samples larger than the output buffer are copied whole.
  auto large_path = write_hand_built(out_ / "large.mp4", {.samples = 2, .size = 9 * 1024 * 1024 + 7});
  auto large = mp4_read_index(large_path);
  ASSERT_TRUE(large.has_value()) << large.error();
  std::vector<std::vector<CopySegment>> plan{{whole_track(*large, 0, 0)}};
  auto copy_path = out_ / "large-copy.mp4";
  EXPECT_TRUE(runs_within_memory(48ull << 20, [&] {
    return mp4_copy_write(copy_path, std::span(&*large, 1), plan, cancel_, {}).has_value();
  }));
  auto copy = mp4_read_index(copy_path);
  ASSERT_TRUE(copy.has_value()) << copy.error();
  ASSERT_EQ(copy->tracks[0].samples.size(), 2u);
  Bytes bytes = read_bytes(copy_path);
  for (std::size_t i = 0; i < 2; ++i) {
    const Mp4Sample& sample = copy->tracks[0].samples[i];
    EXPECT_EQ(sample.size, 9u * 1024 * 1024 + 7);
    EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(sample.offset),
                            bytes.begin() + static_cast<std::ptrdiff_t>(sample.offset + sample.size),
                            [&](std::uint8_t b) { return b == i; }));
  }
  std::filesystem::remove(large_path);
  std::filesystem::remove(copy_path);

  // A sample that claims 4 GiB of a file of 1.6 KB is read piece by piece until the
  // file ends, and nothing of the copy stays.
  auto small_path = write_hand_built(out_ / "small.mp4", {.samples = 4, .size = 400});
  auto small = mp4_read_index(small_path);
  ASSERT_TRUE(small.has_value()) << small.error();
  small->tracks[0].samples[1].size = 0xFFFFFFFF;
  plan = {{whole_track(*small, 0, 0)}};
  auto path = out_ / "out.mp4";
  EXPECT_TRUE(runs_within_memory(64ull << 20, [&] {
    auto written = mp4_copy_write(path, std::span(&*small, 1), plan, cancel_, {});
    return !written && written.error() == end_of_file_error();
  }));

  // Memory that cannot be had once the copy has made its file (here for a copy of an
  // index with 8 MiB of other boxes) is the copy's error, and the file goes.
  if (!allocation_failures_testable) GTEST_SKIP() << "allocations do not fail under AddressSanitizer";
  small = mp4_read_index(small_path);
  ASSERT_TRUE(small.has_value());
  small->moov.children->push_back(leaf("skip", Bytes(8 << 20, 0)));
  EXPECT_TRUE(runs_within_memory(6ull << 20, [&] {
    auto written = mp4_copy_write(path, std::span(&*small, 1), plan, cancel_, {});
    return !written && written.error() == "Cannot allocate memory (os error 12)";
  }));
  EXPECT_EQ(folder_entries(out_.path()), std::vector<std::filesystem::path>{"small.mp4"});
}

// ---- Failures leave nothing behind ---------------------------------------------------------

TEST_F(Mp4Copy, FailuresAndCancelsLeaveNoOutputAndKeepAnEarlierFile) {
  auto source_path = write_hand_built(out_ / "source.mp4", {});
  auto source = mp4_read_index(source_path);
  ASSERT_TRUE(source.has_value());
  std::vector<std::vector<CopySegment>> plan{{whole_track(*source, 0, 0)}};
  auto path = out_ / "out.mp4";

  EXPECT_EQ(mp4_copy_write(path, {}, plan, cancel_, {}).error(), "Nothing to copy.");
  EXPECT_FALSE(std::filesystem::exists(path));

  // Cancelled before the first chunk: no output, and no progress but none.
  std::atomic<bool> cancelled{true};
  ProgressLog progress;
  EXPECT_EQ(mp4_copy_write(path, std::span(&*source, 1), plan, cancelled, progress.callback()).error(), "Cancelled");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(progress.values.empty());

  // A file already at the output keeps its bytes through a failed copy.
  write_bytes(path, text_bytes("earlier"));
  Mp4Index no_timescale = *source;
  no_timescale.tracks[0].timescale = 0;
  EXPECT_EQ(mp4_copy_write(path, std::span(&no_timescale, 1), plan, cancel_, {}).error(), "A track has no timescale.");
  Mp4Index no_description = *source;
  box_remove_children(*first_child(*first_child(*first_child(no_description.tracks[0].trak, "mdia"), "minf"), "stbl"),
                      "stsd");
  EXPECT_EQ(mp4_copy_write(path, std::span(&no_description, 1), plan, cancel_, {}).error(),
            "A track has no sample description.");
  // The source got shorter after it was indexed: reading its samples fails mid-way.
  std::filesystem::resize_file(source_path, 20);
  EXPECT_EQ(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).error(), end_of_file_error());
  EXPECT_EQ(read_bytes(path), text_bytes("earlier"));
  // A source that is gone.
  std::filesystem::remove(source_path);
  EXPECT_EQ(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).error(),
            "No such file or directory (os error 2)");
  EXPECT_EQ(folder_entries(out_.path()), std::vector<std::filesystem::path>{"out.mp4"});
}

TEST_F(Mp4Copy, AnOutputOverItsOwnSourceReadsTheWholeSourceFirst) {
  // The output replaces its source only once complete, so the source's samples are all
  // read from the file as it was.
  auto path = write_hand_built(out_ / "in-place.mp4", {.samples = 6, .size = 1000});
  auto source = mp4_read_index(path);
  ASSERT_TRUE(source.has_value());
  std::vector<std::vector<CopySegment>> plan{{{0, 0, 2, 6, 0}}};
  ASSERT_TRUE(mp4_copy_write(path, std::span(&*source, 1), plan, cancel_, {}).has_value());
  auto copy = mp4_read_index(path);
  ASSERT_TRUE(copy.has_value());
  ASSERT_EQ(copy->tracks[0].samples.size(), 4u);
  Bytes bytes = read_bytes(path);
  for (std::size_t i = 0; i < 4; ++i) {
    const Mp4Sample& sample = copy->tracks[0].samples[i];
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(sample.offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(sample.offset + sample.size)),
              Bytes(1000, static_cast<std::uint8_t>(i + 2)));
  }
  EXPECT_EQ(folder_entries(out_.path()), std::vector<std::filesystem::path>{"in-place.mp4"});
}

TEST_F(Mp4Copy, CancelBetweenChunksRemovesThePartialOutput) {
  Mp4Index source = index_of("h264.mp4");
  std::vector<std::vector<CopySegment>> plan{{whole_track(source, 0, 0)}, {whole_track(source, 0, 1)}};
  auto path = out_ / "cancelled.mp4";
  std::atomic<bool> cancel{false};
  int reports = 0;
  auto result = mp4_copy_write(path, std::span(&source, 1), plan, cancel, [&](double) {
    if (++reports == 3) cancel = true;
  });
  EXPECT_EQ(result.error(), "Cancelled");
  EXPECT_EQ(reports, 3);
  EXPECT_TRUE(folder_entries(out_.path()).empty());
}

}  // namespace
}  // namespace fotarium::media
