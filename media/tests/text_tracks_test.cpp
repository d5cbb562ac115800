#include "media/text_tracks.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/persist/file_io.h"
#include "media/tests/mp4_fixtures.h"
#include "media/tests/quicktime_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

std::vector<std::string> types_of(const std::vector<Mp4Box>& boxes) {
  std::vector<std::string> types;
  for (const Mp4Box& box : boxes) types.emplace_back(box.type.view());
  return types;
}

std::vector<std::string> top_types(const std::filesystem::path& path) {
  core::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  auto boxes = list_top_boxes(file.get());
  std::vector<std::string> types;
  for (const TopBox& box : boxes.value_or(std::vector<TopBox>{})) types.emplace_back(box.type.view());
  return types;
}

std::vector<std::uint32_t> durations_of(const Mp4Track& track) {
  std::vector<std::uint32_t> durations;
  for (const Mp4Sample& sample : track.samples) durations.push_back(sample.duration);
  return durations;
}

void expect_cues(const std::vector<TextCue>& cues, const std::vector<TextCue>& expected) {
  ASSERT_EQ(cues.size(), expected.size());
  for (std::size_t i = 0; i < cues.size(); ++i) {
    EXPECT_NEAR(cues[i].start, expected[i].start, 1e-9) << i;
    EXPECT_NEAR(cues[i].end, expected[i].end, 1e-9) << i;
    EXPECT_EQ(cues[i].text, expected[i].text) << i;
  }
}

// A 10-second movie made by ffmpeg, copied fresh for each test.
class TextTracks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new TempFolder();
    ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=10 "
                           "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 -c:a aac -b:a 64k "
                           "-c:v libx264 -preset veryfast -bf 2 -g 25 -pix_fmt yuv420p " +
                           shell_quoted(*clips_ / "movie.mp4")));
    ASSERT_TRUE(run_ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -c:a aac -b:a 64k " +
                           shell_quoted(*clips_ / "sound.m4a")));
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }
  std::filesystem::path fresh(const char* name) {
    auto path = folder_ / name;
    std::filesystem::copy_file(*clips_ / name, path);
    return path;
  }
  static Mp4Index index_of(const std::filesystem::path& path) {
    auto index = mp4_read_index(path);
    EXPECT_TRUE(index.has_value()) << path;
    return index.value_or(Mp4Index{});
  }

  TempFolder folder_;

 private:
  static inline TempFolder* clips_ = nullptr;
};

// ---- Written tracks as ffmpeg and our readers see them -----------------------------------

TEST_F(TextTracks, SubtitlesAndChaptersReadBackThroughFfprobeAndOurReaders) {
  auto path = fresh("movie.mp4");
  Bytes before = read_bytes(path);
  std::string before_video = core::command_output("ffmpeg -nostdin -v error -i " + shell_quoted(path) +
                                                  " -map 0:v -c copy -f framemd5 -").value_or("none");
  std::vector<TextCue> captions{{1.0, 2.5, "First line"}, {4.0, 5.25, "Zweite Zeile – ü"}};
  std::vector<ChapterEntry> chapters{{0.0, "Opening"}, {3.5, "Middle"}, {7.0, "End"}};
  ASSERT_TRUE(add_text_tracks(path, captions, chapters).has_value());
  expect_readable(path);

  // ffmpeg reads the captions from the tx3g track, with the entry's font and size, and
  // the chapters through `chap`.
  auto srt = core::command_output("ffmpeg -nostdin -v error -i " + shell_quoted(path) + " -map 0:s -f srt -");
  ASSERT_TRUE(srt.has_value());
  EXPECT_EQ(*srt,
            "1\n00:00:01,000 --> 00:00:02,500\n<font face=\"Sans-Serif\" size=\"18\">First line</font>\n\n"
            "2\n00:00:04,000 --> 00:00:05,250\n<font face=\"Sans-Serif\" size=\"18\">Zweite Zeile – ü</font>\n\n");
  auto probed = core::command_output("ffprobe -v error -show_chapters -show_entries "
                                     "chapter=start_time,end_time:chapter_tags=title -of csv=p=0 " + shell_quoted(path));
  ASSERT_TRUE(probed.has_value());
  EXPECT_EQ(*probed, "0.000000,3.500000,Opening\n3.500000,7.000000,Middle\n7.000000,10.000000,End\n");
  auto handler = core::command_output("ffprobe -v error -select_streams s -show_entries stream_tags=handler_name "
                                      "-of csv=p=0 " + shell_quoted(path));
  EXPECT_EQ(handler.value_or(""), "SubtitleHandler\n");
  // The media did not move: the video's packets are those of before.
  EXPECT_EQ(core::command_output("ffmpeg -nostdin -v error -i " + shell_quoted(path) +
                                 " -map 0:v -c copy -f framemd5 -").value_or(""), before_video);

  Mp4Index index = index_of(path);
  expect_cues(read_subtitles(index), captions);
  std::vector<ChapterEntry> read = read_chapters(index);
  ASSERT_EQ(read.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(read[i].start, chapters[i].start, 1e-9);
    EXPECT_EQ(read[i].title, chapters[i].title);
  }

  // The file: what it had, the old index now `free`, then the new `mdat` and `moov`; the
  // bytes before the old index's type are unchanged.
  EXPECT_EQ(top_types(path), (std::vector<std::string>{"ftyp", "free", "mdat", "free", "mdat", "moov"}));
  Bytes after = read_bytes(path);
  ASSERT_GT(after.size(), before.size());
  auto old_moov = index_of(path).top_boxes[3];
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i >= old_moov.offset + 4 && i < old_moov.offset + 8) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }

  // Tracks: video, sound, subtitles (id 3), chapters (id 4); the video names the chapters.
  ASSERT_EQ(index.tracks.size(), 4u);
  EXPECT_EQ(index.tracks[2].handler, FourCC("sbtl"));
  EXPECT_EQ(index.tracks[3].handler, FourCC("text"));
  EXPECT_EQ(index.tracks[2].track_id, 3u);
  EXPECT_EQ(index.tracks[3].track_id, 4u);
  const Mp4Box* tref = first_child(index.tracks[0].trak, "tref");
  ASSERT_NE(tref, nullptr);
  EXPECT_EQ(first_child(*tref, "chap")->payload, words({4}));
  EXPECT_EQ(types_of(*index.tracks[0].trak.children), (std::vector<std::string>{"tkhd", "edts", "tref", "mdia"}));
  const Bytes& mvhd = first_child(index.moov, "mvhd")->payload;
  EXPECT_EQ(load_u32(mvhd, mvhd.size() - 4), 5u);
}

TEST_F(TextTracks, WrittenTrackLayout) {
  auto path = fresh("movie.mp4");
  ASSERT_TRUE(add_text_tracks(path, std::vector<TextCue>{{2.0, 3.0, "hello"}}, {}).has_value());
  Mp4Index index = index_of(path);
  ASSERT_EQ(index.tracks.size(), 3u);
  const Mp4Track& track = index.tracks[2];
  const Mp4Box& trak = track.trak;
  EXPECT_EQ(types_of(*trak.children), (std::vector<std::string>{"tkhd", "edts", "mdia"}));
  const Mp4Box& mdia = *first_child(trak, "mdia");
  EXPECT_EQ(types_of(*mdia.children), (std::vector<std::string>{"mdhd", "hdlr", "minf"}));
  const Mp4Box& minf = *first_child(mdia, "minf");
  EXPECT_EQ(types_of(*minf.children), (std::vector<std::string>{"nmhd", "dinf", "stbl"}));
  const Mp4Box& stbl = *first_child(minf, "stbl");
  EXPECT_EQ(types_of(*stbl.children), (std::vector<std::string>{"stsd", "stts", "stsc", "stsz", "co64"}));

  // A 10 s movie with one caption from 2 s to 3 s: empty 2000 ms, the text 1000 ms, empty
  // 7000 ms, in one chunk.
  EXPECT_EQ(durations_of(track), (std::vector<std::uint32_t>{2000, 1000, 7000}));
  EXPECT_EQ(track.timescale, 1000u);
  EXPECT_EQ(first_child(stbl, "stsc")->payload, words({0, 1, 1, 3, 1}));
  Bytes file = read_bytes(path);
  const Mp4Sample& text = track.samples[1];
  EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(text.offset),
                  file.begin() + static_cast<std::ptrdiff_t>(text.offset + text.size)),
            concat({Bytes{0, 5}, text_bytes("hello")}));
  EXPECT_EQ(track.samples[0].size, 2u);

  // tkhd: version 1, enabled and in the movie, 320 wide, 240 ÷ 6 high, movie-timescale
  // duration; mdhd: milliseconds, language "und"; hdlr named; the tx3g entry of 69 bytes.
  const Bytes& tkhd = first_child(trak, "tkhd")->payload;
  EXPECT_EQ(load_u32(tkhd, 0), 0x01000003u);
  EXPECT_EQ(load_u32(tkhd, tkhd.size() - 8), 320u << 16);
  EXPECT_EQ(load_u32(tkhd, tkhd.size() - 4), 40u << 16);
  EXPECT_EQ(load_u64(tkhd, 28), 10ull * index.movie_timescale);
  const Bytes& mdhd = first_child(mdia, "mdhd")->payload;
  EXPECT_EQ(mdhd, concat({words({0x01000000, 0, 0, 0, 0, 1000, 0, 10000}), Bytes{0x55, 0xC4, 0, 0}}));
  EXPECT_EQ(first_child(mdia, "hdlr")->payload,
            concat({words({0, 0}), text_bytes("sbtl"), words({0, 0, 0}), text_bytes("SubtitleHandler"), Bytes{0}}));
  EXPECT_EQ(box_to_bytes(*first_child(*first_child(minf, "dinf"), "dref")),
            concat({words({28}), text_bytes("dref"), words({0, 1, 12}), text_bytes("url "), words({1})}));
  EXPECT_EQ(box_to_bytes(build_tx3g_stsd()),
            concat({words({85}), text_bytes("stsd"), words({0, 1, 69}), text_bytes("tx3g"), Bytes(6, 0), Bytes{0, 1},
                    words({0}), Bytes{1, 0xFF}, words({0}), Bytes(8, 0), Bytes{0, 0, 0, 0, 0, 1, 0, 18},
                    words({0xFFFFFFFF, 23}), text_bytes("ftab"), Bytes{0, 1, 0, 1, 10}, text_bytes("Sans-Serif")}));
  EXPECT_EQ(first_child(stbl, "stsd")->payload, build_tx3g_stsd().payload);
}

// ---- Timing rules --------------------------------------------------------------------------

TEST_F(TextTracks, OverlappingAndEmptyCaptions) {
  auto path = fresh("movie.mp4");
  std::vector<TextCue> captions{
      {2.0, 4.0, "second starts inside the first"}, {1.0, 3.0, "first"}, {1.5, 2.5, "wholly inside"},
      {6.0, 6.0, "no length"}, {7.0, 6.0, "backwards"}, {-1.0, 0.5, "before zero"}};
  ASSERT_TRUE(add_text_tracks(path, captions, {}).has_value());
  expect_cues(read_subtitles(index_of(path)),
              {{0.0, 0.5, "before zero"}, {1.0, 3.0, "first"}, {3.0, 4.0, "second starts inside the first"}});
}

TEST_F(TextTracks, ChapterStartsAndTheChapterTrackIsNotTakenForSubtitles) {
  auto path = fresh("movie.mp4");
  // Two chapters at the same start: the first lasts 1 ms. The first chapter at 5 s: a
  // leading empty sample reads as a chapter at 0 with no title.
  ASSERT_TRUE(add_text_tracks(path, {}, std::vector<ChapterEntry>{{5.0, "A"}, {5.0, "B"}, {8.0, "C"}}).has_value());
  Mp4Index index = index_of(path);
  std::vector<ChapterEntry> chapters = read_chapters(index);
  ASSERT_EQ(chapters.size(), 4u);
  EXPECT_EQ(chapters[0].title, "");
  EXPECT_DOUBLE_EQ(chapters[0].start, 0.0);
  EXPECT_EQ(chapters[1].title, "A");
  EXPECT_DOUBLE_EQ(chapters[2].start, 5.001);
  EXPECT_EQ(chapters[2].title, "B");
  EXPECT_EQ(durations_of(index.tracks.back()), (std::vector<std::uint32_t>{5000, 1, 2999, 2000}));
  // The chapter track (handler `text`) is named by the video's `chap`: no subtitles.
  EXPECT_TRUE(read_subtitles(index).empty());
  // tkhd of a chapter track: disabled.
  EXPECT_EQ(load_u32(first_child(index.tracks.back().trak, "tkhd")->payload, 0), 0x01000000u);
}

TEST_F(TextTracks, ASecondCallAddsNewIdsAndReplacesTheChapterReference) {
  auto path = fresh("movie.mp4");
  ASSERT_TRUE(add_text_tracks(path, std::vector<TextCue>{{1, 2, "one"}}, std::vector<ChapterEntry>{{0, "x"}}));
  ASSERT_TRUE(add_text_tracks(path, {}, std::vector<ChapterEntry>{{0, "y"}, {5, "z"}}));
  expect_readable(path);
  EXPECT_EQ(top_types(path), (std::vector<std::string>{"ftyp", "free", "mdat", "free", "mdat", "free", "mdat", "moov"}));
  Mp4Index index = index_of(path);
  ASSERT_EQ(index.tracks.size(), 5u);
  EXPECT_EQ(index.tracks[4].track_id, 5u);
  const Mp4Box* tref = first_child(index.tracks[0].trak, "tref");
  ASSERT_NE(tref, nullptr);
  ASSERT_EQ(tref->children->size(), 1u);
  EXPECT_EQ(tref->children->front().payload, words({5}));
  std::vector<ChapterEntry> chapters = read_chapters(index);
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_EQ(chapters[1].title, "z");
  // The first call's chapter track (id 4) is no longer named, but the subtitle track
  // comes before it and is the one read.
  expect_cues(read_subtitles(index), {{1, 2, "one"}});
}

TEST_F(TextTracks, WithoutVideoAndWithLongTexts) {
  auto path = fresh("sound.m4a");
  std::string long_text(70'000, 'a');
  ASSERT_TRUE(add_text_tracks(path, std::vector<TextCue>{{0.5, 1.0, long_text}},
                              std::vector<ChapterEntry>{{0, "only"}}).has_value());
  expect_readable(path);
  Mp4Index index = index_of(path);
  ASSERT_EQ(index.tracks.size(), 3u);
  // Without a video track nothing names the chapter track, so read_chapters finds none.
  EXPECT_TRUE(read_chapters(index).empty());
  std::vector<TextCue> subtitles = read_subtitles(index);
  ASSERT_EQ(subtitles.size(), 1u);
  EXPECT_EQ(subtitles[0].text, std::string(65535, 'a'));
  const Bytes& tkhd = first_child(index.tracks[1].trak, "tkhd")->payload;
  EXPECT_EQ(load_u32(tkhd, tkhd.size() - 8), 1920u << 16);
  EXPECT_EQ(load_u32(tkhd, tkhd.size() - 4), 180u << 16);
}

// ---- The file is never left broken ---------------------------------------------------------

TEST_F(TextTracks, NothingToAddLeavesTheFileAsItWas) {
  auto path = fresh("movie.mp4");
  Bytes before = read_bytes(path);
  ASSERT_TRUE(add_text_tracks(path, {}, {}).has_value());
  EXPECT_EQ(read_bytes(path), before);
}

TEST_F(TextTracks, FilesThatAppendingWouldBreakAreRefusedUnchanged) {
  std::vector<TextCue> captions{{1, 2, "x"}};
  auto movie = fresh("movie.mp4");
  Bytes original = read_bytes(movie);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  // Stray bytes after the last box.
  cases.push_back({"stray bytes", concat({original, text_bytes("junk")})});
  // The last box states size 0 (runs to the end): whatever is appended would belong to it.
  Bytes open_ended = concat({original, words({0}), text_bytes("free"), text_bytes("padding")});
  cases.push_back({"size 0 last box", open_ended});
  // A last box that claims more than the file holds.
  cases.push_back({"box past the end", concat({original, words({100}), text_bytes("free")})});
  for (const Case& c : cases) {
    write_bytes(movie, c.bytes);
    EXPECT_EQ(add_text_tracks(movie, captions, {}).error(), "The file doesn’t end with a complete box.") << c.name;
    EXPECT_EQ(read_bytes(movie), c.bytes) << c.name;
  }
  // A second `moov` would come into force when the first is retyped.
  Bytes two_indexes = concat({original, box_to_bytes(container("moov", {mvhd_box(1000)}))});
  write_bytes(movie, two_indexes);
  EXPECT_EQ(add_text_tracks(movie, captions, {}).error(), "The file has more than one index (moov).");
  EXPECT_EQ(read_bytes(movie), two_indexes);
  // Players meet fragments before an index at the end, and cannot place them.
  auto fragmented = folder_ / "fragmented.mp4";
  ASSERT_TRUE(run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -c:v libx264 -preset ultrafast "
                         "-movflags +frag_keyframe+empty_moov " + shell_quoted(fragmented)));
  Bytes fragments = read_bytes(fragmented);
  EXPECT_EQ(add_text_tracks(fragmented, captions, std::vector<ChapterEntry>{{0, "c"}}).error(),
            "The file is stored in fragments (moof).");
  EXPECT_EQ(read_bytes(fragmented), fragments);
}

TEST_F(TextTracks, AFailedAppendIsCutOffAndTheOldIndexStays) {
  auto path = fresh("movie.mp4");
  Bytes before = read_bytes(path);
  // A disk that fills up a few bytes past the file's end.
  EXPECT_TRUE(fails_when_files_cannot_grow_past(before.size() + 40, [&] {
    auto added = add_text_tracks(path, std::vector<TextCue>{{1, 2, "x"}}, std::vector<ChapterEntry>{{0, "c"}});
    return !added && added.error() == "File too large (os error 27)";
  }));
  EXPECT_EQ(read_bytes(path), before);
}

TEST_F(TextTracks, ReadersGiveNothingWhenSamplesCannotBeRead) {
  auto path = fresh("movie.mp4");
  ASSERT_TRUE(add_text_tracks(path, std::vector<TextCue>{{1, 2, "x"}}, std::vector<ChapterEntry>{{0, "c"}}));
  Mp4Index index = index_of(path);
  for (Mp4Track& track : index.tracks) {
    for (Mp4Sample& sample : track.samples) sample.offset += 1'000'000'000;
  }
  EXPECT_TRUE(read_subtitles(index).empty());
  EXPECT_TRUE(read_chapters(index).empty());
  EXPECT_EQ(read_text_samples(index, index.tracks[2]).error(), end_of_file_error());
}

TEST(TextTrackSamples, PushAndMilliseconds) {
  std::vector<Bytes> samples;
  std::vector<std::uint32_t> durations;
  push_text_sample("skip", 0, samples, durations);
  push_text_sample("skip", -5, samples, durations);
  push_text_sample("", 7, samples, durations);
  push_text_sample("é", 9, samples, durations);
  EXPECT_EQ(samples, (std::vector<Bytes>{Bytes{0, 0}, Bytes{0, 2, 0xC3, 0xA9}}));
  EXPECT_EQ(durations, (std::vector<std::uint32_t>{7, 9}));

  // Times round half away from zero to milliseconds; NaN and negatives count as 0.
  TextTrackContext context;
  context.movie_duration = 1.0;
  Bytes payload;
  build_text_track(context, TextTrackKind::subtitle,
                   {{0.0004, 0.0005, "rounds to 0..1"}, {std::nan(""), 0.2, "nan"}, {0.3, 0.4, "x"}}, payload);
  ASSERT_EQ(context.new_traks.size(), 1u);
  EXPECT_EQ(context.next_track_id, 2u);
  auto track = parse_track(context.new_traks[0].second, 1u << 20);
  ASSERT_TRUE(track.has_value());
  EXPECT_EQ(durations_of(*track), (std::vector<std::uint32_t>{1, 299, 100, 600}));
}

}  // namespace
}  // namespace fotarium::media
