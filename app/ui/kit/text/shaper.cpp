#include "app/ui/kit/text/shaper.h"

#include "core/text/unicode.h"

namespace fotarium::app::ui::kit::text {

namespace {

constexpr FaceId kNoFace = 0xFFFF;

bool real_script(hb_script_t s) {
  return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN && s != HB_SCRIPT_INVALID;
}

}  // namespace

Shaper::Shaper(FaceCatalog& faces, Breaks& breaks)
    : faces_(faces), breaks_(breaks), buffer_(hb_buffer_create()), language_(hb_language_get_default()) {}

Shaper::~Shaper() {
  for (const Plan& p : plans_) hb_shape_plan_destroy(p.plan);
  hb_buffer_destroy(buffer_);
}

hb_shape_plan_t* Shaper::plan_for(Face& face, hb_buffer_t* buffer) {
  hb_segment_properties_t props;
  hb_buffer_get_segment_properties(buffer, &props);
  hb_face_t* hb_face = face.hb_face();
  for (const Plan& p : plans_)
    if (p.face == hb_face && hb_segment_properties_equal(&p.props, &props)) return p.plan;
  // HarfBuzz's own cache of plans is searched on every call; ours is searched first.
  hb_shape_plan_t* plan = hb_shape_plan_create_cached(hb_face, &props, nullptr, 0, nullptr);
  plans_.push_back({hb_face, props, plan});
  return plan;
}

void Shaper::shape(std::string_view text, int family, std::int32_t size64, BaseDirection base, ShapedLine& out,
                   bool font_units) {
  out.glyphs.clear();
  out.runs.clear();
  out.width = 0;
  code_points_.clear();
  offsets_.clear();
  for (std::size_t i = 0; i < text.size();) {
    offsets_.push_back(static_cast<std::uint32_t>(i));
    code_points_.push_back(core::next_code_point(text, i));
  }
  breaks_.graphemes(text, graphemes_);
  out.rtl = bidi_.levels(code_points_, base, levels_);
  if (code_points_.empty()) return;

  // Scripts: common and inherited characters (spaces, digits, punctuation, marks) take the
  // script of the text before them, or after them at the start.
  std::size_t n = code_points_.size();
  scripts_.resize(n);
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  hb_script_t last = HB_SCRIPT_COMMON;
  std::size_t first_real = n;
  for (std::size_t k = 0; k < n; ++k) {
    hb_script_t s = hb_unicode_script(unicode, code_points_[k]);
    if (real_script(s)) {
      last = s;
      if (first_real == n) first_real = k;
    }
    scripts_[k] = last;
  }
  for (std::size_t k = 0; k < first_real && first_real < n; ++k) scripts_[k] = scripts_[first_real];

  // Runs in logical order: a new one wherever the face, the level or the script changes
  // between grapheme clusters.
  logical_runs_.clear();
  run_levels_.clear();
  FaceId previous = kNoFace;
  std::size_t k = 0;
  for (std::size_t g = 0; g + 1 < graphemes_.size(); ++g) {
    std::uint32_t start = graphemes_[g], end = graphemes_[g + 1];
    while (k < n && offsets_[k] < start) ++k;
    std::size_t k_end = k;
    while (k_end < n && offsets_[k_end] < end) ++k_end;
    if (k_end == k) continue;
    FaceId face = faces_.face_for(family, std::span<const char32_t>(code_points_.data() + k, k_end - k), previous);
    std::uint8_t level = levels_[k];
    hb_script_t script = scripts_[k];
    if (logical_runs_.empty() || logical_runs_.back().face != face || run_levels_.back() != level ||
        logical_runs_.back().script != script) {
      ShapedRun run;
      run.start = start;
      run.face = face;
      run.rtl = (level & 1) != 0;
      run.script = script;
      logical_runs_.push_back(run);
      run_levels_.push_back(level);
    }
    logical_runs_.back().end = end;
    previous = face;
  }

  Bidi::visual_order(run_levels_, order_);
  // About one glyph per character: the line's storage is taken once.
  out.glyphs.reserve(code_points_.size());
  out.runs.reserve(logical_runs_.size());
  float pen = 0;
  for (std::int32_t logical : order_) {
    ShapedRun run = logical_runs_[static_cast<std::size_t>(logical)];
    Face& face = faces_.face(run.face);
    std::int32_t scale = font_units ? face.units_per_em() * 64 : size64;
    hb_buffer_clear_contents(buffer_);
    // The whole line is the context, so that letters join across a change of face.
    hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), run.start,
                       static_cast<int>(run.end - run.start));
    hb_buffer_set_direction(buffer_, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (real_script(run.script)) hb_buffer_set_script(buffer_, run.script);
    hb_buffer_set_language(buffer_, language_);
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape_plan_t* plan = plan_for(face, buffer_);
    hb_shape_plan_execute(plan, face.hb_at(scale), buffer_, nullptr, 0);
    unsigned int count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    run.first_glyph = static_cast<std::uint32_t>(out.glyphs.size());
    run.glyph_count = count;
    run.x = pen;
    for (unsigned int i = 0; i < count; ++i) {
      ShapedGlyph glyph;
      glyph.id = info[i].codepoint;
      glyph.cluster = info[i].cluster;
      glyph.face = run.face;
      glyph.x = pen + static_cast<float>(pos[i].x_offset) / 64.0f;
      glyph.y = -static_cast<float>(pos[i].y_offset) / 64.0f;
      glyph.advance = static_cast<float>(pos[i].x_advance) / 64.0f;
      pen += glyph.advance;
      out.glyphs.push_back(glyph);
    }
    run.width = pen - run.x;
    out.runs.push_back(run);
  }
  out.width = pen;
}

}  // namespace fotarium::app::ui::kit::text
