// The calling thread's slot of cached codec objects: decoder and encoder handles that are
// costly to make, are reused by every picture the thread opens, and never leave the thread
// that made them. The media runtime guard empties the slot when it ends (a later use makes
// the objects again); the thread's end empties it for good.
//
// Objects are kept under a key; each carries the clean-up that releases it. No locks: the
// slot belongs to its thread.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace fotarium::platform::imaging {

using SlotCleanUp = void (*)(void* object);

// The object kept under `key` on this thread, or null.
void* thread_slot_find(const void* key);

// Keeps `object` under `key` on this thread; `clean_up(object)` runs when the slot is
// emptied. An object already kept under the key is cleaned up first. After the thread's
// own end has emptied the slot nothing can be kept: the object is cleaned up at once and
// false is returned.
bool thread_slot_keep(const void* key, void* object, SlotCleanUp clean_up);

// Cleans up every kept object, the latest kept first, and leaves the slot empty. A
// clean-up may keep new objects; they stay for the next emptying.
void thread_slot_empty();

// How many objects the thread's slot holds.
std::size_t thread_slot_size();

namespace detail {
// One distinct address per kept type, the same in every translation unit.
template <class T>
inline constexpr char slot_key_of = 0;
}  // namespace detail

// The thread's object of type T, made by `make()` (a std::unique_ptr<T>, null when it
// cannot be made) on the first use since the slot was last emptied; null when `make`
// gives none. The object is deleted when the slot is emptied.
template <class T, class Make>
T* thread_slot_object(Make&& make) {
  const void* key = &detail::slot_key_of<T>;
  if (void* kept = thread_slot_find(key)) return static_cast<T*>(kept);
  std::unique_ptr<T> made = std::forward<Make>(make)();
  if (!made) return nullptr;
  T* object = made.release();
  if (!thread_slot_keep(key, object, [](void* p) { delete static_cast<T*>(p); })) return nullptr;
  return object;
}

}  // namespace fotarium::platform::imaging
