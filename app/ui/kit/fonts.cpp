#include "app/ui/kit/fonts.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include <fontconfig/fontconfig.h>

namespace fotarium::app::ui::kit {

namespace {

// Glyphs every text of the window needs: Latin, typographic punctuation (’ “ ” – … • ›),
// and the symbols the labels use (★ ▾ − ↗ × ✓), which the symbols family fills in.
const ImWchar kTextRanges[] = {
    0x0020, 0x007E, 0x00A0, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A, 0x20AC, 0x20AC, 0x2122, 0x2122, 0,
};
const ImWchar kSymbolRanges[] = {
    0x00D7, 0x00D7, 0x2190, 0x2199, 0x2212, 0x2212, 0x2318, 0x2318, 0x25B4, 0x25BF,
    0x25CF, 0x25CF, 0x2605, 0x2606, 0x2713, 0x2715, 0x2026, 0x2026, 0,
};

// Sizes in points the widgets and views ask for.
const float kTextSizes[] = {11, 11.5, 12, 12.5, 13, 13.5, 14, 14.5, 15, 16, 17, 18, 20, 24};
const float kSemiboldSizes[] = {11, 11.5, 12, 12.5, 13, 13.5, 14, 15, 16, 17, 18, 20, 24};
const float kBoldSizes[] = {12, 14, 16, 20, 24};
const float kMonoSizes[] = {12, 14};
const float kIconSizes[] = {8, 10, 11, 12, 13, 14, 15, 16, 18, 20, 24, 32};

struct Wanted {
  std::vector<const char*> families;
  int weight;
};

}  // namespace

std::optional<std::pair<std::string, std::string>> fontconfig_find(std::span<const char* const> families, int weight) {
  if (!FcInit()) return std::nullopt;
  for (const char* family : families) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) continue;
    FcChar8* found_family = nullptr;
    FcChar8* file = nullptr;
    std::optional<std::pair<std::string, std::string>> answer;
    // fontconfig always answers with something; only the family asked for counts.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(found_family), family) == 0) {
      answer = std::pair{std::string(reinterpret_cast<const char*>(file)),
                         std::string(reinterpret_cast<const char*>(found_family))};
    }
    FcPatternDestroy(match);
    if (answer) return answer;
  }
  return std::nullopt;
}

std::optional<FontFiles> find_font_files(std::string* error) {
  const std::array<Wanted, font_family_count> wanted = {{
      {{"Segoe UI", "Noto Sans", "DejaVu Sans"}, FC_WEIGHT_REGULAR},
      {{"Segoe UI Semibold", "Segoe UI", "Noto Sans", "DejaVu Sans"}, FC_WEIGHT_SEMIBOLD},
      {{"Segoe UI", "Noto Sans", "DejaVu Sans"}, FC_WEIGHT_BOLD},
      {{"Segoe UI Symbol", "DejaVu Sans"}, FC_WEIGHT_REGULAR},
      {{"Segoe Fluent Icons", "Segoe MDL2 Assets", "Material Icons"}, FC_WEIGHT_REGULAR},
      {{"Noto Sans Mono", "DejaVu Sans Mono"}, FC_WEIGHT_REGULAR},
  }};
  static const char* const kNames[] = {"text", "semibold", "bold", "symbols", "icons", "monospace"};
  FontFiles files;
  for (int i = 0; i < font_family_count; ++i) {
    auto found = fontconfig_find(wanted[i].families, wanted[i].weight);
    if (!found) {
      if (error) *error = std::string("No font was found for the family “") + kNames[i] + "”.";
      return std::nullopt;
    }
    files.paths[i] = found->first;
    files.names[i] = found->second;
  }
  return files;
}

bool FontSet::build(ImFontAtlas& atlas, const FontFiles& files, float scale, std::span<const ImWchar> icons) {
  atlas.Clear();
  for (auto& list : fonts_) list.clear();
  scale_ = scale;
  icon_ranges_.clear();
  for (ImWchar c : icons) {
    icon_ranges_.push_back(c);
    icon_ranges_.push_back(c);
  }
  icon_ranges_.push_back(0);

  auto add = [&](FontFamily family, std::span<const float> sizes) {
    const std::string& path = files.paths[static_cast<int>(family)];
    for (float size : sizes) {
      ImFontConfig config;
      config.OversampleH = 2;
      config.OversampleV = 1;
      config.PixelSnapH = false;
      ImFont* font = nullptr;
      if (family == FontFamily::icons) {
        font = atlas.AddFontFromFileTTF(path.c_str(), size * scale, &config, icon_ranges_.data());
      } else {
        font = atlas.AddFontFromFileTTF(path.c_str(), size * scale, &config, kTextRanges);
        if (!font) return false;
        ImFontConfig merge;
        merge.MergeMode = true;
        merge.OversampleH = 2;
        // Glyphs the text family lacks (★ ▾ − ↗) come from the symbols family.
        atlas.AddFontFromFileTTF(files.paths[static_cast<int>(FontFamily::symbols)].c_str(), size * scale, &merge,
                                 kSymbolRanges);
      }
      if (!font) return false;
      font->Scale = 1.0f / scale;  // ImGui's own widgets then measure in points
      fonts_[static_cast<int>(family)].push_back({size, font});
    }
    return true;
  };
  // The first font added is Dear ImGui's default: body text at 14 pt.
  const float body[] = {14};
  if (!add(FontFamily::text, body)) return false;
  std::vector<float> rest;
  for (float s : kTextSizes) if (s != 14) rest.push_back(s);
  if (!add(FontFamily::text, rest) || !add(FontFamily::semibold, kSemiboldSizes) ||
      !add(FontFamily::bold, kBoldSizes) || !add(FontFamily::mono, kMonoSizes) || !add(FontFamily::icons, kIconSizes))
    return false;
  fonts_[static_cast<int>(FontFamily::symbols)] = fonts_[static_cast<int>(FontFamily::text)];
  for (auto& list : fonts_)
    std::sort(list.begin(), list.end(), [](const Baked& a, const Baked& b) { return a.size < b.size; });
  built_ = atlas.Build();
  return built_;
}

ImFont* FontSet::font(FontFamily family, float size) const {
  const auto& list = fonts_[static_cast<int>(family)];
  if (list.empty()) return nullptr;
  const Baked* best = &list.front();
  for (const Baked& b : list)
    if (std::fabs(b.size - size) < std::fabs(best->size - size) - 1e-4f) best = &b;
  return best->font;
}

ImVec2 text_size(const FontSet& fonts, FontFamily family, float size, std::string_view text, float wrap_width) {
  ImFont* font = fonts.font(family, size);
  if (!font || text.empty()) return ImVec2(0, text.empty() ? size : 0);
  ImVec2 s = font->CalcTextSizeA(size, FLT_MAX, wrap_width > 0 ? wrap_width : 0.0f, text.data(),
                                 text.data() + text.size());
  return s;
}

std::string elide(const FontSet& fonts, FontFamily family, float size, std::string_view text, float max_width,
                  bool* cut) {
  if (cut) *cut = false;
  if (text_size(fonts, family, size, text).x <= max_width) return std::string(text);
  if (cut) *cut = true;
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  float ellipsis = text_size(fonts, family, size, kEllipsis).x;
  // Break anywhere: the longest run of whole characters that leaves room for the ellipsis.
  std::size_t best = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (text_size(fonts, family, size, text.substr(0, next)).x + ellipsis > max_width) break;
    best = next;
    i = next;
  }
  return std::string(text.substr(0, best)) + std::string(kEllipsis);
}

}  // namespace fotarium::app::ui::kit
