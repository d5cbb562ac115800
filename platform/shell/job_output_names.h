// Where a job that writes a new media file beside the user's files puts it: first into a
// hidden temporary file in the destination folder, then, once the file is complete, under
// a free visible name with one rename that never replaces anything. Until that rename the
// output exists only under its hidden name, and no existing file is ever overwritten.
// Both functions run on the jobs' worker threads, any number at once.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace fotarium::platform::shell {

// Creates the job's temporary file ".fotarium-{tag}-{token}.mp4" in `folder` (mode 0600,
// created exclusively and never through a link; a name that exists already is passed over
// for a fresh token) and gives its path; the writer then opens it and fills it. The token
// joins the process id, the low 32 bits of the nanosecond clock and a process-wide
// counter in hexadecimal, so two calls never give one name. The error is "The file
// couldn’t be saved: {reason (os error N)}." when the folder takes no file. `token`, when
// given, makes the tokens instead (tests plant files at the names it gives).
std::expected<std::filesystem::path, std::string> temp_path_for(const std::filesystem::path& folder,
                                                                std::string_view tag,
                                                                const std::function<std::string()>& token = {});

// Moves the finished `temporary` file to the first free name base + middle + extension
// in `folder`, the middle being the tag numbered j = 1 to 9999 as `numbered_label` numbers
// it (" (Reel)", " (Reel 2)", …; an empty tag gives "", " 2", …); anything under a name, a dangling link or a folder
// included, makes it taken) and returns that path. When all 9999 are taken the middle is
// the tag, a blank and 32 random hexadecimal digits. The output first gets the permissions
// of any new file (0666 less the process's umask) in place of its private temporary mode. The rename never replaces: a name
// taken in between starts a new attempt from j = 1, at most 50 attempts, then "No free
// file name was found in {folder's name}.". Another failure of the rename gives "The file
// couldn’t be saved: {reason (os error N)}.". On failure the temporary file stays where it
// is. `before_rename`, when given, runs between the choice of a name and the rename (tests
// take the name there to play a second writer).
std::expected<std::filesystem::path, std::string> unique_output_path(
    const std::filesystem::path& temporary, const std::filesystem::path& folder, std::string_view base,
    std::string_view tag, std::string_view extension,
    const std::function<void(const std::filesystem::path& candidate)>& before_rename = {});

}  // namespace fotarium::platform::shell
