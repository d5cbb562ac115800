// Shaping judged by HarfBuzz's own tool and by Pango: for every text of the script table, each
// run gives the glyphs and advances `hb-shape` gives for the same face, text, context,
// direction, script and language; no glyph is the missing-glyph box; and the line is as wide
// as `pango-view` lays it out in the same faces and size, within a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/kit/fonts.h"
#include "app/ui/kit/tests/loaded_fonts.h"
#include "app/ui/kit/tests/script_samples.h"
#include "core/persist/json.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui::kit {
namespace {

using testing::script_samples;

class Shaping : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts->loaded()); }
  FontSet* fonts = &testing::loaded_fonts();
};

std::string script_tag(hb_script_t script) {
  char tag[5] = {};
  hb_tag_to_string(hb_script_to_iso15924_tag(script), tag);
  return tag;
}

TEST_F(Shaping, EveryTextIsDrawnWithoutMissingGlyphsAndWithTheFallbackItNeeds) {
  text::Engine& engine = fonts->engine();
  for (const auto& sample : script_samples) {
    const text::TextLayout& layout = fonts->layout(FontFamily::text, 14, sample.text);
    EXPECT_FALSE(layout.has_missing_glyphs()) << sample.name;
    ASSERT_EQ(layout.lines.size(), 1u) << sample.name;
    bool found = sample.needs_family.empty();
    for (const text::ShapedRun& run : layout.lines[0].shaped.runs)
      if (engine.faces().face(run.face).family().starts_with(sample.needs_family)) found = true;
    EXPECT_TRUE(found) << sample.name << " is not drawn with " << sample.needs_family;
  }
}

TEST_F(Shaping, EveryRunHasTheGlyphsAndAdvancesOfHbShape) {
  text::Engine& engine = fonts->engine();
  std::string language = hb_language_to_string(engine.shaper().language());
  for (const auto& sample : script_samples) {
    text::ShapedLine line;
    // In font units, as hb-shape answers by default.
    engine.shaper().shape(sample.text, 0, 14 * 64, text::BaseDirection::automatic, line, true);
    ASSERT_FALSE(line.runs.empty()) << sample.name;
    for (const text::ShapedRun& run : line.runs) {
      const text::Face& face = engine.faces().face(run.face);
      std::string_view t = sample.text;
      std::string command = "hb-shape --no-glyph-names --output-format=json --font-file=" + core::shell_quoted(face.path()) +
                            " --face-index=" + std::to_string(face.index()) + " --direction=" + (run.rtl ? "rtl" : "ltr") +
                            " --language=" + core::shell_quoted(language) +
                            " --text=" + core::shell_quoted(t.substr(run.start, run.end - run.start)) +
                            " --text-before=" + core::shell_quoted(t.substr(0, run.start)) +
                            " --text-after=" + core::shell_quoted(t.substr(run.end));
      if (run.script != HB_SCRIPT_COMMON && run.script != HB_SCRIPT_INHERITED)
        command += " --script=" + script_tag(run.script);
      // hb-shape echoes the context on its standard error; only its answer is read.
      core::CommandResult result = core::run_command(command + " 2>/dev/null");
      ASSERT_EQ(result.status, 0) << command;
      auto parsed = core::parse_json(result.output);
      ASSERT_TRUE(parsed.has_value()) << result.output;
      const core::JsonArray& glyphs = parsed->as_array();
      ASSERT_EQ(glyphs.size(), run.glyph_count) << sample.name << " run at " << run.start << ": " << result.output;
      float pen = run.x;
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const text::ShapedGlyph& ours = line.glyphs[run.first_glyph + i];
        const core::Json& theirs = glyphs[i];
        std::string where = std::string(sample.name) + " glyph " + std::to_string(i);
        EXPECT_EQ(ours.id, theirs.find("g")->as_double()) << where;
        EXPECT_EQ(ours.advance, theirs.find("ax")->as_double()) << where;
        EXPECT_EQ(ours.x - pen, theirs.find("dx")->as_double()) << where;
        EXPECT_EQ(-ours.y, theirs.find("dy")->as_double()) << where;
        pen += ours.advance;
      }
    }
  }
}

TEST_F(Shaping, LinesAreAsWideAsPangoLaysThemOut) {
  text::Engine& engine = fonts->engine();
  core::TempFolder temp;
  std::string language = hb_language_to_string(engine.shaper().language());
  const std::string symbols_family = engine.faces().face(engine.faces().primary(3)).family();
  for (const auto& sample : script_samples) {
    const text::TextLayout& layout = fonts->layout(FontFamily::text, 14, sample.text);
    // Pango is given the faces our lines use, the text face first and the symbols face last,
    // so that it falls back through the same faces.
    std::vector<std::string> families;
    for (const text::ShapedRun& run : layout.lines[0].shaped.runs) {
      const std::string& family = engine.faces().face(run.face).family();
      if (std::find(families.begin(), families.end(), family) == families.end()) families.push_back(family);
    }
    std::stable_partition(families.begin(), families.end(), [&](const std::string& f) { return f != symbols_family; });
    std::string description;
    for (const std::string& f : families) description += (description.empty() ? "" : ",") + f;
    description += " 14";
    std::string json = (temp / "layout.json").string();
    std::string command = "pango-view -q --pixels --hint-metrics=off --subpixel-positions --margin=0 --font=" +
                          core::shell_quoted(description) + " --language=" + core::shell_quoted(language) +
                          " --serialize-to=" + core::shell_quoted(json) + " -o " +
                          core::shell_quoted((temp / "layout.png").string()) + " --text=" +
                          core::shell_quoted(sample.text);
    core::CommandResult result = core::run_command(command + " 2>&1");
    ASSERT_EQ(result.status, 0) << command << "\n" << result.output;
    std::ifstream in(json);
    std::stringstream content;
    content << in.rdbuf();
    auto parsed = core::parse_json(content.str());
    ASSERT_TRUE(parsed.has_value());
    const core::Json* output = parsed->find("output");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->find("unknown-glyphs")->as_double(), 0) << sample.name;
    double pango_width = output->find("width")->as_double() / 1024.0;
    EXPECT_NEAR(layout.width_px, pango_width, 1.0) << sample.name << " in " << description;
  }
}

}  // namespace
}  // namespace fotarium::app::ui::kit
