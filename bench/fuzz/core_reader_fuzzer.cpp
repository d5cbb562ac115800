// libFuzzer targets for the catalogue's readers of outside input, one per check of
// core/tests/reader_checks.h: the build names the check (READER_CHECK) for each target.
// json_fuzzer: the JSON parser; library_json_fuzzer: library.json, straight from the
// parser into records; settings_json_fuzzer: settings.json; xmp_fuzzer: XMP sidecars
// and packets. A fault aborts with its description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/tests/reader_checks.h"

#ifndef READER_CHECK
#error "READER_CHECK names the check of core/tests/reader_checks.h that the target runs"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (std::optional<std::string> fault = fotarium::core::READER_CHECK(bytes)) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    std::abort();
  }
  return 0;
}
