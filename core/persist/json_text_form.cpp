#include "core/persist/json_text_form.h"

namespace fotarium::core {

void write_text_form(std::string& out, const Json& value) { out += json_to_compact_text(value); }

}  // namespace fotarium::core
