#include "core/phone_text_forms.h"

#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(PhoneTextForms, EveryStatePrintsItsVariant) {
  struct Case {
    PhoneState state;
    const char* form;
  } cases[] = {
      {{PhoneState::Ready{}}, "Ready"},
      {{PhoneState::Locked{}}, "Locked"},
      {{PhoneState::NotTrusted{}}, "NotTrusted"},
      {{PhoneState::NoDriver{}}, "NoDriver"},
      {{PhoneState::Busy{}}, "Busy { owner: None }"},
      {{PhoneState::Busy{"Shotwell"}}, "Busy { owner: Some(\"Shotwell\") }"},
      {{PhoneState::Failed{"It stopped:\n\"gone\""}}, "Failed { message: \"It stopped:\\n\\\"gone\\\"\" }"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_form(c.state), c.form);
}

}  // namespace
}  // namespace fotarium::core
