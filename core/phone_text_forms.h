// Text forms (core/text/text_form.h) of the phone records: the phones automation report
// and the "Couldn’t drag them out" notice print a phone's state this way.
#pragma once

#include <string>

#include "core/phones.h"
#include "core/text/text_form.h"

namespace fotarium::core {

// Ready, Locked, NotTrusted, NoDriver, Busy { owner: Some("…") }, Failed { message: "…" }.
void write_text_form(std::string& out, const PhoneState& state);

}  // namespace fotarium::core
