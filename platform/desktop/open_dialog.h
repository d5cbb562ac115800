// What the file pickers ask of a file chooser, and what a chooser answers: shared by the
// desktop portal's file chooser and zenity, which stands in when no portal answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fotarium::platform::desktop {

// One entry of the dialog's type list: its name and its pattern, one or more terms
// "*.ext" joined by ";", or "*.*" for every file.
struct FileType {
  std::string name;
  std::string pattern;
  friend bool operator==(const FileType&, const FileType&) = default;
};

struct OpenDialog {
  std::string title;
  bool folders = false;   // choose a folder rather than files
  bool multiple = false;  // several files at once
  std::vector<FileType> types;  // the first is selected when the dialog opens
  std::optional<std::filesystem::path> start_folder;
  std::optional<std::uint32_t> owner;  // the X window the dialog belongs to
};

// The chosen paths, in the chooser's order; none when the user cancelled or the chooser
// failed. Chosen items without a local path are left out.
using ChooserAnswer = std::optional<std::vector<std::filesystem::path>>;

// The file-name patterns of a type's pattern as the desktop's choosers take them: one per
// term, "*.*" as "*" (every file, a name without a dot too), and letters matching either
// case, as extensions do on the system the patterns were written for ("*.cube" gives
// "*.[cC][uU][bB][eE]").
std::vector<std::string> chooser_globs(std::string_view pattern);

}  // namespace fotarium::platform::desktop
