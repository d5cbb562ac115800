#include "media/media_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fotarium::media {
namespace {

TEST(MediaErrors, CodesReadAsEightLowerCaseHexDigits) {
  struct Case {
    platform::FailureCode code;
    const char* text;
  };
  const Case cases[] = {
      {platform::failure_code_from_errno(ENOENT), "0x80070002"},
      {1, "0x00000001"},
      {platform::kNoFailureCode, "0x00000000"},
      {platform::kLibraryFailureCode, "0x80004005"},
      {platform::failure_code_from_errno(EACCES), "0x8007000d"},
      {0xDEADBEEF, "0xdeadbeef"},
  };
  for (const Case& c : cases) EXPECT_EQ(hresult_text(c.code), c.text);
}

TEST(MediaErrors, TemplatesCarryTheCode) {
  const auto enoent = platform::failure_code_from_errno(ENOENT);
  EXPECT_EQ(error_with_code("The video couldn’t be set up", enoent), "The video couldn’t be set up (0x80070002)");
  EXPECT_EQ(picture_decode_error(platform::kLibraryFailureCode),
            "This picture couldn’t be decoded (0x80004005).");
  EXPECT_EQ(picture_save_error(enoent), "The picture couldn’t be saved (0x80070002).");
  EXPECT_EQ(imaging_start_error(platform::kNoFailureCode),
            "Windows Imaging Component couldn’t start; call init_thread first (0x00000000)");
  EXPECT_EQ(cancelled_error(), "Cancelled");
  EXPECT_EQ(no_frames_error(), "No frames could be read from this video.");
  EXPECT_EQ(picture_not_saved_error(), "The picture couldn’t be saved.");
}

}  // namespace
}  // namespace fotarium::media
