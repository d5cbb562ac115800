// Edits of the catalogue made from the window.
#pragma once

#include <filesystem>

namespace fotarium::app {

struct AppState;

// Catalogues a file the program has just written (an export, a conversion) in the project
// whose folder holds it. A file that is gone, or one the project refuses, is left out.
void library_add_new_file(AppState& state, const std::filesystem::path& path);

}  // namespace fotarium::app
