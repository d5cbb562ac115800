// Laying text out: cutting with "…" and wrapping never divide a grapheme cluster, right-to-left
// runs are put in visual order and cut at their paragraph's visual end, carets and hits follow
// the direction of the text, and the engine's caches stay within their budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/ui/kit/fonts.h"
#include "app/ui/kit/tests/loaded_fonts.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui::kit {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fonts->loaded()); }
  FontSet* fonts = &testing::loaded_fonts();
  const FontFiles& files = testing::font_files();
};

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Texts without spaces whose grapheme clusters are known: where a cut may fall, in bytes.
struct Clusters {
  const char* name;
  std::string text;
  std::set<std::size_t> boundaries;
};

std::vector<Clusters> cluster_table() {
  return {
      {"decomposed accents", "e\u0301e\u0301e\u0301e\u0301e\u0301", {0, 3, 6, 9, 12, 15}},
      {"family emoji", "👩‍👩‍👧‍👦👩‍👩‍👧‍👦👩‍👩‍👧‍👦", {0, 25, 50, 75}},
      {"flags", "🇯🇵🇰🇷🇫🇷🇧🇷", {0, 8, 16, 24, 32}},
      {"skin tones", "👍🏽👋🏿👍🏽👋🏿", {0, 8, 16, 24, 32}},
      {"conjoining jamo", "\u1112\u1161\u11AB\u1100\u116E\u11A8\u1112\u1161\u11AB", {0, 9, 18, 27}},
      {"Thai with marks", "ที่นี่ที่นี่", {0, 9, 18, 27, 36}},
      {"Devanagari vowel signs", "किताबकिताब", {0, 6, 12, 15, 21, 27, 30}},
  };
}

TEST_F(TextLayoutTest, CuttingWithAnEllipsisNeverDividesAGraphemeCluster) {
  for (const Clusters& c : cluster_table()) {
    float full = fonts->layout(FontFamily::text, 14, c.text).size().x;
    for (float width = 0; width <= full + 2; width += 1.5f) {
      bool cut = false;
      std::string shown = elide(*fonts, FontFamily::text, 14, c.text, width, &cut);
      if (!cut) {
        EXPECT_EQ(shown, c.text) << c.name;
        EXPECT_LE(full, width) << c.name;
        continue;
      }
      // The cut keeps a prefix that ends between two clusters and fits with its ellipsis.
      ASSERT_TRUE(shown.ends_with(kEllipsis)) << c.name;
      std::size_t kept = shown.size() - kEllipsis.size();
      EXPECT_EQ(std::string_view(shown).substr(0, kept), std::string_view(c.text).substr(0, kept)) << c.name;
      EXPECT_TRUE(c.boundaries.contains(kept)) << c.name << " cut after byte " << kept << " at width " << width;
      if (kept > 0) {
        EXPECT_LE(fonts->layout(FontFamily::text, 14, shown).size().x, width + 0.01f) << c.name;
      }
      EXPECT_FALSE(fonts->layout(FontFamily::text, 14, shown).has_missing_glyphs()) << c.name;
    }
  }
}

TEST_F(TextLayoutTest, WrappingNeverDividesAGraphemeClusterAndKeepsLinesInTheWidth) {
  for (const Clusters& c : cluster_table()) {
    float cluster = fonts->layout(FontFamily::text, 14, c.text).size().x / static_cast<float>(c.boundaries.size() - 1);
    for (float width : {1.0f, cluster * 1.5f, cluster * 2.5f}) {
      const text::TextLayout& layout = fonts->layout(FontFamily::text, 14, c.text, width);
      ASSERT_FALSE(layout.lines.empty());
      for (const text::LayoutLine& line : layout.lines) {
        EXPECT_TRUE(c.boundaries.contains(line.start)) << c.name << " line at byte " << line.start;
        bool one_cluster = std::count_if(c.boundaries.begin(), c.boundaries.end(),
                                         [&](std::size_t b) { return b > line.start && b < line.end; }) == 0;
        if (!one_cluster) {
          EXPECT_LE(line.shaped.width, width * fonts->scale() + 0.01f) << c.name;
        }
      }
      EXPECT_EQ(layout.lines.back().end, c.text.size()) << c.name;
    }
  }
  // Between words a line breaks at the spaces, which no line draws at its end.
  std::string words = "one two three four";
  float two_words = std::max(fonts->layout(FontFamily::text, 14, "one two").size().x,
                             fonts->layout(FontFamily::text, 14, "three four").size().x);
  const text::TextLayout& layout = fonts->layout(FontFamily::text, 14, words, two_words + 2);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(words.substr(layout.lines[0].start, layout.lines[0].end - layout.lines[0].start), "one two");
  EXPECT_EQ(words.substr(layout.lines[1].start, layout.lines[1].end - layout.lines[1].start), "three four");
  // Line feeds start new lines; an empty last line follows a final one.
  EXPECT_EQ(fonts->layout(FontFamily::text, 14, "a\nb\n").lines.size(), 3u);
}

// The glyph clusters of a line from left to right.
std::vector<std::uint32_t> visual_clusters(const text::TextLayout& layout) {
  std::vector<std::uint32_t> out;
  for (const text::ShapedGlyph& g : layout.lines[0].shaped.glyphs) out.push_back(g.cluster);
  return out;
}

TEST_F(TextLayoutTest, RightToLeftRunsAreInVisualOrderAndCutAtTheirParagraphsVisualEnd) {
  // "abc " then Hebrew alef, bet, gimel (two bytes each): shown right to left.
  const text::TextLayout& mixed = fonts->layout(FontFamily::text, 14, "abc \u05D0\u05D1\u05D2");
  EXPECT_FALSE(mixed.rtl);
  EXPECT_EQ(visual_clusters(mixed), (std::vector<std::uint32_t>{0, 1, 2, 3, 8, 6, 4}));

  struct Case {
    std::string text;
    bool rtl;
  } cases[] = {
      {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D0\u05E8\u05D5\u05DA \u05DE\u05D0\u05D5\u05D3", true},
      {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0627\u0644\u0643\u0628\u064A\u0631", true},
      {"Photos from \u05EA\u05DC \u05D0\u05D1\u05D9\u05D1 and more", false},
  };
  for (const Case& c : cases) {
    float full = fonts->layout(FontFamily::text, 14, c.text).size().x;
    bool cut = false;
    std::string shown = elide(*fonts, FontFamily::text, 14, c.text, full / 2, &cut);
    ASSERT_TRUE(cut);
    ASSERT_TRUE(shown.ends_with(kEllipsis));
    std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
    EXPECT_TRUE(c.text.starts_with(kept)) << "the logical start is kept";
    const text::TextLayout& layout = fonts->layout(FontFamily::text, 14, shown);
    EXPECT_EQ(layout.rtl, c.rtl);
    std::vector<std::uint32_t> order = visual_clusters(layout);
    auto ellipsis = static_cast<std::uint32_t>(kept.size());
    // The ellipsis ends the line where its paragraph reads to: the left for right to left.
    EXPECT_EQ(c.rtl ? order.front() : order.back(), ellipsis) << shown;
  }
}

TEST_F(TextLayoutTest, CaretsAndHitsFollowTheTextsDirection) {
  const text::TextLayout& ltr = fonts->layout(FontFamily::text, 14, "abc");
  float width = ltr.size().x;
  EXPECT_FLOAT_EQ(ltr.caret(0).x, 0);
  EXPECT_FLOAT_EQ(ltr.caret(3).x, width);
  EXPECT_EQ(ltr.hit(Vec2(-5, 5)), 0u);
  EXPECT_EQ(ltr.hit(Vec2(width + 5, 5)), 3u);
  EXPECT_EQ(ltr.hit(Vec2(ltr.caret(1).x + 0.4f, 5)), 1u);

  // Alef, bet, gimel: the first letter is at the right.
  const text::TextLayout& rtl = fonts->layout(FontFamily::text, 14, "\u05D0\u05D1\u05D2");
  width = rtl.size().x;
  EXPECT_FLOAT_EQ(rtl.caret(0).x, width);
  EXPECT_FLOAT_EQ(rtl.caret(6).x, 0);
  EXPECT_GT(rtl.caret(2).x, rtl.caret(4).x);
  EXPECT_EQ(rtl.hit(Vec2(width + 5, 5)), 0u);
  EXPECT_EQ(rtl.hit(Vec2(-5, 5)), 6u);

  // A ligature of two clusters ("fi" in Noto Sans) puts the caret between them within it.
  const text::TextLayout& fi = fonts->layout(FontFamily::text, 14, "fi");
  EXPECT_GT(fi.caret(1).x, fi.caret(0).x);
  EXPECT_LT(fi.caret(1).x, fi.caret(2).x);

  // A selection across the direction change covers both runs without a gap.
  const text::TextLayout& mixed = fonts->layout(FontFamily::text, 14, "ab \u05D0\u05D1");
  std::vector<Rect> rects;
  mixed.selection_rects(0, 7, rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].GetWidth(), mixed.size().x, 0.01f);
}

TEST_F(TextLayoutTest, TextThatIsNotUtf8IsShownWithReplacementCharacters) {
  std::string bytes = "IMG_\xFF\xFE_01.jpg";
  const text::TextLayout& layout = fonts->layout(FontFamily::text, 14, bytes);
  EXPECT_EQ(layout.text, core::decode_utf8_lossy(bytes));
  EXPECT_FALSE(layout.has_missing_glyphs());
}

TEST_F(TextLayoutTest, TheCachesStayWithinTheirBudgets) {
  // A glyph cache of two coverage pages and a small layout cache, filled with far more.
  text::EngineLimits limits{2u << 20, 256u << 10};
  text::Engine engine(limits);
  std::array<text::FamilySource, text::family_slots> sources;
  for (int i = 0; i < text::family_slots; ++i)
    sources[static_cast<std::size_t>(i)] = {files.paths[i], files.indexes[i], files.names[i], 80, i <= 2};
  ASSERT_TRUE(engine.open(sources, nullptr));
  ImDrawListSharedData shared;
  std::uint64_t frame = 1;
  for (int round = 0; round < 12; ++round) {
    engine.begin_frame(++frame);
    EXPECT_LE(engine.glyphs().bytes(), limits.glyph_bytes);
    EXPECT_LE(engine.layout_bytes(), limits.layout_bytes);
    ImDrawList list(&shared);
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    // Each frame draws other ideographs at a large size: the pages fill and are reused.
    std::vector<const text::TextLayout*> drawn;
    for (int k = 0; k < 40; ++k) {
      std::string line;
      for (int j = 0; j < 8; ++j) core::append_code_point(line, static_cast<char32_t>(0x4E00 + round * 320 + k * 8 + j));
      const text::TextLayout& layout = engine.layout(0, 48 * 64, 1.0f, line, 0);
      engine.draw(&list, layout, Vec2(0, 0), IM_COL32_WHITE);
      drawn.push_back(&layout);
    }
    // Every glyph drawn in this frame still has its place: no page of this frame was reused.
    for (const text::TextLayout* layout : drawn) {
      std::size_t q = 0;
      for (const text::ShapedGlyph& g : layout->lines[0].shaped.glyphs) {
        const text::GlyphSlot* slot = engine.glyphs().find({g.face, g.id, layout->size64});
        ASSERT_NE(slot, nullptr);
        if (slot->page < 0) continue;
        ASSERT_LT(q, layout->quads.size());
        EXPECT_EQ(slot->page, layout->quads[q].page);
        EXPECT_EQ(slot->x, layout->quads[q].atlas_x);
        EXPECT_EQ(slot->y, layout->quads[q].atlas_y);
        ++q;
      }
    }
  }
  engine.begin_frame(++frame);
  EXPECT_LE(engine.glyphs().bytes(), limits.glyph_bytes);
  EXPECT_LE(engine.layout_bytes(), limits.layout_bytes);
}

// A change of scale lays every text out anew; what was laid out at the old scale is let go
// at once instead of waiting for the budget, so memory does not double.
TEST_F(TextLayoutTest, AChangeOfScaleLetsTheOldLayoutsGo) {
  FontSet set;
  ASSERT_TRUE(set.load(files));
  const char* texts[] = {"Москва", "東京都", "القاهرة", "Hà Nội"};
  std::uint64_t frame = 0;
  for (float scale : {1.0f, 1.0f, 1.5f, 2.0f}) {
    set.begin_frame(++frame, scale);
    for (const char* t : texts) set.layout(FontFamily::text, 14, t);
    EXPECT_EQ(set.engine().layout_count(), std::size(texts)) << scale;
  }
}

}  // namespace
}  // namespace fotarium::app::ui::kit
