// Texts in the scripts the window must draw, for the shaping and display tests: each with a
// face family that must serve part of it (the fallback it needs), or none when the text face
// has it all.
#pragma once

#include <array>
#include <string_view>

namespace fotarium::app::ui::kit::testing {

struct ScriptSample {
  std::string_view name;
  std::string_view text;
  std::string_view needs_family;  // a face family the text must be drawn with, in part
};

inline constexpr std::array<ScriptSample, 13> script_samples = {{
    {"Latin", "Zürich, Kraków, São Paulo", ""},
    {"Cyrillic and Greek", "Москва, Αθήνα", ""},
    {"Arabic", "مرحبا بالعالم", "Noto Sans Arabic"},
    {"Hebrew with digits", "גרסה 2.5 יצאה ב-2024", "Noto Sans Hebrew"},
    {"Devanagari", "नमस्ते दुनिया, मुंबई", "Noto Sans Devanagari"},
    {"Thai", "กรุงเทพมหานคร", "Noto Sans Thai"},
    {"Korean", "서울특별시 강남구", "Noto Sans CJK"},
    {"Japanese", "東京都渋谷区 ひらがな カタカナ", "Noto Sans CJK"},
    {"Vietnamese", "Hà Nội, Việt Nam", ""},
    {"Combining marks", "Zoe\u0308 cafe\u0301 man\u0303ana Ha\u0300 No\u0323\u0302i", ""},
    {"Emoji", "👍🏽 👩‍👩‍👧‍👦 🏳️‍🌈 👨🏿‍💻 ☀️", "Noto Color Emoji"},
    {"Mixed left to right and right to left", "Photos from תל אביב and القاهرة, 2023", "Noto Sans Hebrew"},
    {"Symbols", "Holiday ’24 ★ › ▾ − ↗ ✓", ""},
}};

}  // namespace fotarium::app::ui::kit::testing
