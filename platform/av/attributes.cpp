// Attribute stores (see attributes.h).
#include "platform/av/attributes.h"

#include <algorithm>

namespace fotarium::platform::av {

namespace {

template <typename T>
std::expected<T, FailureCode> get_as(const AttributeStore& store, AttributeKey key) {
  const AttributeValue* value = store.find(key);
  if (value == nullptr) return std::unexpected(kAttributeNotFound);
  const T* typed = std::get_if<T>(value);
  if (typed == nullptr) return std::unexpected(kInvalidAttributeType);
  return *typed;
}

}  // namespace

std::expected<void, FailureCode> AttributeStore::set(AttributeKey key, AttributeValue value) {
  auto found = std::find_if(items_.begin(), items_.end(), [key](const auto& item) { return item.first == key; });
  if (found != items_.end()) {
    found->second = std::move(value);
  } else {
    items_.emplace_back(key, std::move(value));
  }
  return {};
}

const AttributeValue* AttributeStore::find(AttributeKey key) const {
  auto found = std::find_if(items_.begin(), items_.end(), [key](const auto& item) { return item.first == key; });
  return found == items_.end() ? nullptr : &found->second;
}

void AttributeStore::erase(AttributeKey key) {
  std::erase_if(items_, [key](const auto& item) { return item.first == key; });
}

std::expected<std::uint32_t, FailureCode> AttributeStore::get_uint32(AttributeKey key) const {
  return get_as<std::uint32_t>(*this, key);
}
std::expected<std::uint64_t, FailureCode> AttributeStore::get_uint64(AttributeKey key) const {
  return get_as<std::uint64_t>(*this, key);
}
std::expected<double, FailureCode> AttributeStore::get_double(AttributeKey key) const {
  return get_as<double>(*this, key);
}
std::expected<Guid, FailureCode> AttributeStore::get_guid(AttributeKey key) const { return get_as<Guid>(*this, key); }
std::expected<std::string, FailureCode> AttributeStore::get_string(AttributeKey key) const {
  return get_as<std::string>(*this, key);
}
std::expected<std::vector<std::uint8_t>, FailureCode> AttributeStore::get_blob(AttributeKey key) const {
  return get_as<std::vector<std::uint8_t>>(*this, key);
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, FailureCode> AttributeStore::get_ratio(AttributeKey key) const {
  auto packed = get_uint64(key);
  if (!packed) return std::unexpected(packed.error());
  return std::pair{static_cast<std::uint32_t>(*packed >> 32), static_cast<std::uint32_t>(*packed & 0xffffffffu)};
}

}  // namespace fotarium::platform::av
