#include "core/phone_text_forms.h"

#include <variant>

namespace fotarium::core {

void write_text_form(std::string& out, const PhoneState& state) {
  struct Writer {
    std::string& out;
    void operator()(PhoneState::Ready) const { out += "Ready"; }
    void operator()(PhoneState::Locked) const { out += "Locked"; }
    void operator()(PhoneState::NotTrusted) const { out += "NotTrusted"; }
    void operator()(PhoneState::NoDriver) const { out += "NoDriver"; }
    void operator()(const PhoneState::Busy& busy) const { TextFormRecord(out, "Busy").field("owner", busy.owner).end(); }
    void operator()(const PhoneState::Failed& failed) const {
      TextFormRecord(out, "Failed").field("message", failed.message).end();
    }
  };
  std::visit(Writer{out}, state.value);
}

}  // namespace fotarium::core
