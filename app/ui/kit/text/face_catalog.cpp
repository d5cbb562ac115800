#include "app/ui/kit/text/face_catalog.h"

#include <algorithm>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "app/ui/kit/text/font_pattern.h"

namespace fotarium::app::ui::kit::text {

namespace {

constexpr FaceId kNoFace = 0xFFFF;
constexpr FaceId kUnknown = 0xFFFE;    // not looked up yet
constexpr FaceId kInvisible = 0xFFFD;  // a space or another invisible character
// The families whose fallbacks are listed for themselves; the symbols and icons families
// borrow the text family's list (slot 0).
constexpr bool kOwnFallbacks[family_slots] = {true, true, true, false, false, true};

bool ignorable(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

// Spaces and invisible characters never choose a face of their own.
bool invisible(char32_t c) {
  int8_t type = u_charType(static_cast<UChar32>(c));
  return c == ' ' || type == U_SPACE_SEPARATOR || type == U_CONTROL_CHAR || type == U_FORMAT_CHAR ||
         type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR || ignorable(c);
}

// Emoji presentation: an emoji that is shown in colour by default, one asked for in colour
// (VS16), a skin tone, a keycap or a flag.
bool wants_emoji(std::span<const char32_t> cluster) {
  bool text_selector = false, emoji = false;
  for (char32_t c : cluster) {
    auto u = static_cast<UChar32>(c);
    if (c == 0xFE0E) text_selector = true;
    if (c == 0xFE0F || c == 0x20E3 || u_hasBinaryProperty(u, UCHAR_EMOJI_MODIFIER) ||
        u_hasBinaryProperty(u, UCHAR_REGIONAL_INDICATOR))
      emoji = true;
  }
  if (text_selector) return false;
  return emoji || u_hasBinaryProperty(static_cast<UChar32>(cluster.front()), UCHAR_EMOJI_PRESENTATION);
}

// Symbols, punctuation and digits (script Common), which the symbols family serves.
bool common_script(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
  return U_SUCCESS(status) && (script == USCRIPT_COMMON || script == USCRIPT_INHERITED);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::shared_ptr<void> sorted_fonts(const std::string& family, int weight) {
  FcPattern* pattern = family_pattern(family.c_str(), weight);
  FcResult result;
  // Untrimmed: a Noto face stays in the list even where an earlier font covers the same
  // characters, since the Noto faces are preferred over fontconfig's order.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  return std::shared_ptr<void>(set, [](void* s) {
    if (s) FcFontSetDestroy(static_cast<FcFontSet*>(s));
  });
}

}  // namespace

FaceCatalog::FaceCatalog() { FT_Init_FreeType(&library_); }

FaceCatalog::~FaceCatalog() {
  sorting_.wait();
  faces_.clear();
  fallbacks_ = {};
  sorted_ = {};
  if (library_) FT_Done_FreeType(library_);
}

bool FaceCatalog::open(const std::array<FamilySource, family_slots>& families, std::string* error) {
  if (opened_) return true;
  if (!library_ || !FcInit()) {
    if (error) *error = "The font engine couldn’t be started.";
    return false;
  }
  sources_ = families;
  for (int i = 0; i < family_slots; ++i) {
    const FamilySource& s = sources_[static_cast<std::size_t>(i)];
    FaceId found = kNoFace;
    for (FaceId f = 0; f < faces_.size(); ++f)
      if (faces_[f]->path() == s.path && faces_[f]->index() == s.index) found = f;
    if (found == kNoFace) {
      auto face = Face::open(library_, s.path, s.index, s.name);
      if (!face) {
        if (error) *error = "The font file “" + s.path + "” couldn’t be read.";
        return false;
      }
      found = static_cast<FaceId>(faces_.size());
      faces_.push_back(std::move(face));
    }
    primary_[static_cast<std::size_t>(i)] = found;
  }
  // Sorting every installed font for a family takes a few milliseconds each; it runs while the
  // window opens, and the first text that needs a fallback waits for it.
  for (int i = 0; i < family_slots; ++i) {
    if (!kOwnFallbacks[i]) continue;
    FamilySource s = sources_[static_cast<std::size_t>(i)];
    auto slot = static_cast<std::size_t>(i);
    sorting_.run([s, &sorted = sorted_[slot], &failure = sort_failure_[slot]] {
      try {
        auto fallbacks = std::make_shared<Fallbacks>();
        fallbacks->font_set = sorted_fonts(s.name, s.weight);
        auto* fonts = static_cast<FcFontSet*>(fallbacks->font_set.get());
        for (int k = 0; fonts && k < fonts->nfont; ++k) {
          FcPattern* font = fonts->fonts[k];
          FcChar8 *file = nullptr, *family = nullptr;
          FcCharSet* charset = nullptr;
          if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
              FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
            continue;
          Candidate c;
          c.path = reinterpret_cast<const char*>(file);
          if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
            c.family = reinterpret_cast<const char*>(family);
          int index = 0;
          FcPatternGetInteger(font, FC_INDEX, 0, &index);
          c.index = index;
          FcBool color = FcFalse;
          FcPatternGetBool(font, FC_COLOR, 0, &color);
          c.color = color == FcTrue;
          c.charset = charset;
          auto position = static_cast<std::uint32_t>(fallbacks->candidates.size());
          if (c.color) fallbacks->passes[0].push_back(position);
          if (starts_with(c.family, "Noto Sans")) fallbacks->passes[1].push_back(position);
          if (starts_with(c.family, "Noto")) fallbacks->passes[2].push_back(position);
          fallbacks->passes[3].push_back(position);
          fallbacks->candidates.push_back(std::move(c));
        }
        sorted = std::move(fallbacks);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  }
  opened_ = true;
  return true;
}

FaceCatalog::Fallbacks& FaceCatalog::fallbacks(int family) {
  int slot = kOwnFallbacks[family] ? family : 0;
  auto& ready = fallbacks_[static_cast<std::size_t>(slot)];
  if (!ready) {
    sorting_.wait();
    const auto index = static_cast<std::size_t>(slot);
    ready = sorted_[index] ? sorted_[index] : std::make_shared<Fallbacks>();
    // A sorting that failed is thrown once, to the text that needed it; the family is
    // drawn without fallbacks from then on.
    if (sort_failure_[index]) std::rethrow_exception(std::exchange(sort_failure_[index], nullptr));
  }
  return *ready;
}

FaceId FaceCatalog::open_candidate(Candidate& c) {
  if (c.opened != kNoFace) return c.opened;
  for (FaceId f = 0; f < faces_.size(); ++f)
    if (faces_[f]->path() == c.path && faces_[f]->index() == c.index) return c.opened = f;
  auto face = Face::open(library_, c.path, c.index, c.family);
  if (!face) return kNoFace;
  c.opened = static_cast<FaceId>(faces_.size());
  faces_.push_back(std::move(face));
  return c.opened;
}

bool FaceCatalog::covers(FaceId face, std::span<const char32_t> cluster) const {
  for (char32_t c : cluster)
    if (!ignorable(c) && !faces_[face]->covers(c)) return false;
  return true;
}

FaceId FaceCatalog::search(int family, std::span<const char32_t> cluster, bool emoji) {
  Fallbacks& fallbacks = this->fallbacks(family);
  std::vector<char32_t> needed;
  for (char32_t c : cluster)
    if (!ignorable(c)) needed.push_back(c);
  // Passes over the sorted list: colour faces for emoji, then Noto Sans, other Noto, any.
  for (std::size_t pass = emoji ? 0 : 1; pass < fallbacks.passes.size(); ++pass) {
    for (std::uint32_t index : fallbacks.passes[pass]) {
      Candidate& c = fallbacks.candidates[index];
      auto* charset = static_cast<const FcCharSet*>(c.charset);
      if (!std::all_of(needed.begin(), needed.end(), [&](char32_t ch) { return FcCharSetHasChar(charset, ch); }))
        continue;
      FaceId f = open_candidate(c);
      if (f != kNoFace) return f;
    }
  }
  return kNoFace;
}

FaceId FaceCatalog::known(int family, char32_t c) const {
  const auto& flat = flat_[static_cast<std::size_t>(family)];
  if (c < kFlatCharacters) return flat.empty() ? kUnknown : flat[c];
  const auto& map = by_character_[static_cast<std::size_t>(family)];
  auto it = map.find(c);
  return it == map.end() ? kUnknown : it->second;
}

void FaceCatalog::remember(int family, char32_t c, FaceId face) {
  auto& flat = flat_[static_cast<std::size_t>(family)];
  if (c < kFlatCharacters) {
    if (flat.empty()) flat.assign(kFlatCharacters, kUnknown);
    flat[c] = face;
  } else {
    by_character_[static_cast<std::size_t>(family)].emplace(c, face);
  }
}

FaceId FaceCatalog::face_for(int family, std::span<const char32_t> cluster, FaceId previous) {
  FaceId primary = primary_[static_cast<std::size_t>(family)];
  if (cluster.empty()) return primary;
  char32_t first = cluster.front();
  auto keep_previous = [&] {
    if (previous < faces_.size() && faces_[previous]->covers(first)) return previous;
    return primary;
  };
  // A lone character's face depends on the character alone; spaces and other invisible
  // characters keep the face before them.
  if (cluster.size() == 1) {
    FaceId face = known(family, first);
    if (face == kInvisible) return keep_previous();
    if (face != kUnknown) return face;
    if (invisible(first)) {
      remember(family, first, kInvisible);
      return keep_previous();
    }
  }
  bool emoji = wants_emoji(cluster);
  // A character with an ignorable one after it (a variation selector asking for text) is
  // drawn as the character alone.
  bool single = cluster.size() == 1 || (cluster.size() == 2 && ignorable(cluster[1]) && !emoji);
  if (single && cluster.size() == 2) {
    FaceId face = known(family, first);
    if (face != kUnknown && face != kInvisible) return face;
  }
  FaceId chosen = kNoFace;
  if (emoji) chosen = search(family, cluster, true);
  if (chosen == kNoFace && covers(primary, cluster)) chosen = primary;
  if (chosen == kNoFace && sources_[static_cast<std::size_t>(family)].symbol_fallback && common_script(first)) {
    FaceId symbols = primary_[symbols_slot];
    if (covers(symbols, cluster)) chosen = symbols;
  }
  if (chosen == kNoFace) chosen = search(family, cluster, false);
  // A cluster no face has whole takes the face of its first character.
  if (chosen == kNoFace && cluster.size() > 1) chosen = face_for(family, cluster.first(1), previous);
  if (chosen == kNoFace) chosen = primary;
  if (single && !invisible(first)) remember(family, first, chosen);
  return chosen;
}

}  // namespace fotarium::app::ui::kit::text
