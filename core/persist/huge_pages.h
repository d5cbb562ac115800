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

// Advises the 2 MiB pages that [data, data + size) covers for huge pages: the whole
// ones inside it, and the first and last ones too when their boundary falls in the same
// 4 KiB page as the block's first or last byte (so they belong to the block's mapping).
void advise_huge_pages(const void* data, std::size_t size);

// Maps [data, data + size) in, ready to be written, from the calling thread; several
// threads populating parts of one large block share the cost of clearing its pages.
void populate_pages(void* data, std::size_t size);

// The number of bytes to ask for when `bytes` are needed: for a block of half a huge
// page or more, just under a whole number of huge pages, so that the allocator's mapping
// (the block and its small header) fills whole huge pages and the kernel can place it on
// a huge page boundary.
std::size_t huge_page_request(std::size_t bytes);

// Reserves room for at least `capacity` bytes, advised before anything is written.
void reserve_with_huge_pages(std::string& text, std::size_t capacity);

template <typename T>
void reserve_with_huge_pages(std::vector<T>& list, std::size_t capacity) {
  if (capacity <= list.capacity()) return;
  list.reserve(huge_page_request(capacity * sizeof(T)) / sizeof(T));
  advise_huge_pages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

}  // namespace fotarium::core
