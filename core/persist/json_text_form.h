// The text form (core/text/text_form.h) of a JSON value held as read: its compact JSON
// text, unquoted, so a record that keeps unknown keys prints them as they were written.
#pragma once

#include <string>

#include "core/persist/json.h"
#include "core/text/text_form.h"

namespace fotarium::core {

void write_text_form(std::string& out, const Json& value);

}  // namespace fotarium::core
