// Finding files with exactly the same content: the one process-wide record of the last
// search and of the files ticked for the Trash, the rules for ticking, and the Find
// Duplicates sheet's body and footer. The search itself comes with the duplicates job;
// starting one says so in the sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/ui/kit/context.h"

namespace fotarium::app {

struct AppState;

struct DuplicateFile {
  std::string path;
  std::uint64_t size = 0;
};
struct DuplicateSet {
  std::vector<DuplicateFile> files;
};
using DuplicateSets = std::shared_ptr<const std::vector<DuplicateSet>>;
using TickedSet = std::unordered_set<std::string>;

inline constexpr std::uint8_t duplicates_scope_unchosen = 2;

struct DuplicatesState {
  DuplicateSets sets;
  TickedSet ticked;             // paths ticked for the Trash
  std::uint64_t changes = 0;    // raised on every change of the ticks
  std::optional<std::uint64_t> counted_at;  // the value of `changes` the counts belong to
  std::size_t tick_count = 0;
  std::uint64_t ticked_bytes = 0;
  std::uint8_t scope = duplicates_scope_unchosen;  // counts as 1 while unchosen
  bool option_a = false;
  bool option_b = false;
  std::optional<std::string> message;
  std::shared_ptr<void> scan;  // the running search
};

// The process-wide record, made with its defaults on first use; read and change it under
// `lock` only.
struct DuplicatesSlot {
  std::mutex lock;
  DuplicatesState state;
};
DuplicatesSlot& duplicates_slot();

std::uint64_t ticked_size(const std::vector<DuplicateSet>& sets, const TickedSet& ticked);
// Ticks or unticks one file; a tick that would leave the set without a copy is undone.
void toggle_duplicate_pick(TickedSet& ticked, const std::vector<DuplicateFile>& files, const std::string& path);
// Ticks every file of the set but `path`, which is unticked.
void keep_only_duplicate(TickedSet& ticked, const std::vector<DuplicateFile>& files, const std::string& path);

// Opens the sheet, or asks for a project when none is open.
void open_duplicates(AppState& state);
void start_duplicates_scan(AppState& state, std::uint8_t scope);
// Moves the ticked files to the Trash and closes the sheet.
void recycle_ticked_duplicates(AppState& state);

inline constexpr std::string_view duplicates_scan_unavailable = "Looking for duplicates isn’t available in this version yet.";

// What the frame hands the body and footer, and what they report back.
struct DuplicatesView {
  bool no_project = false;
  std::size_t tick_count = 0;
  std::uint64_t ticked_bytes = 0;
  std::uint8_t scope = duplicates_scope_unchosen;
  std::optional<std::string> message;
  TickedSet ticked;  // a copy, so that drawing holds no lock
  std::vector<std::pair<std::size_t, std::string>> toggles;  // set index, path
  std::vector<std::pair<std::size_t, std::string>> keeps;
  std::uint8_t chosen_scope = duplicates_scope_unchosen;  // unchanged
  bool recycle_pressed = false;
  bool close_requested = false;
};
void duplicates_sheet_body(ui::kit::Ui& ui, AppState& state, const DuplicateSets& sets, DuplicatesView& view);
void duplicates_sheet_footer(ui::kit::Ui& ui, AppState& state, DuplicatesView& view);

}  // namespace fotarium::app
