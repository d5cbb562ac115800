#include "app/ui/preview/photo_summary.h"

#include <gtest/gtest.h>

#include "app/state/app_state.h"
#include "core/scan/paths.h"

namespace fotarium::app::ui {
namespace {

TEST(PhotoSummaryLine, JoinsWhatIsKnownInItsOrder) {
  struct Case {
    std::string name;
    std::optional<double> captured;
    std::optional<FileDetails> details;
    std::string line;
  };
  FileDetails both;
  both.exposure = "1/250 s · f/4 · ISO 100";
  both.camera = "Fujifilm X-T5";
  FileDetails camera_only;
  camera_only.camera = "Pixel 8";
  camera_only.exposure = "";
  const double jan15 = 1705309500000.0;  // 15 Jan 2024 09:05 on the wall clock
  const Case cases[] = {
      {"nothing known", std::nullopt, std::nullopt, ""},
      {"details not read yet", jan15, std::nullopt, "15 Jan 2024 at 09:05"},
      {"all three", jan15, both, "15 Jan 2024 at 09:05 · 1/250 s · f/4 · ISO 100 · Fujifilm X-T5"},
      {"an empty exposure is left out", std::nullopt, camera_only, "Pixel 8"},
  };
  for (const Case& c : cases) {
    AppState state;
    core::MediaFile file;
    file.path = "/photos/Caf\xC3\xA9/IMG_1.JPG";
    file.kind = core::MediaKind::Image;
    file.captured = c.captured;
    if (c.details) state.metadata.details[core::normalize_path_key(file.path)] = *c.details;
    EXPECT_EQ(photo_summary_line(state, file), c.line) << c.name;
  }
}

}  // namespace
}  // namespace fotarium::app::ui
