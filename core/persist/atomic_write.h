// Writing persisted files so that a crash, a full disk or a second process never leaves
// a half-written file under the target's name, and the two sources of unique names and
// ids that the rest of the program uses.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fotarium::core {

// Writes `bytes` to a new temporary file beside `target` (".fotarium-{name}-{suffix}.tmp",
// created exclusively and never through a link), flushes it to the disk, renames it over
// the target and flushes the folder. Missing parent folders are created first. On any
// failure the temporary file is removed and the target keeps its previous content.
std::expected<void, std::error_code> write_file_atomically(const std::filesystem::path& target,
                                                           std::string_view bytes);

// Hex process id, hex low 32 bits of the nanosecond clock and hex name counter, joined.
std::string unique_name_suffix();

// 32 lower-case hex digits from SplitMix64 seeded by clock, process id and id counter.
// Unique enough for record ids; never a secret.
std::string random_hex_id();

}  // namespace fotarium::core
