#include "core/video/autosave.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/video/edit.h"
#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

Autosave sample(std::string edit_file = "/data/editor/p1.json") {
  Autosave autosave;
  autosave.key = "p1";
  autosave.name = "Trip";
  autosave.saved_at = 1700000000;
  autosave.edit_file = std::move(edit_file);
  autosave.document = *parse_json(R"({"assets":[],"clips":[],"modified":20.0,"name":"Trip","version":1})");
  return autosave;
}

TEST(AutosaveJson, WritesAllSevenKeysWithAFloatTime) {
  Autosave autosave = sample();
  EXPECT_EQ(json_compact_text(autosave_to_json(autosave)),
            R"({"document":{"assets":[],"clips":[],"modified":20.0,"name":"Trip","version":1},)"
            R"("editFile":"/data/editor/p1.json","key":"p1","name":"Trip","project":null,"savedAt":1700000000.0,"version":1})");
  autosave.project = "proj";
  autosave.saved_at = 1700000000.125;
  EXPECT_EQ(autosave_from_json(autosave_to_json(autosave)), autosave);
  autosave.saved_at = std::nan("");
  EXPECT_NE(json_compact_text(autosave_to_json(autosave)).find(R"("savedAt":null)"), std::string::npos);
}

TEST(AutosaveJson, LenientReading) {
  std::optional<Autosave> bare = autosave_from_json(*parse_json(R"({"document":{},"version":1,"project":5})"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->key, "");
  EXPECT_EQ(bare->edit_file, "");
  EXPECT_FALSE(bare->project);
  EXPECT_EQ(bare->saved_at, 0);
  EXPECT_EQ(edit_from_json(bare->document).error(), "This edit has no list of sources.");
  for (const char* none : {R"({"document":[]})", R"({"key":"k"})", "[]"}) {
    EXPECT_FALSE(autosave_from_json(*parse_json(none))) << none;
  }
}

// The record names the edit file it belongs to; a record that points anywhere but into
// the editor's folder is not used, so a planted record cannot steer a restore elsewhere.
TEST(AutosaveParse, OnlyEditFilesInsideTheEditorFolder) {
  const std::filesystem::path folder = "/data/editor";
  struct Case {
    const char* edit_file;
    bool usable;
  };
  for (Case c : {Case{"/data/editor/p1.json", true}, Case{"/data/editor/./sub/p1.json", true},
                 Case{"/data/editor/../library.json", false}, Case{"/data/editorx/p1.json", false},
                 Case{"/etc/passwd", false}, Case{"p1.json", false}, Case{"", false}, Case{"/data/editor", false},
                 Case{"/data/editor/", false}}) {
    std::string text = json_compact_text(autosave_to_json(sample(c.edit_file)));
    EXPECT_EQ(autosave_parse(text, folder).has_value(), c.usable) << c.edit_file;
    EXPECT_EQ(autosave_parse(text, "/data/editor/").has_value(), c.usable) << c.edit_file;
  }
  EXPECT_FALSE(autosave_parse("{", folder));
  EXPECT_FALSE(autosave_parse(std::string(100000, '['), folder));
  EXPECT_EQ(video_editor_folder().filename(), "editor");
}

}  // namespace
}  // namespace fotarium::core::video
