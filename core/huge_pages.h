// Buffers of many megabytes (library.json's text, its parsed nodes, its records and the
// text written back) are asked to be backed by huge pages. Touching fresh memory one
// 4 KiB page at a time can cost more than the work done in it, above all in a virtual
// machine; with 2 MiB pages the same memory is ready in a few hundred faults.
//
// Advice only: where the kernel offers no huge pages, nothing changes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fotarium::core {

inline constexpr std::size_t huge_page_size = std::size_t{2} << 20;

// Advises the whole 2 MiB pages inside [data, data + size) for huge pages.
void advise_huge_pages(const void* data, std::size_t size);

// Maps [data, data + size) in, ready to be written, from the calling thread; several
// threads populating parts of one large block share the cost of clearing its pages.
void populate_pages(void* data, std::size_t size);

// Reserves room for `capacity` bytes, advised before anything is written into it.
void reserve_with_huge_pages(std::string& text, std::size_t capacity);

template <typename T>
void reserve_with_huge_pages(std::vector<T>& list, std::size_t capacity) {
  if (capacity <= list.capacity()) return;
  // A large block starts just past a 4 KiB boundary; the extra room lets whole huge
  // pages cover all of the elements asked for.
  std::size_t extra = capacity * sizeof(T) >= huge_page_size ? huge_page_size / sizeof(T) + 1 : 0;
  list.reserve(capacity + extra);
  advise_huge_pages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

}  // namespace fotarium::core
