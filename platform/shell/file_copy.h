// The copy engine of the file operations: one file's bytes into a new file that no one
// else may have made, with byte progress and a stop that takes effect within one chunk.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>

namespace fotarium::platform::shell {

// What a copy reports to and hears from its job: the count of bytes copied so far of
// this file, and the job's stop flag. Either may be absent.
struct CopyContext {
  const std::atomic<bool>* stop = nullptr;
  std::atomic<std::uint64_t>* file_bytes = nullptr;
};

// Called after every chunk with the bytes copied so far: stores them in the context's
// counter, and answers false when the context's stop flag is set (the copy then ends).
bool copy_progress_routine(const CopyContext& context, std::uint64_t transferred);

// Whether the new file must be on the disk before the call returns: a move removes its
// source right after, so its copy has to survive a power cut.
enum class CopyDurability : std::uint8_t { Cached, Flushed };

// Copies the regular file `source` into `target`, which is created here and must not
// exist (not even as a link). The copy gets the source's permission bits (less the
// process's umask) and its access and modification times. On any failure, a stop
// included, a target this call created is removed again and the result is the error
// number: ECANCELED for a stop, EEXIST when the target was there already (it is then left
// alone), EINVAL when the source is not a regular file.
std::expected<void, int> copy_file_exclusive(const std::filesystem::path& source, const std::filesystem::path& target,
                                             const CopyContext& context, CopyDurability durability);

}  // namespace fotarium::platform::shell
