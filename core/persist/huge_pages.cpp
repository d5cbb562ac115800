#include "core/persist/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace fotarium::core {

namespace {

constexpr std::uintptr_t huge_page = huge_page_size;
constexpr std::uintptr_t page = 4096;
// Room for the allocator's header in front of a large block.
constexpr std::size_t allocator_header = 64;

std::uintptr_t round_down(std::uintptr_t address, std::uintptr_t unit) { return address & ~(unit - 1); }
std::uintptr_t round_up(std::uintptr_t address, std::uintptr_t unit) { return round_down(address + unit - 1, unit); }

}  // namespace

void advise_huge_pages(const void* data, std::size_t size) {
  auto first = reinterpret_cast<std::uintptr_t>(data);
  auto last = first + size;
  auto begin = round_down(first, huge_page);
  if (begin != round_down(first, page)) begin += huge_page;
  auto end = round_up(last, huge_page);
  if (end != round_up(last, page)) end -= huge_page;
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void populate_pages(void* data, std::size_t size) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  auto begin = round_up(reinterpret_cast<std::uintptr_t>(data), page);
  auto end = round_down(reinterpret_cast<std::uintptr_t>(data) + size, page);
  if (end <= begin) return;
  // Older kernels refuse the request; the pages are then mapped when first written.
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

std::size_t huge_page_request(std::size_t bytes) {
  // From half a huge page on, one whole huge page costs less than the 4 KiB faults.
  if (bytes < huge_page / 2) return bytes;
  return round_up(bytes + allocator_header, huge_page) - allocator_header;
}

void reserve_with_huge_pages(std::string& text, std::size_t capacity) {
  if (capacity <= text.capacity()) return;
  // The string asks for one byte more than its capacity, for the terminating zero.
  text.reserve(huge_page_request(capacity + 1) - 1);
  advise_huge_pages(text.data(), text.capacity() + 1);
  // Reserving wrote the text's first bytes (or its terminating zero), which mapped that
  // page alone; the huge page around it is put together now rather than left in pieces.
#ifndef MADV_COLLAPSE
  constexpr int MADV_COLLAPSE = 25;
#endif
  auto first = reinterpret_cast<std::uintptr_t>(text.data());
  auto region = round_down(first, huge_page);
  if (region == round_down(first, page) && text.capacity() + 1 >= huge_page) {
    ::madvise(reinterpret_cast<void*>(region), huge_page, MADV_COLLAPSE);
  }
}

}  // namespace fotarium::core
