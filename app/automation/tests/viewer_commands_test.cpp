// The stand-alone viewer's and the information panel's commands as a script reaches them
// through the registry, with the lines they print checked by Python.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/automation/commands.h"
#include "app/state/app_state.h"
#include "app/viewer/viewer_mode.h"
#include "testing/canonical_json.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

TEST(ViewerCommands, AScriptOpensAFolderReportsItAndClosesIt) {
  core::TempFolder root;
  core::ScopedEnv env("FOTARIUM_DATA_DIR", (root / "data").string());
  viewer_marks_record_reset();
  std::filesystem::create_directories(root / "Été_2024");
  for (const char* name : {"b.jpg", "a.jpg", "clip.mov"}) std::ofstream(root / "Été_2024" / name) << "x";
  std::string folder = (root / "Été_2024").string();

  AutomationRunner runner;
  runner.registry = automation_registry();
  AppState state;
  struct Step {
    std::string word, argument;
    std::string result;  // "ok" or the failure
    std::string printed;
  };
  const Step steps[] = {
      {"print-viewer", "", "ok",
       R"({"collection":"all","files":null,"inLibraryJson":false,"keptMarks":0,"mode":"Grid","project":null,)"
       R"("projects":0,"selected":[],"viewer":null,"warnings":null})"},
      {"viewer-close", "", "no viewer folder open", ""},
      {"viewer-add-project", "", "no viewer folder open", ""},
      {"viewer-open", folder + "/b.jpg", "ok", ""},
      {"print-viewer", "", "ok",
       R"({"collection":"all","files":3,"inLibraryJson":false,"keptMarks":0,"mode":"Cull","project":"Été_2024",)"
       R"("projects":1,"selected":["b.jpg"],"viewer":true,"warnings":[]})"},
      {"preview-info", "print", "ok", "automation: preview-info shown=true"},
      {"preview-info", "off", "ok", ""},
      {"preview-info", "print", "ok", "automation: preview-info shown=false"},
      {"preview-info", "show", "preview-info on|off|toggle|print", ""},
      {"get-info", "", "ok", "automation: get-info inspector=true"},
      {"viewer-close", "", "ok", ""},
      {"print-viewer", "", "ok",
       R"({"collection":"all","files":null,"inLibraryJson":false,"keptMarks":0,"mode":"Cull","project":null,)"
       R"("projects":0,"selected":[],"viewer":null,"warnings":null})"},
  };
  std::vector<std::string> json_lines;
  for (const Step& step : steps) {
    testing::internal::CaptureStdout();
    auto outcome = run_automation_command(runner, state, step.word, step.argument);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome ? "ok" : outcome.error(), step.result) << step.word << " " << step.argument;
    EXPECT_EQ(printed, step.printed.empty() ? "" : step.printed + "\n") << step.word << " " << step.argument;
    if (step.word == "print-viewer") json_lines.push_back(step.printed);
  }
  EXPECT_EQ(core::canonical_json_failures(json_lines, root.path()), "");
  viewer_marks_record_reset();
}

}  // namespace
}  // namespace fotarium::app
