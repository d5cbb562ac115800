// libFuzzer target for the program's links, which any program of the user's session can hand
// over; the check is app/tests/program_link_checks.h. A fault aborts with its description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/tests/program_link_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (std::optional<std::string> fault = fotarium::app::program_link_fault(text)) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    std::abort();
  }
  return 0;
}
