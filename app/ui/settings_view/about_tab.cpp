// The About tab: the product and its version, the formats this computer can read (found
// once per run on a thread of its own), and the download page.
#include <exception>
#include <thread>

#include "app/ui/settings_view/settings_view.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/option_row.h"
#include "app/ui/widgets/progress.h"
#include "app/version.h"
#include "media/video_probe.h"
#include "media/video_writer.h"
#include "platform/system/program_version.h"

namespace fotarium::app::ui {

namespace {

constexpr std::string_view formats_slot_key = "settings-about-formats";

std::string media_formats_text() { return media::media_support_text(media::encoder_info()); }

}  // namespace

std::string formats_failure_text(std::string_view reason) {
  std::string text = "The formats couldn’t be listed";
  if (!reason.empty()) text += ": " + std::string(reason);
  return text + ".";
}

void formats_probe(const std::shared_ptr<FormatsSlot>& slot, const std::function<std::string()>& probe) {
  std::string text;
  try {
    text = probe ? probe() : media_formats_text();
  } catch (const std::exception& error) {
    text = formats_failure_text(error.what());
  } catch (...) {
    text = formats_failure_text("");
  }
  std::lock_guard lock(slot->mutex);
  slot->text = std::move(text);
}

std::shared_ptr<FormatsSlot> formats_slot(kit::Context& ctx, const SettingsActions& actions) {
  auto& kept = ctx.memory().kept<std::shared_ptr<FormatsSlot>>(kit::id_combine(0, formats_slot_key));
  if (kept) return kept;
  kept = std::make_shared<FormatsSlot>();
  kept->started = ctx.time();
  try {
    std::thread([slot = kept, probe = actions.probe_formats] { formats_probe(slot, probe); }).detach();
  } catch (const std::exception& error) {
    std::lock_guard lock(kept->mutex);
    kept->text = formats_failure_text(error.what());
  }
  return kept;
}

void about_header_card(Ui& ui, const Palette& colors) {
  ui.child(
      kit::Direction::left_to_right, Vec2(ui.available_width(), 0),
      [&](Ui& row) {
        icon_tile(row, 26, 48, kit::rgb(0x0A, 0x64, 0xD8));
        row.child(kit::Direction::top_down, Vec2(row.available_width(), 0), [&](Ui& lines) {
          strong_label(lines, "Velporas Fotarium", 16, colors.text);
          text_label(lines,
                     "Version " + std::string(platform::system::product_version()) + " (build " + build_number + ")",
                     13, colors.text_dim);
        });
      },
      [](kit::Layout& l) { l.cross(kit::Align::center, 48); });
}

void formats_card(Ui& ui, const Palette& colors, FormatsSlot& slot) {
  strong_label(ui, "Formats this computer can read", 14, colors.text);
  std::optional<std::string> text;
  {
    std::lock_guard lock(slot.mutex);
    text = slot.text;
  }
  if (!text && ui.ctx().time() - slot.started > formats_probe_patience) {
    text = formats_failure_text("finding them took too long");
  }
  if (text)
    text_label(ui, *text, 12.5f, colors.text_dim);
  else
    spinner(ui, 16);
}

void download_page_card(Ui& ui, const Palette&, const SettingsActions& actions) {
  std::string page = update_download_page();
  option_row(ui, "Updates", page.substr(std::string_view("https://").size()), [&](Ui& control) {
    Response open = action_button(control, 47, "Open Page", ButtonLook::secondary, true);
    note_settings_control(control, "open-download-page", open.rect);
    if (open.clicked && actions.open_link) {
      actions.open_link(page);
    }
  });
}

void about_tab(Ui& ui, const SettingsActions& actions) {
  const Palette& P = theme_colors(ui);
  std::shared_ptr<FormatsSlot> slot = formats_slot(ui.ctx(), actions);
  settings_card(ui, [&](Ui& card) { about_header_card(card, P); });
  settings_card(ui, [&](Ui& card) { formats_card(card, P, *slot); });
  settings_card(ui, [&](Ui& card) { download_page_card(card, P, actions); });
}

}  // namespace fotarium::app::ui
