// Where the application keeps its persisted files (the data folder) and what can be
// rebuilt (the cache folder), and the clock that stamps stored times.
//
// The folders are computed afresh on every call from the environment of that moment;
// nothing is created, looked at or cached. Each has an override: FOTARIUM_DATA_DIR and
// FOTARIUM_CACHE_DIR, used verbatim when set and not empty.
#pragma once

#include <time.h>

#include <filesystem>

namespace fotarium::core {

// FOTARIUM_DATA_DIR, else $XDG_DATA_HOME/Velporas Fotarium, else
// $HOME/.local/share/Velporas Fotarium, else ./Velporas Fotarium.
std::filesystem::path data_dir();
// FOTARIUM_CACHE_DIR, else $XDG_CACHE_HOME/Velporas Fotarium, else
// $HOME/.cache/Velporas Fotarium, else the data folder's Cache.
std::filesystem::path cache_dir();
// The cache folder's "thumbnails".
std::filesystem::path thumbnails_dir();

// A time from the system (a file's modified time, the clock) as whole UTC milliseconds
// since 1970-01-01, 0 before 1970.
double timespec_to_ms(const timespec& time);
// The current time the same way.
double now_ms();

}  // namespace fotarium::core
