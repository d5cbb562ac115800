#include "media/quicktime_camera.h"

#include <gtest/gtest.h>

#include <functional>

#include "media/quicktime.h"
#include "media/tests/mp4_fixtures.h"
#include "media/tests/quicktime_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using namespace fixtures;

// Clips whose encoder names itself without its version.
constexpr const char* bare = "-fflags +bitexact -flags:v +bitexact";

Mp4Box text_item(FourCC type, std::string_view text, std::optional<std::uint16_t> length = std::nullopt) {
  Bytes payload;
  append_u16(payload, length.value_or(static_cast<std::uint16_t>(text.size())));
  append_u16(payload, 0x55C4);
  payload.insert(payload.end(), text.begin(), text.end());
  return leaf(type, payload);
}

// A `meta` with a `keys` list and `ilst` items; an item names its key by 1-based index
// and carries a `data` box of the given type indicator (1 is UTF-8).
struct Value {
  std::uint32_t key_index;
  std::string text;
  std::uint32_t type = 1;
};

Mp4Box meta_box(const std::vector<std::string>& keys, const std::vector<Value>& values, bool iso_form = false) {
  Bytes keys_payload = words({0, static_cast<std::uint32_t>(keys.size())});
  for (const std::string& key : keys) {
    append_u32(keys_payload, static_cast<std::uint32_t>(key.size() + 8));
    append_fourcc(keys_payload, "mdta");
    keys_payload.insert(keys_payload.end(), key.begin(), key.end());
  }
  Bytes ilst;
  for (const Value& value : values) {
    Bytes number = words({value.key_index});
    Bytes data = box_to_bytes(leaf("data", concat({words({value.type, 0}), text_bytes(value.text)})));
    box_write_to(leaf(FourCC::from_bytes(number.data()), data), ilst);
  }
  Bytes payload = iso_form ? words({0}) : Bytes();
  box_write_to(hdlr_box("mdta"), payload);
  box_write_to(leaf("keys", keys_payload), payload);
  box_write_to(leaf("ilst", ilst), payload);
  return leaf("meta", payload);
}

// A `stsd` payload with one visual sample entry of that type, a compressor name and
// child boxes.
Bytes sample_descriptions(std::string_view type, std::string_view compressor, std::vector<Mp4Box> children = {}) {
  Bytes body(78, 0);
  body[42] = static_cast<std::uint8_t>(compressor.size());
  std::copy(compressor.begin(), compressor.end(), body.begin() + 43);
  for (const Mp4Box& child : children) box_write_to(child, body);
  Bytes entry;
  append_u32(entry, static_cast<std::uint32_t>(body.size() + 8));
  entry.insert(entry.end(), type.begin(), type.end());
  entry.insert(entry.end(), body.begin(), body.end());
  return concat({words({0, 1}), entry});
}

// A file whose index has the given `moov` children and one video track with that `stsd`.
std::filesystem::path camera_file(const TempFolder& folder, std::vector<Mp4Box> moov_children,
                                  std::optional<Bytes> stsd = std::nullopt) {
  std::vector<Mp4Box> children{mvhd_box(1000)};
  if (stsd) children.push_back(trak_box(1, "vide", 1000, {leaf("stsd", *stsd)}));
  children.insert(children.end(), moov_children.begin(), moov_children.end());
  const std::filesystem::path path = folder / "camera.mov";
  write_boxes(path, {leaf("ftyp", text_bytes("qt  ")), container("moov", std::move(children))});
  return path;
}

TEST(ReadQuickTimeCamera, CollectsTheCameraAndTheBitDepthOfClips) {
  TempFolder folder;
  struct Case {
    const char* pixels;
    std::uint32_t bit_depth;
  };
  for (const Case& c : {Case{"yuv420p", 8}, Case{"yuv420p10le", 10}}) {
    const std::filesystem::path clip = folder / "clip.mp4";
    ASSERT_TRUE(run_ffmpeg(std::string("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v libx265 -preset "
                                       "ultrafast -x265-params log-level=none -pix_fmt ") +
                           c.pixels + " " + bare + " " + shell_quoted(clip)));
    ASSERT_TRUE(exiftool_write(clip, "-Keys:Make=Acme -Keys:Model=X100 -Keys:Software=2.1"));
    std::optional<QuickTimeCamera> camera = read_quicktime_camera(clip);
    ASSERT_TRUE(camera) << c.pixels;
    // The encoder's name in the sample description comes last.
    EXPECT_EQ(camera->summary, "Acme · X100 · 2.1 · Lavc libx265") << c.pixels;
    EXPECT_EQ(camera->comment, "") << c.pixels;
    EXPECT_EQ(camera->bit_depth, c.bit_depth) << c.pixels;
  }

  const std::filesystem::path named = folder / "named.mp4";
  ASSERT_TRUE(make_clip(named));
  ASSERT_TRUE(exiftool_write(named, "-UserData:Make=ACME -Keys:Make=Acme '-UserData:Comment=first take'"));
  std::optional<QuickTimeCamera> camera = read_quicktime_camera(named);
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->summary.starts_with("Acme · Lavc")) << camera->summary;
  EXPECT_TRUE(camera->summary.ends_with(" libx264")) << camera->summary;
  EXPECT_EQ(camera->comment, "first take");
  EXPECT_EQ(camera->bit_depth, 8u);

  const std::filesystem::path text = folder / "notes.txt";
  write_bytes(text, text_bytes("no boxes in here, only words"));
  EXPECT_FALSE(read_quicktime_camera(text));
}

TEST(ReadQuickTimeCamera, TakesEachPartOnceInItsOrder) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::vector<Mp4Box> moov;
    std::string summary;
    std::string comment;
  };
  const Case cases[] = {
      {"keys before user data, each part once ignoring case",
       {container("udta", {text_item("\xA9mak", "ACME"), text_item("\xA9mod", "X100"), text_item("\xA9swr", "v2"),
                           text_item("\xA9too", "Tool"), text_item("\xA9" "enc", "Enc")}),
        meta_box({"com.apple.quicktime.make", "com.apple.quicktime.software"}, {{1, "Acme"}, {2, "V2"}})},
       "Acme · X100 · V2 · Tool · Enc · Encoder 1",
       ""},
      {"a key in another letter case",
       {meta_box({"com.apple.quicktime.MAKE", "COM.APPLE.QUICKTIME.COMMENT"}, {{1, "Acme"}, {2, "said"}})},
       "Acme · Encoder 1",
       "said"},
      {"the comment key before the user data's",
       {container("udta", {text_item("\xA9" "cmt", "from udta"),
                           meta_box({"com.apple.quicktime.comment"}, {{1, "from key"}}, true)})},
       "Encoder 1",
       "from key"},
      {"the user data's comment",
       {container("udta", {text_item("\xA9" "cmt", "from udta")})},
       "Encoder 1",
       "from udta"},
      {"the first matching pair wins",
       {meta_box({"com.apple.quicktime.model", "com.apple.quicktime.model"}, {{2, "Second"}, {1, "First"}})},
       "Second · Encoder 1",
       ""},
  };
  for (const Case& c : cases) {
    std::optional<QuickTimeCamera> camera =
        read_quicktime_camera(camera_file(folder, c.moov, sample_descriptions("avc1", " Encoder 1 ")));
    ASSERT_TRUE(camera) << c.name;
    EXPECT_EQ(camera->summary, c.summary) << c.name;
    EXPECT_EQ(camera->comment, c.comment) << c.name;
  }
}

TEST(ReadQuickTimeCamera, ReadsTheBitDepthOfTheFirstSampleEntry) {
  TempFolder folder;
  auto avcc = [](std::uint8_t profile) { return leaf("avcC", Bytes{1, profile, 0, 30}); };
  auto hvcc = [](std::uint8_t luma) {
    Bytes payload(23, 0);
    payload[17] = static_cast<std::uint8_t>(0xF8 | luma);
    return leaf("hvcC", payload);
  };
  struct Case {
    const char* name;
    std::optional<Bytes> stsd;
    std::uint32_t bit_depth;
  };
  const Case cases[] = {
      {"ProRes 422 HQ", sample_descriptions("apch", ""), 10},
      {"ProRes 422 Proxy", sample_descriptions("apco", ""), 10},
      {"another apc type", sample_descriptions("apcz", ""), 8},
      {"ProRes 4444", sample_descriptions("ap4h", ""), 10},
      {"ProRes 4444 XQ", sample_descriptions("ap4x", ""), 8},
      {"H.264 High 10", sample_descriptions("avc1", "", {avcc(110)}), 10},
      {"H.264 High 4:4:4", sample_descriptions("avc3", "", {avcc(244)}), 10},
      {"H.264 High", sample_descriptions("avc1", "", {avcc(100)}), 8},
      {"H.264 without avcC", sample_descriptions("avc1", "", {leaf("pasp", words({1, 1}))}), 8},
      {"HEVC 10-bit", sample_descriptions("hvc1", "", {hvcc(2)}), 10},
      {"HEVC 12-bit", sample_descriptions("hev1", "", {hvcc(4)}), 12},
      {"HEVC with a short hvcC", sample_descriptions("hvc1", "", {leaf("hvcC", Bytes(17, 7))}), 8},
      {"another codec", sample_descriptions("mp4v", ""), 8},
      {"a description too short", Bytes(15, 0), 8},
      {"no video track", std::nullopt, 8},
  };
  for (const Case& c : cases) {
    std::optional<QuickTimeCamera> camera = read_quicktime_camera(camera_file(folder, {}, c.stsd));
    ASSERT_TRUE(camera) << c.name;
    EXPECT_EQ(camera->bit_depth, c.bit_depth) << c.name;
  }
}

TEST(MetadataKeyValues, ListsThePairsOfEachMetaInItemOrder) {
  std::vector<std::string> many_keys;
  for (int i = 1; i <= 600; ++i) many_keys.push_back("key" + std::to_string(i));
  const Mp4Box first = meta_box({"a", "b", "c"}, {{3, " three "}, {1, "one"}, {2, "  "}, {0, "none"}, {4, "past"},
                                                  {2, "not text", 2}});
  const Mp4Box second = meta_box({"x"}, {{1, "ex"}}, true);
  const Mp4Box limited = meta_box(many_keys, {{512, "last counted"}, {513, "beyond"}});
  const Mp4Box* metas[] = {&first, &second, &limited};
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"c", "three"}, {"a", "one"}, {"x", "ex"}, {"key512", "last counted"}};
  EXPECT_EQ(metadata_key_values(metas), expected);

  // Keys are not trimmed; invalid UTF-8 is replaced.
  const Mp4Box odd = meta_box({" k\xFF "}, {{1, "v"}});
  const Mp4Box* one[] = {&odd};
  EXPECT_EQ(metadata_key_values(one), (std::vector<std::pair<std::string, std::string>>{{" k\xEF\xBF\xBD ", "v"}}));
}

TEST(UdtaText, ReadsTheFirstItemOfAType) {
  struct Case {
    const char* name;
    Mp4Box item;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"NULs and white space trimmed", text_item("\xA9mak", std::string_view("\0 Acme \0", 8)), "Acme"},
      {"a length past the payload takes the rest", text_item("\xA9mak", "Acme", 400), "Acme"},
      {"a length shorter than the text", text_item("\xA9mak", "Acme Corp", 4), "Acme"},
      {"an empty text", text_item("\xA9mak", "   "), std::nullopt},
      {"a payload of 3 bytes", leaf("\xA9mak", Bytes{0, 9, 0}), std::nullopt},
      {"a payload of 1 byte", leaf("\xA9mak", Bytes{0}), std::nullopt},
      {"invalid UTF-8", text_item("\xA9mak", "A\xFF"), "A\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    const Mp4Box udta = container("udta", {c.item, text_item("\xA9mak", "later")});
    EXPECT_EQ(udta_text(&udta, "\xA9mak"), c.text) << c.name;
  }
  const Mp4Box udta = container("udta", {text_item("\xA9mod", "X100")});
  EXPECT_FALSE(udta_text(&udta, "\xA9mak"));
  EXPECT_FALSE(udta_text(nullptr, "\xA9mod"));
}

TEST(WriteUdtaTexts, ReplacesItemsInANewIndexWithoutMovingTheMedia) {
  TempFolder folder;
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip_with_sound(clip, "-metadata location=+48.8584+002.2945/ -f mov"));
  ASSERT_TRUE(exiftool_write(clip, "-UserData:Comment=old -UserData:Make=ACME"));
  const std::string hashes = packet_hashes(clip);
  const std::string boxes = top_box_types(clip);

  const UdtaTextItem first[] = {{"\xA9" "cmt", "converted once"}};
  ASSERT_TRUE(write_udta_texts(clip, first));
  const UdtaTextItem second[] = {{"\xA9" "cmt", "converted twice"}, {"\xA9swr", "Velporas"}};
  ASSERT_TRUE(write_udta_texts(clip, second));

  std::optional<QuickTimeCamera> camera = read_quicktime_camera(clip);
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->comment, "converted twice");
  EXPECT_TRUE(camera->summary.starts_with("ACME · Velporas")) << camera->summary;
  EXPECT_EQ(exiftool_tag(clip, "UserData:Comment"), "converted twice");
  EXPECT_EQ(exiftool_tag(clip, "UserData:Make"), "ACME");
  EXPECT_EQ(read_location_text(clip), "+48.8584+002.2945/");
  // Two former indexes are `free` space; the new one is last.
  std::string expected_boxes = boxes;
  expected_boxes.replace(expected_boxes.find("moov"), 4, "free");
  EXPECT_EQ(top_box_types(clip), expected_boxes + " free moov");
  EXPECT_EQ(packet_hashes(clip), hashes);
  expect_readable(clip);
}

TEST(WriteUdtaTexts, RefusesFilesThatAnIndexAtTheEndWouldBreak) {
  TempFolder folder;
  const UdtaTextItem items[] = {{"\xA9" "cmt", "converted"}};
  const std::filesystem::path clip = folder / "clip.mp4";
  struct Case {
    const char* name;
    std::string arguments;
    std::function<void(Bytes&)> patch;
    const char* error;
  };
  const Case cases[] = {
      // A camera's recording whose media data runs to the end of the file (size 0).
      {"open-ended media data", "-movflags +faststart",
       [](Bytes& bytes) {
         const std::size_t mdat = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).rfind("mdat");
         store_u32(bytes, mdat - 4, 0);
       },
       "The file doesn’t end with a complete box."},
      {"stray bytes after the last box", "", [](Bytes& bytes) { bytes.insert(bytes.end(), {'j', 'u', 'n', 'k'}); },
       "The file doesn’t end with a complete box."},
      {"a last box that runs past the end", "",
       [](Bytes& bytes) { bytes.insert(bytes.end(), {0, 0, 1, 0, 'f', 'r', 'e', 'e'}); },
       "The file doesn’t end with a complete box."},
      {"fragments after the index", "-movflags +frag_keyframe+empty_moov", [](Bytes&) {},
       "The file is stored in fragments (moof)."},
      {"a second index", "-movflags +faststart",
       [](Bytes& bytes) { bytes = concat({bytes, box_to_bytes(container("moov", {mvhd_box(1000)}))}); },
       "The file has more than one index (moov)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(make_clip(clip, c.arguments));
    Bytes bytes = read_bytes(clip);
    c.patch(bytes);
    write_bytes(clip, bytes);
    const std::string hashes = packet_hashes(clip);
    auto written = write_udta_texts(clip, items);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), c.error);
    EXPECT_EQ(read_bytes(clip), bytes);
    EXPECT_EQ(packet_hashes(clip), hashes);
  }
}

TEST(WriteUdtaTexts, LeavesTheFileWhenItCannotWrite) {
  TempFolder folder;
  const UdtaTextItem items[] = {{"\xA9" "cmt", "converted"}};
  const std::filesystem::path text = folder / "notes.txt";
  write_bytes(text, text_bytes("no boxes in here, only words"));
  EXPECT_EQ(write_udta_texts(text, items).error(), "This file has no index (moov).");

  // A disk that fills up while the new index is written: the file is as it was.
  const std::filesystem::path clip = folder / "clip.mp4";
  ASSERT_TRUE(make_clip(clip));
  const Bytes before = read_bytes(clip);
  EXPECT_TRUE(fails_when_files_cannot_grow_past(before.size() + 100, [&] { return !write_udta_texts(clip, items); }));
  EXPECT_EQ(read_bytes(clip), before);
}

}  // namespace
}  // namespace fotarium::media
