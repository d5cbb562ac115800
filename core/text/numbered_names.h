// Numbering a name that is taken ("photo (2).jpg"), finding the first free numbered
// name in a folder, and numbering a label.
//
// All are pure except `first_free_numbered_name`, which looks at the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::core {

// The n-th candidate for a name: the name itself for 0; otherwise " (n + 1)" goes
// before the last "." ("photo.jpg", 1 gives "photo (2).jpg"; "archive.tar.gz" gives
// "archive.tar (2).gz"), or at the end when the name has no "." but a leading one
// ("notes", 2 gives "notes (3)"; ".hidden", 1 gives ".hidden (2)").
std::string numbered_file_name(std::string_view name, std::uint32_t n);

// The first of candidates 0 to 9,999 of `name` that has no entry in `folder` (a link
// counts as an entry even when what it points at is missing), as a name. A candidate is
// free only when the system says nothing has that name: a look that fails for any other
// reason (no access to the folder, say) does not make it free, so an existing file is
// never offered for overwriting. None when no candidate is known to be free.
//
// The name is free when looked at; a caller that then creates the file should still
// refuse to replace one that appeared in between.
std::optional<std::string> first_free_numbered_name(const std::filesystem::path& folder, std::string_view name);

// The label carrying the number n: unchanged for n of 0 or 1; otherwise " n" is added,
// before a closing ")" that ends the label ("Trip", 2 gives "Trip 2"; "Trip (9:16)", 2
// gives "Trip (9:16 2)"). Callers try n = 1, 2, ... until the output name is free.
std::string numbered_label(std::string_view label, std::uint32_t n);

}  // namespace fotarium::core
