// The per-thread slot of cached codec objects (see thread_slot.h).
#include "platform/imaging/thread_slot.h"

#include <algorithm>
#include <vector>

namespace fotarium::platform::imaging {

namespace {

struct SlotEntry {
  const void* key;
  void* object;
  SlotCleanUp clean_up;
};

void clean_up_latest_first(std::vector<SlotEntry>& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->clean_up(it->object);
}

// Set (and never reset) once the thread's slot has been destroyed. A plain bool has no
// destructor, so it can still be read by clean-ups of other thread-local objects that run
// after the slot is gone.
thread_local bool slot_gone = false;

struct ThreadSlot {
  std::vector<SlotEntry> entries;

  ~ThreadSlot() {
    // Clean-ups may keep new objects while the slot empties; those are released too
    // before the thread's slot is given up.
    while (!entries.empty()) {
      std::vector<SlotEntry> taken = std::move(entries);
      entries.clear();
      clean_up_latest_first(taken);
    }
    slot_gone = true;
  }
};

thread_local ThreadSlot slot;

}  // namespace

void* thread_slot_find(const void* key) {
  if (slot_gone) return nullptr;
  for (const SlotEntry& entry : slot.entries) {
    if (entry.key == key) return entry.object;
  }
  return nullptr;
}

bool thread_slot_keep(const void* key, void* object, SlotCleanUp clean_up) {
  if (slot_gone) {
    clean_up(object);
    return false;
  }
  auto& entries = slot.entries;
  auto old = std::find_if(entries.begin(), entries.end(), [key](const SlotEntry& e) { return e.key == key; });
  if (old != entries.end()) {
    SlotEntry replaced = *old;
    entries.erase(old);
    replaced.clean_up(replaced.object);
  }
  slot.entries.push_back({key, object, clean_up});
  return true;
}

void thread_slot_empty() {
  if (slot_gone) return;
  // Taken out before the clean-ups run, so a clean-up that keeps an object keeps it in
  // the emptied slot rather than in the list being released.
  std::vector<SlotEntry> taken = std::move(slot.entries);
  slot.entries.clear();
  clean_up_latest_first(taken);
}

std::size_t thread_slot_size() { return slot_gone ? 0 : slot.entries.size(); }

}  // namespace fotarium::platform::imaging
