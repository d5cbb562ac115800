#include "core/scan/kinds.h"

#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/phones.h"

namespace fotarium::core {
namespace {

// A catalogued file as the folder scan makes it: name, extension and kind from the path.
MediaFile scanned(std::string id, std::string path) {
  MediaFile file;
  file.id = std::move(id);
  file.path = std::move(path);
  file.name = file.path.substr(file.path.rfind('/') + 1);
  file.extension = file_extension_lower(file.name);
  file.kind = media_kind_for_extension(file.extension);
  return file;
}

std::vector<const MediaFile*> references(const std::vector<MediaFile>& files) {
  std::vector<const MediaFile*> out;
  for (const MediaFile& file : files) out.push_back(&file);
  return out;
}

TEST(MediaKinds, FollowTheExtensionInAnyCaseWithOrWithoutTheDot) {
  struct Case {
    const char* extension;
    MediaKind kind;
  };
  const Case cases[] = {
      {".JPG", MediaKind::Image},       {" jpg", MediaKind::Image},      {"Jpeg", MediaKind::Image},
      {"hif", MediaKind::Image},        {"HEIC", MediaKind::Image},      {"avif", MediaKind::Image},
      {"psd", MediaKind::Image},        {"rwl", MediaKind::Image},       {".X3F", MediaKind::Image},
      {"ts", MediaKind::Video},         {"mp4", MediaKind::Video},       {".M2TS", MediaKind::Video},
      {"mpeg", MediaKind::Video},       {"3gp", MediaKind::Video},       {"vob", MediaKind::Video},
      {"mp3", MediaKind::Audio},        {"midi", MediaKind::Audio},      {"opus", MediaKind::Audio},
      {"md", MediaKind::Document},      {"key", MediaKind::Document},    {"pages", MediaKind::Document},
      {"numbers", MediaKind::Document}, {".YAML", MediaKind::Document},  {"vtt", MediaKind::Document},
      {"", MediaKind::Other},           {".", MediaKind::Other},         {"   ", MediaKind::Other},
      {"jpe", MediaKind::Other},        {"tar.gz", MediaKind::Other},    {"m4b", MediaKind::Other},
      {"..jpg", MediaKind::Other},      {"j", MediaKind::Other},         {"number", MediaKind::Other},
      {"numberss", MediaKind::Other},   {"jp g", MediaKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(media_kind_for_extension(c.extension), c.kind) << c.extension;
}

TEST(FormatLabels, NameFormatsMakersAndTheRest) {
  struct Case {
    const char* extension;
    const char* label;
  };
  const Case cases[] = {
      {"", "No Extension"},
      {".", "No Extension"},
      {" \t", "No Extension"},
      {".JPG", "JPEG"},
      {" jpg", "JPEG"},
      {"Jpeg", "JPEG"},
      {"tif", "TIFF"},
      {".TIFF", "TIFF"},
      {"hif", "HEIC"},
      {"heif", "HEIC"},
      {"HEIC", "HEIC"},
      {"dng", "DNG"},
      {"cr3", "Canon RAW (CR3)"},
      {".CRW", "Canon RAW (CRW)"},
      {"nrw", "Nikon RAW (NRW)"},
      {"sr2", "Sony RAW (SR2)"},
      {"raf", "Fujifilm RAW (RAF)"},
      {"orf", "Olympus RAW (ORF)"},
      {"rwl", "Panasonic RAW (RWL)"},
      {"ptx", "Pentax RAW (PTX)"},
      {"srw", "Samsung RAW (SRW)"},
      {"3fr", "Hasselblad RAW (3FR)"},
      {"fff", "Hasselblad RAW (FFF)"},
      {"iiq", "Phase One RAW (IIQ)"},
      {"X3F", "Sigma RAW (X3F)"},
      {"kdc", "RAW (KDC)"},
      {"mos", "RAW (MOS)"},
      {"raw", "RAW (RAW)"},
      {"webp", "WEBP"},
      {".mp4", "MP4"},
      {"jpe", "JPE"},
      {"tar.gz", "TAR.GZ"},
      {"m4b", "M4B"},
      {"straße", "STRASSE"},  // full upper-casing
  };
  for (const Case& c : cases) EXPECT_EQ(file_format_label(c.extension), c.label) << c.extension;
}

TEST(FileNames, ExtensionAndStemSplitAtTheLastDot) {
  struct Case {
    const char* name;
    const char* extension;
    const char* stem;
  };
  const Case cases[] = {
      {"IMG_1.JPG", ".jpg", "IMG_1"},
      {"a.b.JPG", ".jpg", "a.b"},
      {"a.b.c", ".c", "a.b"},
      {".bashrc", "", ".bashrc"},
      {"name.", "", "name"},  // no extension, yet the stem drops the dot
      {"README", "", "README"},
      {"", "", ""},
      {"..", "", "."},
      {"photo.HEİC", ".hei\u0307c", "photo"},  // full lower-casing
      {"folder.d/file", ".d/file", "folder"},  // names, not paths
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_extension_lower(c.name), c.extension) << c.name;
    EXPECT_EQ(file_stem_of(c.name), c.stem) << c.name;
  }
}

TEST(RawPairKey, TheFolderAsItIsAndTheStemLowerCased) {
  EXPECT_EQ(raw_pair_key(scanned("1", "/Shots/IMG_0042.CR3")), "/Shots/img_0042");
  EXPECT_EQ(raw_pair_key(scanned("2", "/Shots/img_0042.jpg")), "/Shots/img_0042");
  EXPECT_EQ(raw_pair_key(scanned("3", "/shots/IMG_0042.jpg")), "/shots/img_0042");  // another folder
  EXPECT_EQ(raw_pair_key(scanned("4", "/Trips/Été/DSC.1.NEF")), "/Trips/Été/dsc.1");
  EXPECT_EQ(raw_pair_key(scanned("5", "/Trips/ÉTÉ/Été_\u212a.NEF")), "/Trips/ÉTÉ/été_k");
  EXPECT_EQ(raw_pair_key(scanned("6", "/IMG_1.CR3")), "/img_1");  // the folder part is empty
  EXPECT_EQ(raw_pair_key(scanned("7", "IMG_1.CR3")), "/img_1");
  // A backslash belongs to the name on this system.
  MediaFile odd = scanned("8", "/Shots/a\\B.CR3");
  EXPECT_EQ(odd.name, "a\\B.CR3");
  EXPECT_EQ(raw_pair_key(odd), "/Shots/a\\b");
}

TEST(RawPairPartner, FirstImageOfTheOtherSideWithTheSameKey) {
  const std::vector<MediaFile> files = {
      scanned("mov", "/Shots/IMG_1.MOV"),   scanned("raw", "/Shots/IMG_1.CR3"),
      scanned("jpg", "/Shots/img_1.jpg"),   scanned("heic", "/Shots/IMG_1.heic"),
      scanned("nef", "/Shots/IMG_1.NEF"),   scanned("other", "/Elsewhere/IMG_1.JPG"),
      scanned("alone", "/Shots/IMG_2.CR2"), scanned("cased", "/shots/IMG_1.CR2"),
  };
  auto partner_id = [&](std::size_t index) -> std::string {
    const MediaFile* partner = find_raw_pair_partner(files[index], files);
    return partner == nullptr ? "(none)" : partner->id;
  };
  EXPECT_EQ(partner_id(1), "jpg");     // a RAW file finds the first picture, not the video
  EXPECT_EQ(partner_id(2), "raw");     // a picture finds the first RAW file
  EXPECT_EQ(partner_id(3), "raw");
  EXPECT_EQ(partner_id(4), "jpg");
  EXPECT_EQ(partner_id(0), "raw");     // not consulted for the file itself: any file may ask
  EXPECT_EQ(partner_id(5), "(none)");  // another folder
  EXPECT_EQ(partner_id(6), "(none)");
  EXPECT_EQ(partner_id(7), "(none)");  // a folder whose name differs in case is another folder

  // The file itself is passed over by id; a RAW file is never its own partner.
  const std::vector<MediaFile> same_id = {scanned("x", "/a/P.CR2"), scanned("x", "/a/P.JPG")};
  EXPECT_EQ(find_raw_pair_partner(same_id[0], same_id), nullptr);
  EXPECT_EQ(find_raw_pair_partner(files[1], {}), nullptr);
}

TEST(RawPairStacking, EachPictureHidesAtMostOneRawFile) {
  struct Case {
    const char* title;
    std::vector<MediaFile> files;
    std::vector<std::size_t> visible;
    RawPartners partners;
  };
  const std::vector<Case> cases = {
      {"two RAW files and one picture",
       {scanned("cr2", "/d/IMG_1.CR2"), scanned("nef", "/d/IMG_1.NEF"), scanned("jpg", "/d/IMG_1.JPG")},
       {1, 2},
       {{"jpg", "cr2"}}},
      {"the kept half must be an image",
       {scanned("cr3", "/d/IMG_1.CR3"), scanned("mov", "/d/IMG_1.MOV")},
       {0, 1},
       {}},
      {"other folder", {scanned("cr3", "/a/IMG_1.CR3"), scanned("jpg", "/b/IMG_1.JPG")}, {0, 1}, {}},
      {"folders whose names differ in case only",
       {scanned("heic", "/2023/May/IMG_1.heic"), scanned("cr2", "/2023/may/IMG_1.cr2"),
        scanned("jpg", "/2023/MAY/img_1.JPG"), scanned("nef", "/2023/MAY/IMG_1.NEF")},
       {0, 1, 2},
       {{"jpg", "nef"}}},
      {"any picture, any case",
       {scanned("cr3", "/d/IMG_1.CR3"), scanned("heic", "/d/img_1.heic")},
       {1},
       {{"heic", "cr3"}}},
      {"RAW files only", {scanned("a", "/d/A.CR3"), scanned("b", "/d/A.NEF")}, {0, 1}, {}},
      {"no RAW files", {scanned("a", "/d/A.JPG"), scanned("b", "/d/A.PNG")}, {0, 1}, {}},
      {"the first picture keeps the key",
       {scanned("png", "/d/A.png"), scanned("jpg", "/d/A.jpg"), scanned("dng", "/d/A.dng")},
       {0, 1},
       {{"png", "dng"}}},
      {"pairs of several stems in view order",
       {scanned("b-raw", "/d/B.ARW"), scanned("a-jpg", "/d/A.JPG"), scanned("a-raw", "/d/A.ARW"),
        scanned("b-jpg", "/d/B.JPG"), scanned("c-raw", "/d/C.ARW")},
       {1, 3, 4},
       {{"a-jpg", "a-raw"}, {"b-jpg", "b-raw"}}},
      // Stems that lower to ASCII only through the full case mapping (the Kelvin sign).
      {"a RAW stem that lowers to ASCII",
       {scanned("raw", "/d/\u212a1.CR3"), scanned("jpg", "/d/k1.jpg")},
       {1},
       {{"jpg", "raw"}}},
      {"a picture stem that lowers to ASCII",
       {scanned("raw", "/d/K1.CR3"), scanned("jpg", "/d/\u212a1.jpg"), scanned("other", "/d/K2.jpg")},
       {1, 2},
       {{"jpg", "raw"}}},
      {"stems alike but for a non-ASCII letter",
       {scanned("raw", "/d/\u00c91.CR3"), scanned("jpg", "/d/\u00e91.jpg"), scanned("e", "/d/e1.jpg")},
       {1, 2},
       {{"jpg", "raw"}}},
      {"nothing", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<const MediaFile*> refs = references(c.files);
    const RawPairStack stack = stack_raw_pairs(refs);
    EXPECT_EQ(stack.visible, c.visible) << c.title;
    EXPECT_EQ(stack.partners, c.partners) << c.title;
  }
}

// Stacking works from hashes of the key's halves; it must stack exactly as the keys
// themselves say. A plain stacking by raw_pair_key over random views of stems in
// several spellings, folders differing in case, non-ASCII stems that lower to ASCII
// ones, names holding "/" (a record read from a file may) and files of other kinds; and
// large views of thousands of pairs, where some pictures share an id (an old catalogue
// may hold such records): the pair of the RAW file first in the list counts.
TEST(RawPairStacking, AgreesWithStackingByTheKeysThemselves) {
  auto plain = [](const std::vector<MediaFile>& files) {
    std::unordered_map<std::string, std::size_t> keepers;  // key to the kept file's index
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i].kind == MediaKind::Image && !is_raw_extension(files[i].extension)) {
        keepers.try_emplace(raw_pair_key(files[i]), i);
      }
    }
    RawPairStack stack;
    std::set<std::size_t> taken;
    std::vector<bool> hidden(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!is_raw_extension(files[i].extension)) continue;
      auto found = keepers.find(raw_pair_key(files[i]));
      if (found == keepers.end() || !taken.insert(found->second).second) continue;
      stack.partners.emplace(files[found->second].id, files[i].id);
      hidden[i] = true;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!hidden[i]) stack.visible.push_back(i);
    }
    return stack;
  };
  const std::vector<std::string> folders = {"/d", "/D", "/d/sub", "/d/Sub", "", "/\u00e9t\u00e9", "/\u00c9t\u00e9"};
  const std::vector<std::string> stems = {"IMG_1", "img_1", "Img_1", "IMG_2", "K1", "k1", "\u212a1", "\u00c91",
                                          "\u00e91", "a.b", "A.B", "x/IMG_1", "sub/IMG_1", "Sub/img_1", ""};
  const std::vector<std::string> extensions = {".CR3", ".cr3", ".NEF", ".jpg", ".JPG", ".heic", ".mov", ".png", ""};
  std::mt19937 random(5);
  for (int round = 0; round < 306; ++round) {
    std::vector<MediaFile> files;
    const bool large = round >= 300;
    const int count = large ? 20000 : 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      std::string name = stems[random() % stems.size()];
      if (large) name += "_" + std::to_string(random() % 300);
      name += extensions[random() % extensions.size()];
      const bool shared_id = large && random() % 50 == 0;
      const std::string id = shared_id ? "dup" + std::to_string(random() % 5) : "f" + std::to_string(i);
      MediaFile file = scanned(id, folders[random() % folders.size()] + "/" + name);
      // A name with "/" is kept whole, as a record read from a file may have it.
      file.name = name;
      file.extension = file_extension_lower(name);
      file.kind = media_kind_for_extension(file.extension);
      files.push_back(std::move(file));
    }
    const RawPairStack expected = plain(files);
    const RawPairStack stack = stack_raw_pairs(references(files));
    ASSERT_EQ(stack.visible, expected.visible) << round;
    ASSERT_EQ(stack.partners, expected.partners) << round;
    // Large enough to hold thousands of pairs.
    if (large) {
      ASSERT_GT(stack.partners.size(), 1024u) << round;
    }
  }
}

TEST(RawPairStacking, RawKindIsNotConsultedButThePictureKindIs) {
  // A RAW file's record may carry any kind (an old catalogue); its extension decides.
  MediaFile raw = scanned("raw", "/d/A.CR2");
  raw.kind = MediaKind::Other;
  MediaFile picture = scanned("jpg", "/d/A.JPG");
  std::vector<MediaFile> files = {picture, raw};
  EXPECT_EQ(stack_raw_pairs(references(files)).visible, (std::vector<std::size_t>{0}));
  files[0].kind = MediaKind::Document;
  EXPECT_EQ(stack_raw_pairs(references(files)).visible, (std::vector<std::size_t>{0, 1}));
}

TEST(ResolveIds, HiddenRawFilesFollowTheirPictures) {
  const RawPartners partners = {{"jpg", "raw"}, {"png", "dng"}};
  struct Case {
    std::vector<std::string> ids;
    std::vector<std::string> resolved;
  };
  const Case cases[] = {
      {{"jpg", "jpg"}, {"jpg", "jpg", "raw"}},
      {{"raw"}, {"raw"}},
      {{"raw", "jpg"}, {"raw", "jpg"}},
      {{"png", "x", "jpg"}, {"png", "x", "jpg", "dng", "raw"}},
      {{"jpg", "raw", "raw"}, {"jpg", "raw", "raw"}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_ids_to_files(c.ids, partners), c.resolved);
  EXPECT_EQ(resolve_ids_to_files(std::vector<std::string>{"jpg"}, {}), std::vector<std::string>{"jpg"});
}

TEST(RawPairStacking, LinearOnALargeView) {
  // 20,000 pairs: comparing every file with every other would take minutes.
  constexpr int kPairs = 20'000;
  std::vector<MediaFile> files;
  files.reserve(2 * kPairs);
  for (int i = 0; i < kPairs; ++i) {
    files.push_back(scanned("j" + std::to_string(i), "/d/IMG_" + std::to_string(i) + ".JPG"));
    files.push_back(scanned("r" + std::to_string(i), "/d/IMG_" + std::to_string(i) + ".CR3"));
  }
  const RawPairStack stack = stack_raw_pairs(references(files));
  EXPECT_EQ(stack.visible.size(), static_cast<std::size_t>(kPairs));
  EXPECT_EQ(stack.partners.size(), static_cast<std::size_t>(kPairs));
  EXPECT_EQ(stack.partners.at("j19999"), "r19999");
  std::vector<std::string> ids;
  for (int i = 0; i < kPairs; ++i) ids.push_back("j" + std::to_string(i));
  EXPECT_EQ(resolve_ids_to_files(ids, stack.partners).size(), static_cast<std::size_t>(2 * kPairs));
}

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
