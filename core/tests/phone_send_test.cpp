#include "core/phone_send.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

// One line per entry: "---" for a separator, else the label, " | " and the hint when there
// is one, and " -> " with the action; children follow indented by "  ".
std::string action_text(const PhoneSendAction& action) {
  struct Text {
    std::string operator()(const phone_send::SendNearby& a) const { return "nearby " + a.endpoint_id; }
    std::string operator()(const phone_send::CopyToPhone& a) const { return "copy " + a.device_id + " " + a.folder; }
    std::string operator()(const phone_send::ChoosePhone&) const { return "choose"; }
    std::string operator()(const phone_send::ShowQrCode&) const { return "qr"; }
  };
  return std::visit(Text{}, action);
}

void render(const std::vector<SendToPhoneEntry>& entries, const std::string& indent, std::vector<std::string>& out) {
  for (const SendToPhoneEntry& e : entries) {
    if (e.separator) {
      out.push_back(indent + "---");
      continue;
    }
    std::string line = indent + e.label;
    if (e.hint) line += " | " + *e.hint;
    if (e.action) line += " -> " + action_text(*e.action);
    out.push_back(line);
    render(e.children, indent + "  ", out);
  }
}

std::vector<std::string> lines(const std::vector<NearbyPhone>& nearby, const std::vector<PhoneSummary>& phones,
                               bool searching) {
  std::vector<std::string> out;
  render(build_send_to_phone_menu(nearby, phones, searching), "", out);
  return out;
}

const std::string choose = "Choose Phone… | Pick a phone in a window that keeps looking for phones nearby -> choose";
const std::string qr =
    "Show QR Code… | An iPhone or Android phone scans it to download these files and send photos back -> qr";
const std::string quick_share = " | Android phones appear while Quick Share is open on them (receive mode)";

PhoneSummary usb(PhoneState state, std::string name, bool iphone = false, bool leave_out = false) {
  return PhoneSummary{std::move(state), "dev-" + name, name, iphone, leave_out};
}

TEST(SendToPhoneMenu, WithoutPhonesSaysWhetherTheSearchStillRuns) {
  EXPECT_EQ(lines({}, {}, true),
            (std::vector<std::string>{"Looking for Phones Nearby…" + quick_share, "---", choose, "---", qr}));
  EXPECT_EQ(lines({}, {}, false),
            (std::vector<std::string>{"No Phones Nearby" + quick_share, "---", choose, "---", qr}));
}

TEST(SendToPhoneMenu, ListsNearbyPhonesInTheOrderFoundAndNamesNamelessOnes) {
  const std::string wifi = " | Send over Wi-Fi; the phone asks before it accepts";
  EXPECT_EQ(lines({{"e1", "Pixel 8"}, {"e2", ""}}, {}, true),
            (std::vector<std::string>{"Pixel 8" + wifi + " -> nearby e1", "Android Phone" + wifi + " -> nearby e2",
                                      "---", choose, "---", qr}));
}

TEST(SendToPhoneMenu, AReadyUsbPhoneOffersItsFourFolders) {
  EXPECT_EQ(lines({}, {usb({PhoneState::Ready{}}, "Galaxy")}, false),
            (std::vector<std::string>{"No Phones Nearby" + quick_share, "---", choose, "---", "Copy to Galaxy (USB)",
                                      "  Download | Copy into Download on Galaxy -> copy dev-Galaxy Download",
                                      "  DCIM | Copy into DCIM on Galaxy -> copy dev-Galaxy DCIM",
                                      "  Pictures | Copy into Pictures on Galaxy -> copy dev-Galaxy Pictures",
                                      "  Movies | Copy into Movies on Galaxy -> copy dev-Galaxy Movies", "---", qr}));
}

TEST(SendToPhoneMenu, APhoneThatIsNotReadyIsARowWithWhatToDo) {
  struct Case {
    PhoneSummary phone;
    std::string row;
  };
  const std::vector<Case> cases = {
      {usb({PhoneState::Locked{}}, "A"), "Copy to A (USB) | Unlock it and choose File transfer"},
      // The menu keeps the Android wording for an iPhone too, except for what to install.
      {usb({PhoneState::Locked{}}, "B", true), "Copy to B (USB) | Unlock it and choose File transfer"},
      {usb({PhoneState::NotTrusted{}}, "C", true), "Copy to C (USB) | Unlock it and tap Trust"},
      {usb({PhoneState::NoDriver{}}, "D", true), "Copy to D (USB) | Needs usbmuxd (Debian package)"},
      {usb({PhoneState::NoDriver{}}, "E"), "Copy to E (USB) | Needs libmtp-runtime (Debian package)"},
      {usb({PhoneState::Busy{"Shotwell"}}, "F"), "Copy to F (USB) | Shotwell is using the phone"},
      {usb({PhoneState::Busy{std::nullopt}}, "G"), "Copy to G (USB) | Another app is using the phone"},
      {usb({PhoneState::Failed{"I/O error"}}, "H"), "Copy to H (USB) | Can’t be read now"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines({}, {c.phone}, true),
              (std::vector<std::string>{"Looking for Phones Nearby…" + quick_share, "---", choose, "---", c.row, "---",
                                        qr}))
        << c.row;
  }
}

TEST(SendToPhoneMenu, PhonesLeftOutMakeNoUsbSection) {
  EXPECT_EQ(lines({}, {usb({PhoneState::Ready{}}, "A", false, true), usb({PhoneState::Locked{}}, "B", false, true)},
                  false),
            (std::vector<std::string>{"No Phones Nearby" + quick_share, "---", choose, "---", qr}));
  // One phone left out among others: the rest keep their list order under one separator.
  EXPECT_EQ(lines({}, {usb({PhoneState::Locked{}}, "A"), usb({PhoneState::Ready{}}, "B", false, true),
                       usb({PhoneState::NotTrusted{}}, "C")},
                  false),
            (std::vector<std::string>{"No Phones Nearby" + quick_share, "---", choose, "---",
                                      "Copy to A (USB) | Unlock it and choose File transfer",
                                      "Copy to C (USB) | Unlock it and tap Trust", "---", qr}));
}

}  // namespace
}  // namespace fotarium::core
