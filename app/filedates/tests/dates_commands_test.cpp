#include "app/filedates/dates_commands.h"

#include <gtest/gtest.h>

#include "testing/run_command.h"
#include "testing/temp_folder.h"
#include "testing/time_zone.h"

namespace fotarium::app {
namespace {

struct NullTarget : DatesTarget {
  std::vector<DatesNotice> notices;
  void set_file_modified(const std::string&, double) override {}
  void forget_metadata(const std::string&) override {}
  void library_changed() override {}
  void push_undo(const std::string&, FileDatesChange) override {}
  void post_notice(DatesNotice notice) override { notices.push_back(std::move(notice)); }
};

class DatesCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    files.resize(2);
    files[0].id = "a";
    files[0].name = "Dated.JPG";
    files[0].path = (folder / "Dated.JPG").string();
    files[0].kind = core::MediaKind::Image;
    files[0].modified = core::calendar_ms(2024, 2, 29, 23, 59, 59, 999);
    files[1].id = "b";
    files[1].name = "plain.jpg";
    files[1].path = (folder / "plain.jpg").string();
    files[1].kind = core::MediaKind::Image;
    files[1].modified = -1;
    ASSERT_EQ(core::run_command("convert -size 8x8 xc:red " + core::shell_quoted(files[1].path) + " && cp " +
                                core::shell_quoted(files[1].path) + " " + core::shell_quoted(files[0].path) +
                                " && exiftool -q -overwrite_original -DateTimeOriginal='2021:07:04 09:08:07' "
                                "-OffsetTimeOriginal=+00:00 " +
                                core::shell_quoted(files[0].path) + " && touch -m -d @1700000000 " +
                                core::shell_quoted(files[0].path) + " " + core::shell_quoted(files[1].path))
                  .status,
              0);
  }
  const core::MediaFile* find(const std::string& id) const {
    for (const core::MediaFile& file : files) {
      if (file.id == id) return &file;
    }
    return nullptr;
  }

  core::TempFolder folder;
  std::vector<core::MediaFile> files;
};

TEST_F(DatesCommands, PrintFileDates) {
  auto dated = run_print_file_dates("  dated.jpg ", files);
  ASSERT_TRUE(dated.has_value()) << dated.error();
  auto created = platform::files::file_times_ms(files[0].path)->created;
  std::string created_text =
      created ? core::command_output("date -u -d @" + std::to_string(static_cast<long long>(*created / 1000)) +
                                     " +%Y-%m-%dT%H:%M:%SZ")
                    .value_or("?\n")
              : "-\n";
  created_text.pop_back();
  EXPECT_EQ(*dated, "automation: file-dates Dated.JPG modified=2023-11-14T22:13:20Z created=" + created_text +
                        " captured=2021-07-04T09:08:07Z record=2024-02-29T23:59:59Z\n");

  auto plain = run_print_file_dates("plain.jpg", files);
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_NE(plain->find(" captured=- record=1969-12-31T23:59:59Z\n"), std::string::npos) << *plain;

  EXPECT_EQ(run_print_file_dates(" other.jpg", files).error(), "no file named other.jpg");
  EXPECT_EQ(run_print_file_dates("dated.jpg", {}).error(), "no file named dated.jpg");
  std::filesystem::remove(files[1].path);
  EXPECT_EQ(run_print_file_dates("plain.jpg", files).error(), "can't read the file's times");
}

TEST_F(DatesCommands, SetDatesCapture) {
  NullTarget target;
  auto find_file = [this](const std::string& id) { return find(id); };
  EXPECT_EQ(run_set_dates_capture(target, {}, {}, find_file).error(), "select files first");
  const std::vector<std::string> both = {"a", "b"};
  EXPECT_EQ(run_set_dates_capture(target, both, {}, find_file),
            "automation: set-dates-capture dated=1 \"1 file dated by its capture time\"\n");
  EXPECT_EQ(run_set_dates_capture(target, both, {}, find_file),
            "automation: set-dates-capture dated=0 \"Their dates already are the capture times.\"\n");
  ASSERT_EQ(target.notices.size(), 2u);
  EXPECT_EQ(target.notices[1].title, "Their dates already are the capture times.");
}

}  // namespace
}  // namespace fotarium::app
