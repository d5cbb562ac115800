// The 360° and copy-area commands reached through the automation registry as a script
// line reaches them: success, the usage texts, and what each leaves behind.
#include "app/automation/panorama_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/automation/commands.h"
#include "app/state/app_state.h"
#include "app/ui/panorama/look.h"
#include "app/ui/preview/copy_area.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

TEST(PanoramaCommands, TheRegistryRunsThemAndTheirFailuresAreTheUsageTexts) {
  AutomationRunner runner = automation_from_text("");
  runner.registry = automation_registry();
  AppState state;
  core::TempFolder folder;
  ui::pending_look_take();
  ui::copy_area_end();

  const std::string pano = (folder / "pano.jpg").string();
  struct Case {
    const char* word;
    std::string argument;
    std::optional<std::string> error;
  } cases[] = {
      {"make-360-photo", pano, std::nullopt},
      {"make-360-photo", "", "make-360-photo <file.jpg> [gpano|flip]"},
      {"viewer-look", "10 x 20 30", std::nullopt},
      {"viewer-look", "10 20", "viewer-look <yaw> <pitch> <fov>"},
      {"preview-select-area", "", std::nullopt},
  };
  for (const Case& c : cases) {
    AutomationOutcome outcome = run_automation_command(runner, state, c.word, c.argument);
    if (c.error) {
      ASSERT_FALSE(outcome) << c.word;
      EXPECT_EQ(outcome.error(), *c.error);
    } else {
      EXPECT_TRUE(outcome) << c.word << ": " << (outcome ? "" : outcome.error());
    }
  }
  EXPECT_EQ(core::run_command("exiftool -s -s -s -XMP-GPano:ProjectionType " + core::shell_quoted(pano)).output,
            "equirectangular\n");
  EXPECT_EQ(ui::pending_look_take(), (ui::LookAngles{10, 20, 30}));
  EXPECT_TRUE(ui::copy_area_selecting());
  ui::copy_area_end();
}

}  // namespace
}  // namespace fotarium::app
