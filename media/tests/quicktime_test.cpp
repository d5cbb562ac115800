#include "media/quicktime.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/persist/file_io.h"
#include "media/quicktime_camera.h"
#include "media/quicktime_edit.h"
#include "media/tests/mp4_fixtures.h"
#include "media/tests/quicktime_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

// A box from raw header fields, so that sizes can lie.
Bytes raw_box(std::uint32_t size, std::string_view type, std::size_t body_bytes, std::uint8_t fill = 0) {
  Bytes bytes;
  append_u32(bytes, size);
  bytes.insert(bytes.end(), type.begin(), type.end());
  bytes.insert(bytes.end(), body_bytes, fill);
  return bytes;
}

Bytes large_box(std::uint64_t size, std::string_view type, std::size_t body_bytes) {
  Bytes bytes;
  append_u32(bytes, 1);
  bytes.insert(bytes.end(), type.begin(), type.end());
  append_u64(bytes, size);
  bytes.insert(bytes.end(), body_bytes, 0);
  return bytes;
}

std::vector<BoxSpan> spans_of(const Bytes& bytes, std::size_t start, std::size_t end) {
  return child_boxes(bytes, start, end);
}

// A version 0 `tkhd` (or version 1, whose times are 64-bit) with the matrix's a, b, c, d.
Mp4Box tkhd_with_matrix(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, int version = 0) {
  Bytes payload = words({static_cast<std::uint32_t>(version) << 24});
  payload.resize(version == 1 ? 52 : 40, 0);
  for (std::int32_t value : {a, b, 0, c, d, 0, 0, 0, 0x4000'0000}) append_u32(payload, static_cast<std::uint32_t>(value));
  append_u32(payload, 64 << 16);
  append_u32(payload, 48 << 16);
  return leaf("tkhd", payload);
}

Mp4Box track(std::optional<Mp4Box> tkhd, FourCC handler) {
  std::vector<Mp4Box> children;
  if (tkhd) children.push_back(*tkhd);
  children.push_back(container("mdia", {mdhd_box(1000), hdlr_box(handler)}));
  return container("trak", std::move(children));
}

Mp4Box moov_of(std::vector<Mp4Box> children) { return container("moov", std::move(children)); }

Bytes bytes_of(const Mp4Box& box) { return box_to_bytes(box); }

// A `mvhd` whose creation time is `created` (64-bit in version 1).
Mp4Box mvhd_created(std::uint64_t created, int version = 0) {
  Bytes payload = words({static_cast<std::uint32_t>(version) << 24});
  if (version == 1) {
    append_u64(payload, created);
    append_u64(payload, created);
    payload.resize(112, 0);
  } else {
    append_u32(payload, static_cast<std::uint32_t>(created));
    append_u32(payload, static_cast<std::uint32_t>(created));
    payload.resize(100, 0);
  }
  return leaf("mvhd", payload);
}

// A QuickTime metadata list: `keys` (with its own count unless one is given) and items
// that name a key by its 1-based index.
struct Item {
  std::uint32_t key_index;
  std::string value;
  bool short_data = false;  // a `data` box too short to hold a value
};

Mp4Box meta_box(const std::vector<std::string>& keys, const std::vector<Item>& items, bool quicktime_form = true,
                std::optional<std::uint32_t> count = std::nullopt) {
  Bytes keys_payload = words({0, count.value_or(static_cast<std::uint32_t>(keys.size()))});
  for (const std::string& key : keys) {
    append_u32(keys_payload, static_cast<std::uint32_t>(key.size() + 8));
    append_fourcc(keys_payload, "mdta");
    keys_payload.insert(keys_payload.end(), key.begin(), key.end());
  }
  std::vector<Mp4Box> entries;
  for (const Item& item : items) {
    Bytes data = item.short_data ? words({1}) : concat({words({1, 0}), text_bytes(item.value)});
    Bytes number = words({item.key_index});
    entries.push_back(leaf(FourCC::from_bytes(number.data()), box_to_bytes(leaf("data", data))));
  }
  Mp4Box ilst = leaf("ilst", {});
  for (const Mp4Box& entry : entries) box_write_to(entry, ilst.payload);
  Bytes payload = quicktime_form ? Bytes() : words({0});
  box_write_to(hdlr_box("mdta"), payload);
  box_write_to(leaf("keys", keys_payload), payload);
  box_write_to(ilst, payload);
  return leaf("meta", payload);
}

Mp4Box location_item(std::string_view text, std::optional<std::uint16_t> length = std::nullopt) {
  Bytes payload;
  append_u16(payload, length.value_or(static_cast<std::uint16_t>(text.size())));
  append_u16(payload, 0x15C7);
  payload.insert(payload.end(), text.begin(), text.end());
  return leaf(location_item_type, payload);
}

// A file holding a `ftyp` and then the index.
std::filesystem::path index_file(const TempFolder& folder, const Mp4Box& moov, std::string_view name = "clip.mov") {
  std::filesystem::path path = folder / name;
  write_boxes(path, {leaf("ftyp", text_bytes(std::string_view("qt  \0\0\0\0qt  ", 12))), moov});
  return path;
}

TEST(ChildBoxes, ListsTheBoxesOfARangeAndStopsQuietlyAtTheFirstBadOne) {
  struct Case {
    const char* name;
    Bytes buffer;
    std::size_t start;
    std::size_t end;
    std::vector<BoxSpan> expected;
  };
  const Bytes two = concat({raw_box(12, "free", 4), raw_box(8, "skip", 0)});
  const Case cases[] = {
      {"two plain boxes", two, 0, two.size(), {{0, 8, "free", 12}, {12, 20, "skip", 20}}},
      {"the end is lowered to the buffer", two, 0, 1000, {{0, 8, "free", 12}, {12, 20, "skip", 20}}},
      {"a range inside the buffer", two, 12, 20, {{12, 20, "skip", 20}}},
      {"a start past the end", two, 30, 20, {}},
      {"a 64-bit size", concat({large_box(24, "mdat", 8), raw_box(8, "free", 0)}), 0, 32,
       {{0, 16, "mdat", 24}, {24, 32, "free", 32}}},
      {"a 64-bit size below 16", concat({raw_box(8, "free", 0), large_box(12, "mdat", 8)}), 0, 32,
       {{0, 8, "free", 8}}},
      {"a 64-bit size without room for it", concat({raw_box(8, "free", 0), raw_box(1, "mdat", 4)}), 0, 20,
       {{0, 8, "free", 8}}},
      {"size 0 runs to the end", concat({raw_box(8, "free", 0), raw_box(0, "mdat", 12)}), 0, 28,
       {{0, 8, "free", 8}, {8, 16, "mdat", 28}}},
      {"a size below 8", concat({raw_box(8, "free", 0), raw_box(7, "skip", 12)}), 0, 28, {{0, 8, "free", 8}}},
      {"a box past the end", concat({raw_box(8, "free", 0), raw_box(40, "skip", 12)}), 0, 28,
       {{0, 8, "free", 8}}},
      {"a 64-bit size past the end", concat({raw_box(8, "free", 0), large_box(0xFFFF'FFFF'FFFF'FFF0ull, "mdat", 4)}),
       0, 28, {{0, 8, "free", 8}}},
      {"fewer than 8 bytes left", concat({raw_box(8, "free", 0), Bytes(7, 0)}), 0, 15, {{0, 8, "free", 8}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spans_of(c.buffer, c.start, c.end), c.expected) << c.name;
  }
}

TEST(ScanTopBoxes, ReadsA64BitMdatOf4GiBAndTheIndexAfterIt) {
  TempFolder folder;
  const std::filesystem::path path = folder / "big.mov";
  const std::uint64_t mdat_size = (std::uint64_t{1} << 32) + 16;
  const Bytes ftyp = box_to_bytes(leaf("ftyp", text_bytes(std::string_view("qt  \0\0\0\0", 8))));
  const Bytes moov = bytes_of(moov_of({mvhd_created(0), track(tkhd_with_matrix(0, 0x10000, -0x10000, 0), "vide")}));
  {
    // The media data is a hole in a sparse file: only the headers take room.
    core::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    ASSERT_GE(file.get(), 0);
    Bytes header = large_box(mdat_size, "mdat", 0);
    ASSERT_EQ(::pwrite(file.get(), ftyp.data(), ftyp.size(), 0), static_cast<ssize_t>(ftyp.size()));
    ASSERT_EQ(::pwrite(file.get(), header.data(), header.size(), static_cast<off_t>(ftyp.size())), 16);
    const auto moov_at = static_cast<off_t>(ftyp.size() + mdat_size);
    ASSERT_EQ(::pwrite(file.get(), moov.data(), moov.size(), moov_at), static_cast<ssize_t>(moov.size()));
  }
  core::FileDescriptor file(::open(path.c_str(), O_RDONLY));
  auto boxes = scan_top_boxes(file.get());
  ASSERT_TRUE(boxes) << boxes.error();
  const std::vector<TopBox> expected = {{0, "ftyp", ftyp.size()},
                                        {ftyp.size(), "mdat", mdat_size},
                                        {ftyp.size() + mdat_size, "moov", moov.size()}};
  EXPECT_EQ(*boxes, expected);

  std::optional<LoadedIndex> index = read_moov(path);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->offset, ftyp.size() + mdat_size);
  EXPECT_EQ(index->bytes, moov);
  EXPECT_EQ(read_video_rotation(path), 90);
}

TEST(ScanTopBoxes, FailsWhenABoxRunsPastTheEndAndTheReadersThenGiveNothing) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mov";
  ASSERT_TRUE(make_clip(clip, "-f mov -metadata location=+48.8584+002.2945/ "
                              "-metadata creation_time=2024-01-01T00:00:00Z -metadata:s:v rotate=90"));
  ASSERT_TRUE(read_location_text(clip));

  Bytes whole = read_bytes(clip);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"the last box is cut short", Bytes(whole.begin(), whole.end() - 10)},
      {"a box claims more than the file", concat({whole, raw_box(100, "free", 4)})},
      {"the file ends inside a 64-bit size", concat({whole, raw_box(1, "mdat", 4)})},
      {"a size below 8", concat({raw_box(4, "ftyp", 4), whole})},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = folder / "damaged.mov";
    write_bytes(path, c.bytes);
    core::FileDescriptor file(::open(path.c_str(), O_RDONLY));
    auto boxes = scan_top_boxes(file.get());
    if (std::string_view(c.name) == "the file ends inside a 64-bit size") {
      EXPECT_FALSE(boxes) << c.name;
    } else {
      ASSERT_FALSE(boxes) << c.name;
      EXPECT_EQ(boxes.error(), "a box runs past the end") << c.name;
    }
    EXPECT_FALSE(read_moov(path)) << c.name;
    EXPECT_FALSE(read_video_rotation(path)) << c.name;
    EXPECT_FALSE(read_creation_date(path)) << c.name;
    EXPECT_FALSE(read_capture_date_text(path)) << c.name;
    EXPECT_FALSE(read_location_text(path)) << c.name;
  }

  // Fewer than 8 bytes after the last box are not a box, and do not hide the index.
  const std::filesystem::path path = folder / "tail.mov";
  write_bytes(path, concat({whole, Bytes(7, 0xFF)}));
  EXPECT_EQ(read_location_text(path), "+48.8584+002.2945/");
}

TEST(ReadMoov, GivesNothingForFilesWithoutAnIndexWithinTheLimit) {
  TempFolder folder;
  const std::filesystem::path missing = folder / "missing.mov";
  EXPECT_FALSE(read_moov(missing));

  const std::filesystem::path text = folder / "notes.txt";
  write_bytes(text, text_bytes("not a movie at all, just words in a file"));
  EXPECT_FALSE(read_moov(text));

  // An index above 256 MiB is never loaded (a sparse file keeps this cheap).
  const std::filesystem::path big = folder / "big.mov";
  {
    core::FileDescriptor file(::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    Bytes header = raw_box(static_cast<std::uint32_t>(max_loaded_index_bytes + 1), "moov", 0);
    ASSERT_EQ(::pwrite(file.get(), header.data(), header.size(), 0), 8);
    ASSERT_EQ(::ftruncate(file.get(), static_cast<off_t>(max_loaded_index_bytes + 1)), 0);
  }
  EXPECT_FALSE(read_moov(big));

  // A `moov` that comes second is found; the first is taken when there are two.
  const Bytes first = bytes_of(moov_of({mvhd_created(1)}));
  const Bytes second = bytes_of(moov_of({mvhd_created(2)}));
  const std::filesystem::path two = folder / "two.mov";
  write_bytes(two, concat({raw_box(16, "free", 8), first, second}));
  std::optional<LoadedIndex> index = read_moov(two);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->offset, 16u);
  EXPECT_EQ(index->bytes, first);
}

TEST(VideoRotation, ReadsTheAnglesExiftoolAndFfmpegWrite) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  EXPECT_EQ(read_video_rotation(clip), 0);
  for (int rotation : {90, 180, 270, 0}) {
    ASSERT_TRUE(exiftool_write(clip, "-Rotation=" + std::to_string(rotation)));
    EXPECT_EQ(read_video_rotation(clip), rotation);
    // ffprobe counts the other way round.
    const std::string probed = ffprobe_entry(clip, "stream_side_data=rotation", "-select_streams v:0");
    const int counter_clockwise = probed.empty() ? 0 : std::stoi(probed);
    EXPECT_EQ(((360 - counter_clockwise) % 360 + 360) % 360, rotation) << probed;
  }

  const std::filesystem::path turned = folder / "turned.mp4";
  ASSERT_TRUE(make_clip(turned, "-metadata:s:v rotate=90"));
  EXPECT_EQ(std::to_string(*read_video_rotation(turned)), exiftool_tag(turned, "Rotation"));
}

TEST(VideoRotation, TakesTheMatrixOfTheFirstVideoTrack) {
  TempFolder folder;
  struct Case {
    const char* name;
    Mp4Box moov;
    std::optional<int> rotation;
  };
  const int one = 0x10000;
  const Case cases[] = {
      {"identity", moov_of({track(tkhd_with_matrix(one, 0, 0, one), "vide")}), 0},
      {"all zeros", moov_of({track(tkhd_with_matrix(0, 0, 0, 0), "vide")}), 0},
      {"a quarter turn", moov_of({track(tkhd_with_matrix(0, one, -one, 0), "vide")}), 90},
      {"three quarters", moov_of({track(tkhd_with_matrix(0, -one, one, 0), "vide")}), 270},
      {"a half turn in a version 1 header", moov_of({track(tkhd_with_matrix(-one, 0, 0, -one, 1), "vide")}), 180},
      {"an angle near a quarter rounds to it", moov_of({track(tkhd_with_matrix(9000, one, -one, 9000), "vide")}), 90},
      {"the first video track counts, not a sound track before it",
       moov_of({track(tkhd_with_matrix(0, one, -one, 0), "soun"), track(tkhd_with_matrix(-one, 0, 0, -one), "vide")}),
       180},
      {"a video track without a header ends the search",
       moov_of({track(std::nullopt, "vide"), track(tkhd_with_matrix(0, one, -one, 0), "vide")}), std::nullopt},
      {"a header too short for its matrix", moov_of({track(leaf("tkhd", Bytes(60, 0)), "vide")}), std::nullopt},
      {"no video track", moov_of({track(tkhd_with_matrix(0, one, -one, 0), "soun")}), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = index_file(folder, c.moov);
    EXPECT_EQ(read_video_rotation(path), c.rotation) << c.name;
  }

  const Bytes not_moov = bytes_of(container("trak", {tkhd_with_matrix(one, 0, 0, one)}));
  EXPECT_FALSE(find_video_matrix(not_moov));
  const Bytes moov = bytes_of(moov_of({mvhd_created(0), track(tkhd_with_matrix(one, 0, 0, one), "vide")}));
  std::optional<std::size_t> matrix = find_video_matrix(moov);
  ASSERT_TRUE(matrix);
  EXPECT_EQ(load_u32(moov, *matrix), 0x10000u);
  EXPECT_EQ(load_u32(moov, *matrix + 32), 0x4000'0000u);
}

TEST(FindMetadataValue, FindsTheValueOfAKeyInEitherFormOfMeta) {
  struct Case {
    const char* name;
    Mp4Box moov;
    std::optional<std::string> value;
  };
  const std::string key(creation_date_key);
  const Case cases[] = {
      {"QuickTime form", moov_of({meta_box({"other", key}, {{1, "x"}, {2, "2021-06-01T10:00:00+0200"}})}),
       "2021-06-01T10:00:00+0200"},
      {"ISO form with version and flags", moov_of({meta_box({key}, {{1, "value"}}, false)}), "value"},
      {"the later of two equal keys", moov_of({meta_box({key, key}, {{1, "first"}, {2, "second"}})}), "second"},
      {"NULs and white space are trimmed", moov_of({meta_box({key}, {{1, std::string("\0 \tvalue\n\0", 10)}})}),
       "value"},
      {"an empty value is a value", moov_of({meta_box({key}, {{1, ""}}), meta_box({key}, {{1, "later"}})}), ""},
      {"a data box too short is passed over", moov_of({meta_box({key}, {{1, "", true}, {1, "next"}})}), "next"},
      {"invalid UTF-8 is replaced", moov_of({meta_box({key}, {{1, "a\xFF" "b"}})}), "a\xEF\xBF\xBD" "b"},
      {"the user data's meta after the movie's",
       moov_of({meta_box({"other"}, {{1, "x"}}), container("udta", {meta_box({key}, {{1, "in udta"}})})}),
       "in udta"},
      {"a key count of 0 skips the list", moov_of({meta_box({key}, {{1, "hidden"}}, true, 0)}), std::nullopt},
      {"a count above the entries stops at the box's end", moov_of({meta_box({key}, {{1, "v"}}, true, 0xFFFF'FFFF)}),
       "v"},
      {"no item for the key", moov_of({meta_box({key}, {{2, "v"}})}), std::nullopt},
      {"a key that only starts alike", moov_of({meta_box({key + "x"}, {{1, "v"}})}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_metadata_value(bytes_of(c.moov), creation_date_key), c.value) << c.name;
  }
  EXPECT_FALSE(find_metadata_value(bytes_of(container("udta", {meta_box({key}, {{1, "v"}})})), creation_date_key));
}

TEST(CreationDate, ReadsTheKeyOrElseTheMovieHeader) {
  TempFolder folder;
  struct Case {
    const char* name;
    Mp4Box moov;
    std::optional<std::string> created;
    std::optional<std::string> capture;
  };
  const std::string key(creation_date_key);
  const std::uint64_t new_year_2024 = 3'786'912'000;
  const Case cases[] = {
      {"a key with a zone", moov_of({mvhd_created(new_year_2024), meta_box({key}, {{1, "2021-06-01T10:00:00+0200"}})}),
       "2021-06-01T10:00:00", "2021-06-01T10:00:00+0200"},
      {"a key that is no date", moov_of({mvhd_created(new_year_2024), meta_box({key}, {{1, "June 1"}})}),
       "2024-01-01T00:00:00", "2024-01-01T00:00:00Z"},
      {"a key cut inside a character",
       moov_of({mvhd_created(new_year_2024), meta_box({key}, {{1, "2021-06-01T10:00:0\xC3\xA9"}})}),
       "2024-01-01T00:00:00", "2021-06-01T10:00:0\xC3\xA9"},
      {"the movie header", moov_of({mvhd_created(new_year_2024)}), "2024-01-01T00:00:00", "2024-01-01T00:00:00Z"},
      {"a 64-bit movie header", moov_of({mvhd_created(new_year_2024 + 86'399, 1)}), "2024-01-01T23:59:59",
       "2024-01-01T23:59:59Z"},
      {"time 0 is no date", moov_of({mvhd_created(0)}), std::nullopt, std::nullopt},
      {"1971 is no date", moov_of({mvhd_created(2'082'844'800 + 31'536'000)}), std::nullopt, std::nullopt},
      {"a movie header too short", moov_of({leaf("mvhd", Bytes(6, 0))}), std::nullopt, std::nullopt},
      {"no movie header", moov_of({}), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = index_file(folder, c.moov);
    EXPECT_EQ(read_creation_date(path), c.created) << c.name;
    EXPECT_EQ(read_capture_date_text(path), c.capture) << c.name;
  }
}

TEST(CreationDate, ReadsWhatFfmpegAndExiftoolWrite) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip, "-metadata creation_time=2024-01-01T00:00:00Z"));
  EXPECT_EQ(read_creation_date(clip), "2024-01-01T00:00:00");
  EXPECT_EQ(read_capture_date_text(clip), "2024-01-01T00:00:00Z");
  EXPECT_EQ(exiftool_tag(clip, "QuickTime:CreateDate"), "2024:01:01 00:00:00");

  ASSERT_TRUE(exiftool_write(clip, "'-Keys:CreationDate=2021:06:01 10:00:00+02:00'"));
  EXPECT_EQ(read_creation_date(clip), "2021-06-01T10:00:00");
  EXPECT_EQ(read_capture_date_text(clip), "2021-06-01T10:00:00+0200");
  EXPECT_EQ(ffprobe_entry(clip, "format_tags=com.apple.quicktime.creationdate"), "2021-06-01T10:00:00+0200");

  const std::filesystem::path plain = folder / "plain.mp4";
  ASSERT_TRUE(make_clip(plain));
  EXPECT_FALSE(read_creation_date(plain));
  EXPECT_FALSE(read_capture_date_text(plain));
}

TEST(FormatUtcSeconds, WritesProlepticGregorianDatesAndTimes) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00"},
      {1'704'067'200, "2024-01-01T00:00:00"},
      {951'782'400, "2000-02-29T00:00:00"},
      {-1, "1969-12-31T23:59:59"},
      {-62'135'596'800, "0001-01-01T00:00:00"},
      {253'402'300'799, "9999-12-31T23:59:59"},
      {253'402'300'800, "10000-01-01T00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_utc_seconds(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(format_utc_seconds_z(c.seconds), std::string(c.text) + "Z") << c.seconds;
  }

  // Python's calendar judges many more, across the years it knows.
  std::mt19937_64 random(20240101);
  std::uniform_int_distribution<std::int64_t> any_second(-62'135'596'800, 253'402'300'799);
  std::vector<std::int64_t> seconds;
  for (int i = 0; i < 2000; ++i) seconds.push_back(any_second(random));
  std::string numbers;
  for (std::int64_t s : seconds) numbers += std::to_string(s) + " ";
  auto expected = core::command_output(
      "/usr/bin/python3 -c 'import sys, datetime\n"
      "epoch = datetime.datetime(1970, 1, 1)\n"
      "for s in sys.argv[1:]: print((epoch + datetime.timedelta(seconds=int(s))).strftime(\"%Y-%m-%dT%H:%M:%S\"))' " +
      numbers);
  ASSERT_TRUE(expected) << "python3 is needed to judge dates";
  std::string ours;
  for (std::int64_t s : seconds) {
    // Python writes years below 1000 without their leading zeros on some systems.
    std::string text = format_utc_seconds(s);
    ours += text + "\n";
  }
  std::string theirs;
  for (std::string line : core::lines_of(*expected)) {
    while (line.find('-') < 4) line.insert(0, "0");
    theirs += line + "\n";
  }
  EXPECT_EQ(ours, theirs);
}

TEST(LocationText, ReadsTheUserDataItemOrElseTheKey) {
  TempFolder folder;
  struct Case {
    const char* name;
    Mp4Box moov;
    std::optional<std::string> text;
  };
  const std::string key(location_key);
  const Case cases[] = {
      {"the user data item", moov_of({container("udta", {location_item(" +48.8584+002.2945/ ")})}),
       "+48.8584+002.2945/"},
      {"the first of two items", moov_of({container("udta", {location_item("+1+2/"), location_item("+3+4/")})}),
       "+1+2/"},
      {"a length past the item is cut", moov_of({container("udta", {location_item("+1+2/", 400)})}), "+1+2/"},
      {"an empty item gives way to the key",
       moov_of({container("udta", {location_item("  ")}), meta_box({key}, {{1, "+5+6/"}})}), "+5+6/"},
      {"an item too short gives way to the key",
       moov_of({container("udta", {leaf(location_item_type, Bytes(3, 0))}), meta_box({key}, {{1, "+5+6/"}})}),
       "+5+6/"},
      {"only the key", moov_of({meta_box({key}, {{1, "+7+8/"}})}), "+7+8/"},
      {"neither", moov_of({container("udta", {})}), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = index_file(folder, c.moov);
    EXPECT_EQ(read_location_text(path), c.text) << c.name;
  }
}

TEST(LocationText, ReadsWhatFfmpegAndExiftoolWrite) {
  TempFolder folder;
  const std::filesystem::path mov = folder / "clip.mov";
  ASSERT_TRUE(make_clip(mov, "-metadata location=+48.8584+002.2945/"));
  EXPECT_EQ(read_location_text(mov), "+48.8584+002.2945/");

  const std::filesystem::path mp4 = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(mp4));
  EXPECT_FALSE(read_location_text(mp4));
  ASSERT_TRUE(exiftool_write(mp4, "'-Keys:GPSCoordinates=40.7484, -73.9857, 57'"));
  std::optional<std::string> text = read_location_text(mp4);
  ASSERT_TRUE(text);
  std::optional<core::GpsPosition> position = parse_iso6709(*text);
  ASSERT_TRUE(position) << *text;
  EXPECT_NEAR(position->latitude, 40.7484, 1e-9);
  EXPECT_NEAR(position->longitude, -73.9857, 1e-9);
}

TEST(Iso6709, ParsesDecimalDegrees) {
  struct Case {
    const char* text;
    std::optional<core::GpsPosition> position;
  };
  const Case cases[] = {
      {"+40.7484-073.9857+057.000/", core::GpsPosition{40.7484, -73.9857}},
      {"+48.8584+002.2945/", core::GpsPosition{48.8584, 2.2945}},
      {" \t+48.8584+002.2945/// ", core::GpsPosition{48.8584, 2.2945}},
      {"-33.8688+151.2093+010.000CRSWGS_84/", core::GpsPosition{-33.8688, 151.2093}},
      {"48.5+2.25", core::GpsPosition{48.5, 2.25}},
      {"+90-180/", core::GpsPosition{90, -180}},
      {"+00.0000+000.0000/", std::nullopt},
      {"+91.0+010.0/", std::nullopt},
      {"+10.0+180.5/", std::nullopt},
      {"+48.8584/", std::nullopt},
      {"", std::nullopt},
      {"+48.8584+abc/", std::nullopt},
      {"+4851.504+00217.67/", std::nullopt},
      {"+nan+10/", std::nullopt},
      {"--5+10/", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_iso6709(c.text), c.position) << c.text;
  }
}

// Each file under fixtures/quicktime_meta_fuzz made a reader fail once; none may now.
TEST(QuickTimeReaders, SurviveEveryInputThatOnceFailed) {
  // The folder is kept in the tree: a missing one fails here rather than passing unread.
  const std::filesystem::path fixtures = std::filesystem::path(FOTARIUM_MEDIA_FIXTURES) / "quicktime_meta_fuzz";
  TempFolder folder;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
    const Bytes bytes = read_bytes(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_TRUE(runs_within_memory(64 << 20, [&] {
      child_boxes(bytes, 0, bytes.size());
      find_video_matrix(bytes);
      find_metadata_value(bytes, creation_date_key);
      find_metadata_value(bytes, location_key);
      const std::filesystem::path path = folder / "input.mov";
      write_bytes(path, bytes);
      bool shaped = true;
      if (auto rotation = read_video_rotation(path)) shaped &= *rotation % 90 == 0 && *rotation >= 0 && *rotation < 360;
      // A date and time, with a year of more than 4 digits past 9999.
      if (auto created = read_creation_date(path)) {
        shaped &= created->size() >= 19 && (*created)[created->size() - 9] == 'T';
      }
      read_capture_date_text(path);
      if (auto text = read_location_text(path)) parse_iso6709(*text);
      read_quicktime_camera(path);
      // The in-place edits, last: a file they report success on still reads.
      if (blank_metadata_boxes(path)) shaped &= read_moov(path).has_value();
      const UdtaTextItem items[] = {{"\xA9" "cmt", "fuzz"}};
      if (write_udta_texts(path, items)) {
        auto index = mp4_read_index(path);
        shaped &= index.has_value() && read_moov(path).has_value();
      }
      if (write_location_at_end(path, "+48.8584+002.2945/")) shaped &= read_moov(path).has_value();
      return shaped;
    }));
  }
}

TEST(QuickTimeReaders, NeverAllocateWhatAHostileIndexClaims) {
  TempFolder folder;
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const std::string key(location_key);
  Bytes huge_keys = bytes_of(moov_of({meta_box({key}, {{1, "+1+2/"}}, true, 0xFFFF'FFFF)}));
  const Case cases[] = {
      {"an index claiming 200 MiB in a small file", concat({raw_box(16, "ftyp", 8), raw_box(200 << 20, "moov", 64)})},
      {"a 64-bit index size near 2^64", concat({raw_box(16, "ftyp", 8), large_box(~0ull, "moov", 64)})},
      {"a key count near 2^32", huge_keys},
      {"an item length past its box", bytes_of(moov_of({container("udta", {location_item("+1+2/", 0xFFFF)})}))},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = folder / "hostile.mov";
    write_bytes(path, c.bytes);
    EXPECT_TRUE(runs_within_memory(32 << 20, [&] {
      read_video_rotation(path);
      read_creation_date(path);
      read_location_text(path);
      find_metadata_value(c.bytes, location_key);
      return true;
    })) << c.name;
  }
}

}  // namespace
}  // namespace fotarium::media
