// Copying or moving one file into a folder, as the file jobs and the self-test do it: a
// file is never overwritten (a taken name gives "name (2).ext", "(3)" and so on up to
// 10000), a copy shows under its final name only once it is complete, a move within one
// file system is one rename, and a move across file systems is a copy that is checked
// before the source is removed.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace fotarium::platform::shell {

// Renames `from` to `to` without ever replacing what is at `to` (EEXIST then), or the
// error number: EXDEV between file systems. When `to` is taken by the very same file
// under another spelling (same_file), the rename goes ahead, as a change of letter case
// on a memory card needs.
std::expected<void, int> move_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies (`move` false) or moves `source` into the folder `destination` under
// `preferred_name` or the first free numbered form of it, through a temporary copy
// ".fotarium-copy-{suffix}" in the destination when bytes have to be copied. `stop` and
// `file_bytes` are the job's stop flag and the counter of the current file's copied bytes;
// either may be null. The path of the new file, or the sentence of the failure ("Stopped."
// when the stop flag ended it). Only regular files are copied or moved.
std::expected<std::filesystem::path, std::string> copy_or_move_one(const std::filesystem::path& source,
                                                                   const std::filesystem::path& destination,
                                                                   std::string_view preferred_name, bool move,
                                                                   const std::atomic<bool>* stop = nullptr,
                                                                   std::atomic<std::uint64_t>* file_bytes = nullptr);

}  // namespace fotarium::platform::shell
