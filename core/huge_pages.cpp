#include "core/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace fotarium::core {

namespace {

constexpr std::uintptr_t huge_page = huge_page_size;
// Below one huge page there is nothing to advise.
constexpr std::size_t smallest_advised = huge_page;

}  // namespace

void advise_huge_pages(const void* data, std::size_t size) {
  if (size < smallest_advised) return;
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge_page - 1) & ~(huge_page - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge_page - 1);
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void populate_pages(void* data, std::size_t size) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  constexpr std::uintptr_t page = 4096;
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (end <= begin) return;
  // Older kernels refuse the request; the pages are then mapped when first written.
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

void reserve_with_huge_pages(std::string& text, std::size_t capacity) {
  if (capacity <= text.capacity()) return;
  // A large block starts just past a 4 KiB boundary; the extra room lets whole huge
  // pages cover all of the bytes asked for.
  text.reserve(capacity >= smallest_advised ? capacity + huge_page : capacity);
  advise_huge_pages(text.data() + text.size(), text.capacity() - text.size());
}

}  // namespace fotarium::core
