// Typed memory under an id: values kept only for the current frame (drop targets, grid
// columns) and values kept until removed (animation progress, a view's small state).
#pragma once

#include <any>
#include <typeindex>
#include <unordered_map>

#include "app/ui/kit/geometry.h"

namespace fotarium::app::ui::kit {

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

  void begin_frame() { frame_.clear(); }

 private:
  struct Key {
    Id id;
    std::type_index type;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return std::hash<Id>()(k.id) ^ (k.type.hash_code() << 1); }
  };
  using Map = std::unordered_map<Key, std::any, KeyHash>;

  template <class T>
  static T& slot(Map& map, Id id) {
    auto [it, inserted] = map.try_emplace(Key{id, typeid(T)});
    if (inserted) it->second.template emplace<T>();
    return *std::any_cast<T>(&it->second);
  }
  template <class T>
  static T* find(Map& map, Id id) {
    auto it = map.find(Key{id, typeid(T)});
    return it == map.end() ? nullptr : std::any_cast<T>(&it->second);
  }

  Map frame_, kept_;
};

}  // namespace fotarium::app::ui::kit
