// Typed memory under an id: values kept only for the current frame (drop targets, grid
// columns) and values kept until removed (animation progress, a view's small state). A kept
// value that nobody has asked for during `kForgetAfterFrames` frames is forgotten, so that ids
// of closed sheets, scrolled-away rows and gone files do not pile up.
#pragma once

#include <any>
#include <cstdint>
#include <typeindex>
#include <unordered_map>

#include "app/ui/kit/geometry.h"

namespace fotarium::app::ui::kit {

// Frames after which per-id memory and animations no longer seen are dropped.
inline constexpr std::uint64_t kForgetAfterFrames = 600;

// Drops the entries of `map` whose value's `seen` frame lies `kForgetAfterFrames` before
// `frame`; looks only every 64 frames, so the sweep costs little per frame.
template <class Map>
void forget_unseen(Map& map, std::uint64_t frame) {
  if (frame % 64 != 0 || frame <= kForgetAfterFrames) return;
  std::erase_if(map, [&](const auto& entry) { return entry.second.seen + kForgetAfterFrames < frame; });
}

class Memory {
 public:
  // The frame's value of type T under `id`, default-constructed on first use this frame.
  template <class T>
  T& frame(Id id) { return slot<T>(frame_, id); }
  template <class T>
  T& kept(Id id) { return slot<T>(kept_, id); }
  template <class T>
  T* find_frame(Id id) { return find<T>(frame_, id); }
  template <class T>
  T* find_kept(Id id) { return find<T>(kept_, id); }
  template <class T>
  void forget(Id id) { kept_.erase(Key{id, typeid(T)}); }

  // Starts frame `frame`: clears the frame's values and, now and then, drops kept values
  // not asked for since `kForgetAfterFrames` frames before it.
  void begin_frame(std::uint64_t frame = 0) {
    frame_.clear();
    now_ = frame;
    forget_unseen(kept_, frame);
  }
  std::size_t kept_count() const { return kept_.size(); }

 private:
  struct Key {
    Id id;
    std::type_index type;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return std::hash<Id>()(k.id) ^ (k.type.hash_code() << 1); }
  };
  struct Slot {
    std::any value;
    std::uint64_t seen = 0;
  };
  using Map = std::unordered_map<Key, Slot, KeyHash>;

  template <class T>
  T& slot(Map& map, Id id) {
    auto [it, inserted] = map.try_emplace(Key{id, typeid(T)});
    if (inserted) it->second.value.template emplace<T>();
    it->second.seen = now_;
    return *std::any_cast<T>(&it->second.value);
  }
  template <class T>
  T* find(Map& map, Id id) {
    auto it = map.find(Key{id, typeid(T)});
    if (it == map.end()) return nullptr;
    it->second.seen = now_;
    return std::any_cast<T>(&it->second.value);
  }

  Map frame_, kept_;
  std::uint64_t now_ = 0;
};

}  // namespace fotarium::app::ui::kit
