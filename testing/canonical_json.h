// Python's verdict on lines of JSON that a program printed: each must parse with
// `json.loads` and print again with `json.dumps(…, separators=(",", ":"), sort_keys=True,
// ensure_ascii=False)` byte for byte, the form scripts compare.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/run_command.h"

namespace fotarium::core {

// Empty when every line holds; else what Python said. `folder` takes the lines' file. Lines
// end at line feeds only: U+2028 and its kind stay inside a line as JSON leaves them.
inline std::string canonical_json_failures(const std::vector<std::string>& lines, const std::filesystem::path& folder) {
  std::filesystem::path file = folder / "json-lines.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
  }
  CommandResult python = run_command(
      "python3 -c 'import json,sys\n"
      "text = open(sys.argv[1], \"rb\").read().decode(\"utf-8\")\n"
      "for l in text.split(\"\\n\")[:-1]:\n"
      "    o = json.dumps(json.loads(l), separators=(\",\", \":\"), sort_keys=True, ensure_ascii=False)\n"
      "    assert o == l, (o, l)\n' " +
      shell_quoted(file) + " 2>&1");
  if (python.status == 0) return {};
  return python.output.empty() ? "python3 failed" : python.output;
}

}  // namespace fotarium::core
