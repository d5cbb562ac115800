// What must hold of every text handed over as a program link: the check the link fuzzer
// (bench/fuzz) runs on every input it tries, and the tests on every input kept under
// app/tests/fixtures/program_link_fuzzer/. The viewer and import links are read without a
// fault, an import link keeps at most its 500 paths, and the sender's name is only ever
// shown as a clean claim (valid UTF-8, no control or bidirectional formatting characters,
// at most 60 characters). Returns the fault found, or none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/program_links.h"
#include "core/text/unicode.h"

namespace fotarium::app {

inline std::optional<std::string> program_link_fault(std::string_view text) {
  if (auto url = parse_app_url(text)) (void)local_viewer_paths(*url);
  (void)local_path_of_file_uri(text);
  if (auto link = parse_import_url(text)) {
    if (!is_program_link(text)) return "an import link without the program's scheme";
    if (link->paths.size() > import_link_max_paths) return "more than 500 paths";
  }
  const std::string claim = import_source_claim(text);
  if (!core::is_valid_utf8(claim)) return "a claim that is not UTF-8";
  std::size_t count = 0;
  for (std::size_t i = 0; i < claim.size();) {
    char32_t c = core::next_code_point(claim, i);
    bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    bool bidi = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                (c >= 0x2066 && c <= 0x2069);
    if (control || bidi) return "a control or bidirectional character in the claim";
    ++count;
  }
  if (count > 60) return "a claim longer than 60 characters";
  return std::nullopt;
}

}  // namespace fotarium::app
