#include "platform/window/clipboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/tests/stand_in_bus.h"
#include "platform/window/tests/private_display.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::window {
namespace {

namespace fs = std::filesystem;
using core::shell_quoted;
using desktop::file_text;
using desktop::kDebianPython;

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The header as the published BITMAPINFOHEADER layout gives it, packed by Python's struct.
std::string python_header(int width, int height) {
  auto bytes = core::command_output(std::string(kDebianPython) + " -c " +
                                    shell_quoted("import struct, sys\nsys.stdout.buffer.write(struct.pack("
                                                 "'<IiiHHIIiiII', 40, " + std::to_string(width) + ", " +
                                                 std::to_string(height) + ", 1, 32, 0, " +
                                                 std::to_string(width * height * 4) + ", 0, 0, 0, 0))"));
  return bytes.value_or("");
}

// A copy's success, or its failure's text in the test's message.
::testing::AssertionResult copied(const std::expected<void, std::string>& copy) {
  if (copy) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << copy.error();
}

TEST(ClipboardBitmap, TheHeaderThenTheRowsBottomFirstInBlueGreenRedAlpha) {
  const std::vector<std::uint8_t> red_green = {255, 0, 0, 255, 0, 255, 0, 255};
  auto bitmap = clipboard_bitmap(red_green, 2, 1);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->substr(0, 40), python_header(2, 1));
  EXPECT_EQ(hex(bitmap->substr(40)), "00 00 FF FF 00 FF 00 FF");

  // Two rows: the last comes first; alpha stays as it is, transparent or not.
  const std::vector<std::uint8_t> two_rows = {10, 20, 30, 0, 40, 50, 60, 128};
  bitmap = clipboard_bitmap(two_rows, 1, 2);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->substr(0, 40), python_header(1, 2));
  EXPECT_EQ(hex(bitmap->substr(40)), "3C 32 28 80 1E 14 0A 00");

  EXPECT_EQ(hex(bmp_file(*bitmap).substr(0, 14)), "42 4D 3E 00 00 00 00 00 00 00 36 00 00 00");
}

TEST(ClipboardBitmap, PixelsThatDoNotFillTheSizeAreRefused) {
  const std::vector<std::uint8_t> eight(8, 0);
  EXPECT_FALSE(clipboard_bitmap(eight, 3, 1));
  EXPECT_FALSE(clipboard_bitmap(eight, 1, 1));
  EXPECT_FALSE(clipboard_bitmap({}, 0, 0));
  EXPECT_FALSE(clipboard_bitmap(eight, 0x80000000u, 1));
  EXPECT_FALSE(clipboard_bitmap(eight, 0x10000, 0x10000));  // more than 32 bits of bytes
  EXPECT_EQ(copy_image_to_clipboard(eight, 3, 1, std::nullopt),
            std::unexpected(std::string("The picture’s pixels don’t match its size.")));
}

// Another program reads the clipboard: xclip, on an X server of the test's own.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.ready()); }

  // A picture of noise, alpha from opaque to clear, and its PNG made by ImageMagick.
  std::vector<std::uint8_t> picture(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : rgba) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    std::ofstream(folder_ / "picture.rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
    auto made = core::run_command("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                  " -depth 8 rgba:" + shell_quoted(folder_ / "picture.rgba") + " png:" +
                                  shell_quoted(folder_ / "picture.png"));
    EXPECT_EQ(made.status, 0);
    return rgba;
  }
  std::vector<std::uint8_t> png() {
    std::string bytes = file_text(folder_ / "picture.png");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  // What xclip reads as `target`; none when it reads nothing.
  std::optional<std::string> paste(const std::string& target, const std::string& name) {
    fs::path out = folder_ / name;
    auto read = core::run_command("xclip -selection clipboard -t " + shell_quoted(target) + " -o > " +
                                  shell_quoted(out) + " 2>/dev/null");
    if (read.status != 0) return std::nullopt;
    return file_text(out);
  }
  // Whether the pasted file decodes to the source pixels, pixel for pixel (the BMP's alpha
  // is checked from its bytes: Python's reader drops it).
  std::string compare_pixels(const std::string& name, bool with_alpha) {
    auto answer = core::command_output(
        std::string(kDebianPython) + " -c " +
        shell_quoted("import sys\nfrom PIL import Image\n"
                     "picture = Image.open(sys.argv[1]).convert('RGBA' if sys.argv[3] == '1' else 'RGB')\n"
                     "source = open(sys.argv[2], 'rb').read()\n"
                     "if sys.argv[3] != '1': source = bytes(b for i, b in enumerate(source) if i % 4 != 3)\n"
                     "print('same' if picture.tobytes() == source else 'different', picture.size)") +
        " " + shell_quoted(folder_ / name) + " " + shell_quoted(folder_ / "picture.rgba") + (with_alpha ? " 1" : " 0"));
    return answer.value_or("(unreadable)");
  }

  PrivateDisplay display_;
  core::TempFolder folder_;
};

TEST_F(Clipboard, AnotherProgramReadsThePngAndTheBitmapPixelForPixel) {
  std::vector<std::uint8_t> rgba = picture(7, 5);
  ASSERT_TRUE(copied(copy_image_to_clipboard(rgba, 7, 5, png())));
  EXPECT_EQ(paste("TARGETS", "targets"), "TARGETS\nTIMESTAMP\nimage/png\nimage/bmp\n");
  EXPECT_EQ(paste("image/png", "pasted.png"), file_text(folder_ / "picture.png"));
  EXPECT_EQ(compare_pixels("pasted.png", true), "same (7, 5)\n");
  std::optional<std::string> bmp = paste("image/bmp", "pasted.bmp");
  ASSERT_TRUE(bmp);
  EXPECT_EQ(*bmp, bmp_file(*clipboard_bitmap(rgba, 7, 5)));
  EXPECT_EQ(compare_pixels("pasted.bmp", false), "same (7, 5)\n");
  EXPECT_EQ(paste("text/plain", "text"), std::nullopt);
}

TEST_F(Clipboard, ALargePictureGoesInPieces) {
  // 2.8 MB of bitmap and a PNG of about the same: both more than one piece.
  std::vector<std::uint8_t> rgba = picture(1000, 700);
  ASSERT_GT(png().size(), 1u << 20);
  ASSERT_TRUE(copied(copy_image_to_clipboard(rgba, 1000, 700, png())));
  EXPECT_EQ(paste("image/png", "pasted.png"), file_text(folder_ / "picture.png"));
  EXPECT_EQ(paste("image/bmp", "pasted.bmp"), bmp_file(*clipboard_bitmap(rgba, 1000, 700)));
  EXPECT_EQ(compare_pixels("pasted.bmp", false), "same (1000, 700)\n");
}

TEST_F(Clipboard, WithoutAPngOnlyTheBitmapIsOfferedAndAnotherProgramCanTakeTheClipboard) {
  std::vector<std::uint8_t> rgba = picture(3, 2);
  ASSERT_TRUE(copied(copy_image_to_clipboard(rgba, 3, 2, std::nullopt)));
  EXPECT_EQ(paste("TARGETS", "targets"), "TARGETS\nTIMESTAMP\nimage/bmp\n");
  EXPECT_EQ(paste("image/png", "pasted.png"), std::nullopt);

  // xclip stays behind to serve its text; it must not hold the pipe we read.
  ASSERT_EQ(core::run_command("printf 'some text' | xclip -selection clipboard -i >/dev/null 2>&1").status, 0);
  EXPECT_EQ(paste("UTF8_STRING", "text"), "some text");
  EXPECT_EQ(paste("TARGETS", "targets").value_or("").find("image/bmp"), std::string::npos);

  // And the program takes it back with its next copy.
  ASSERT_TRUE(copied(copy_image_to_clipboard(rgba, 3, 2, png())));
  EXPECT_EQ(paste("image/png", "pasted.png"), file_text(folder_ / "picture.png"));
}

TEST(ClipboardWithoutDisplay, TheFailureIsSaid) {
  core::ScopedEnv env("DISPLAY", ":4711");
  const std::vector<std::uint8_t> pixel = {1, 2, 3, 4};
  EXPECT_EQ(copy_image_to_clipboard(pixel, 1, 1, std::nullopt),
            std::unexpected(std::string("No X display is available (0x80004005)")));
}

}  // namespace
}  // namespace fotarium::platform::window
