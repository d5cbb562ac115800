// Inputs that once broke a picture fuzz target (bench/fuzz), and hostile inputs kept
// beside them, each in the folder of its target under fixtures/: every one is opened and
// decoded as its target does it, and must keep every rule without allocating more than
// the fuzz runs allow (1 GiB).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/tests/address_space.h"
#include "platform/imaging/tests/decoder_exercise.h"

namespace fotarium::platform::imaging {
namespace {

using Opener = DecoderResult (*)(std::shared_ptr<PictureFile>);

struct Target {
  const char* name;
  std::vector<Opener> openers;
};

std::filesystem::path fixtures_folder() { return FOTARIUM_IMAGING_FIXTURES; }

TEST(PictureFuzzFindings, EveryKeptInputKeepsTheRules) {
  const Target targets[] = {
      {"jpeg_fuzzer", {open_jpeg}}, {"png_fuzzer", {open_png}},   {"bmp_ico_fuzzer", {open_bmp, open_ico}},
      {"gif_fuzzer", {open_gif}},   {"tiff_fuzzer", {open_tiff}}, {"webp_fuzzer", {open_webp}},
      {"heif_fuzzer", {open_heif}},
  };
  for (const Target& target : targets) {
    std::filesystem::path folder = fixtures_folder() / target.name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      ++inputs;
      auto file = PictureFile::open(entry.path());
      ASSERT_TRUE(file.has_value());
      for (Opener open : target.openers) {
        if (auto decoder = open(*file)) {
          EXPECT_EQ(exercise_decoder(**decoder), "");
        }
      }
      EXPECT_TRUE(runs_within_address_space(1024, [&] {
        for (Opener open : target.openers) {
          if (auto decoder = open(*file)) (void)exercise_decoder(**decoder);
        }
        return true;
      })) << "more memory than the fuzz runs allow";
    }
    EXPECT_GT(inputs, 0) << target.name << " keeps no input";
  }
}

}  // namespace
}  // namespace fotarium::platform::imaging
