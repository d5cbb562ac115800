// The program's font families, found and loaded once for the text tests of one executable.
#pragma once

#include "app/ui/kit/fonts.h"

namespace fotarium::app::ui::kit::testing {

inline const FontFiles& font_files() {
  static const FontFiles files = find_font_files().value_or(FontFiles{});
  return files;
}

// Kept for the executable's life: every text test shares its caches, as the window would.
inline FontSet& loaded_fonts() {
  static FontSet* fonts = [] {
    auto* set = new FontSet();
    set->load(font_files());
    // A character no primary face has waits for the sorting of the fallbacks, which the set
    // starts on the data-parallel pool: no sorting task is left behind when the tests end.
    set->engine().layout(0, 16 * 64, 1.0f, "\u4E2D", 0);
    return set;
  }();
  return *fonts;
}

}  // namespace fotarium::app::ui::kit::testing
