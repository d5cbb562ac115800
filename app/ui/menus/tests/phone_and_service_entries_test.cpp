#include <gtest/gtest.h>

#include "app/phones/phone_send.h"
#include "app/service/service_menu_access.h"
#include "app/ui/menus/send_to_phone_menu.h"
#include "app/ui/menus/service_entries.h"
#include "app/ui/menus/tests/menu_entries_fixture.h"

namespace fotarium::app::ui {
namespace {

using std::chrono::seconds;

TEST(NearbySearch, EachRequestKeepsItGoingForTenMinutesFromThen) {
  PhoneSendShared shared;
  auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  set_nearby_browser(shared, true);
  EXPECT_FALSE(list_nearby_phones(shared, t0).searching) << "nothing asked yet";
  look_for_nearby_phones(shared, t0);
  EXPECT_TRUE(list_nearby_phones(shared, t0).searching);
  EXPECT_TRUE(list_nearby_phones(shared, t0 + seconds(599)).searching);
  EXPECT_FALSE(list_nearby_phones(shared, t0 + seconds(600)).searching);
  look_for_nearby_phones(shared, t0 + seconds(300));
  EXPECT_TRUE(list_nearby_phones(shared, t0 + seconds(899)).searching) << "extended from the later request";
  set_nearby_phones(shared, {{"e1", "Pixel"}});
  EXPECT_EQ(list_nearby_phones(shared, t0).phones, (std::vector<core::NearbyPhone>{{"e1", "Pixel"}}));

  PhoneSendShared no_browser;
  look_for_nearby_phones(no_browser, t0);
  EXPECT_FALSE(list_nearby_phones(no_browser, t0).searching) << "nothing can search without a browser";
}

struct PhoneSend : MenuEntriesFixture {};

TEST_F(PhoneSend, ChoosePhoneOpensThePhoneSheetWithTheTargets) {
  state.sheet = sheet::Rename{ids[0]};
  std::vector<std::string> targets = {ids[1], "gone", ids[0]};
  perform_phone_send(state, core::phone_send::ChoosePhone{}, targets);
  ASSERT_TRUE(named_sheet_open(state.sheet, "phones-choose"));
  EXPECT_EQ(named_arguments(state.sheet), targets) << "the ids go as the menu had them";
}

TEST_F(PhoneSend, TheQrCodeNeedsAProject) {
  state.current_project.reset();
  std::vector<std::string> targets = {ids[0]};
  perform_phone_send(state, core::phone_send::ShowQrCode{}, targets);
  ASSERT_FALSE(state.activities.notices.empty());
  EXPECT_EQ(state.activities.notices.back().detail, "Open a project first: received photos go into it.");
  EXPECT_FALSE(sheet_open(state.sheet));
}

TEST_F(PhoneSend, TheMenuDrawsEveryEntryAndHandsOverTheChoice) {
  std::vector<std::string> targets = {ids[0]};
  // No nearby phone: a dim row with its hint line, a separator, "Choose Phone…", a separator
  // and "Show QR Code…".
  std::vector<core::SendToPhoneEntry> entries = core::build_send_to_phone_menu({}, {}, false);
  auto menu = [&](Ui& ui) { send_to_phone_menu_draw(state, ui, entries, targets); };
  float height = rows(menu);
  EXPECT_GT(height, 3 * 34 + 2 * 9) << "the hint line takes room under the first row";
  // The last row, Show QR Code…, lies at the bottom; above it the separator and Choose Phone….
  click_at(height - 17 - 34 - 9, menu);
  EXPECT_TRUE(named_sheet_open(state.sheet, "phones-choose"));
}

struct ServiceEntries : MenuEntriesFixture {
  ~ServiceEntries() override { set_signed_in(false); }
};

TEST(ServiceLabels, PendingCountIsPlainDecimal) {
  struct Case {
    std::size_t pending;
    std::string label;
  };
  const std::vector<Case> cases = {
      {0, "Pending Uploads…"}, {1, "Pending Uploads (1)…"}, {12, "Pending Uploads (12)…"},
      {1234, "Pending Uploads (1234)…"}};
  for (const Case& c : cases) EXPECT_EQ(pending_uploads_label(c.pending), c.label);
  EXPECT_EQ(upload_to_label(), "Upload to velporas.com…");
}

TEST(ServiceLabels, AddToExistingOffersGalleriesAndWhatTheAccountHas) {
  using K = ExistingPageKind;
  EXPECT_EQ(existing_page_rows({}), (std::vector<ExistingPageRow>{{K::gallery, "Gallery…"}}));
  ExistingPageOffers all{true, true, true, true, true};
  EXPECT_EQ(existing_page_rows(all),
            (std::vector<ExistingPageRow>{{K::gallery, "Gallery…"}, {K::hobby_gallery, "Hobby Gallery…"},
                                          {K::sight, "Sight…"}, {K::event, "Event…"}, {K::velpora, "Velpora…"},
                                          {K::travel_post, "Travel Post…"}}));
  ExistingPageOffers some;
  some.event = true;
  some.travel_post = true;
  EXPECT_EQ(existing_page_rows(some), (std::vector<ExistingPageRow>{{K::gallery, "Gallery…"}, {K::event, "Event…"},
                                                                    {K::travel_post, "Travel Post…"}}));
}

TEST_F(ServiceEntries, SignedOutDrawsNothing) {
  set_signed_in(false);
  EXPECT_EQ(rows([&](Ui& ui) { service_entries(state, ui); }), 0);
  set_signed_in(true);
  EXPECT_EQ(rows([&](Ui& ui) { service_entries(state, ui); }), 3 * 34);
}

TEST_F(ServiceEntries, RowsOpenThePendingSheetAndAskWhichFilesToUpload) {
  set_signed_in(true);
  auto menu = [&](Ui& ui) { service_entries(state, ui); };
  click_at(row_y(0), menu);
  EXPECT_TRUE(named_sheet_open(state.sheet, "velporas-pending"));

  state.sheet = sheet::None{};
  file(0).marked = true;
  state.selection = {ids[1]};
  ++state.selection_generation;
  ++state.library.revision;
  click_at(row_y(1), menu);
  ASSERT_TRUE(state.marked_question);
  EXPECT_EQ(state.marked_question->title, "Upload to velporas.com");
  answer_marked_question(state, MarkedAnswer::marked);
  ASSERT_EQ(state.tool_requests.size(), 1u);
  EXPECT_EQ(state.tool_requests[0], (ToolRequest{"velporas-upload", {ids[0]}}));

  // A kind of existing page goes into the upload form before the question.
  open_upload_sheet(state, ExistingPageKind::sight);
  {
    std::lock_guard lock(service_menu_shared().mutex);
    EXPECT_EQ(service_menu_shared().upload_form_kind, std::optional<ExistingPageKind>(ExistingPageKind::sight));
  }
  ASSERT_TRUE(state.marked_question);
  answer_marked_question(state, MarkedAnswer::cancel);
  EXPECT_EQ(state.tool_requests.size(), 1u) << "a cancel opens nothing";

  // Signed out meanwhile: the sign-in prompt instead.
  set_signed_in(false);
  open_upload_sheet(state);
  EXPECT_TRUE(named_sheet_open(state.sheet, "velporas-sign-in"));
}

}  // namespace
}  // namespace fotarium::app::ui
