#include "core/kinds.h"

#include <string>

#include <gtest/gtest.h>

#include "core/phones.h"

namespace fotarium::core {
namespace {

TEST(RawExtensions, KnowsTheCameraFormatsWhateverTheirCaseAndDot) {
  const char* raw[] = {"dng", "raw", "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "raf", "rw2", "orf", "pef",
                       "ptx", "srw", "rwl", "3fr", "fff", "iiq", "mos", "mrw", "erf", "kdc", "dcr", "mef", "x3f"};
  for (const char* extension : raw) {
    EXPECT_TRUE(is_raw_extension(extension)) << extension;
    EXPECT_TRUE(is_raw_extension(std::string(".") + extension)) << extension;
  }
  const char* also_raw[] = {"CR2", ".nef", " dng ", ".X3F", "\u00a0.Cr3\u3000", "\t3FR\n"};
  for (const char* extension : also_raw) EXPECT_TRUE(is_raw_extension(extension)) << extension;

  const char* not_raw[] = {"",     ".",      "..cr2",  "jpg",  "tif",   ".heic", "cr",
                           "cr2 x", "ncr2",  ". cr2", "cr2.", "nEf\xff", "ｃｒ２",  // full-width letters
                           "cr2             x"};  // longer than 15 bytes
  for (const char* extension : not_raw) EXPECT_FALSE(is_raw_extension(extension)) << extension;
}

TEST(RawFormatLabel, NamesTheMakerAndTheUpperCasedExtension) {
  EXPECT_EQ(raw_format_label("nef", "Nikon"), "Nikon RAW (NEF)");
  EXPECT_EQ(raw_format_label("Cr3", "Canon"), "Canon RAW (CR3)");
  EXPECT_EQ(raw_format_label("3fr", "Hasselblad"), "Hasselblad RAW (3FR)");
  // Full upper-casing, not ASCII only.
  EXPECT_EQ(raw_format_label("ß", "X"), "X RAW (SS)");
  EXPECT_EQ(raw_format_label("", ""), " RAW ()");
}

TEST(DeviceEntries, TellVideosAndPhotosByExtension) {
  struct Case {
    PhoneEntry entry;
    bool video;
    bool photo_or_video;
  };
  const Case cases[] = {
      {{"VID_1.MP4", false}, true, true},
      {{"clip.mov", false}, true, true},
      {{"IMG_1.HEIC", false}, false, true},
      {{"IMG_1.jpg", false}, false, true},
      {{"IMG_1.DNG", false}, false, true},
      {{"voice.m4a", false}, false, false},
      {{"notes.txt", false}, false, false},
      {{"README", false}, false, false},
      {{".mp4", false}, false, false},  // a dot-name has no extension
      {{"movie.mp4.", false}, false, false},
      {{"Videos.mp4", true}, false, false},  // a folder never is
      {{"Photos.jpg", true}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device_entry_is_video(c.entry), c.video) << c.entry.name;
    EXPECT_EQ(device_entry_is_photo_or_video(c.entry), c.photo_or_video) << c.entry.name;
  }
}

TEST(KindCount, AllIsTheTotalAndMissingKindsCountNothing) {
  KindCounts counts;
  counts.total = 10;
  counts.by_kind = {{MediaKind::Image, 6}, {MediaKind::Audio, 3}, {MediaKind::Other, 1}};
  EXPECT_EQ(kind_count(counts, KindFilter::All), 10u);
  EXPECT_EQ(kind_count(counts, KindFilter::Images), 6u);
  EXPECT_EQ(kind_count(counts, KindFilter::Videos), 0u);
  counts.by_kind[MediaKind::Video] = 4;
  EXPECT_EQ(kind_count(counts, KindFilter::Videos), 4u);

  for (KindFilter filter : {KindFilter::All, KindFilter::Images, KindFilter::Videos}) {
    EXPECT_EQ(kind_count(KindCounts{}, filter), 0u);
  }
}

}  // namespace
}  // namespace fotarium::core
