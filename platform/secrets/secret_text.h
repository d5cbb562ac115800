// A secret's bytes that are overwritten with zeros when they are no longer needed, so that
// a sign-in or a folder key does not linger in freed memory.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace fotarium::platform::secrets {

// Overwrites the bytes in a way the compiler does not drop as a dead store.
void wipe_bytes(void* data, std::size_t size);

// Holds a secret and wipes it when it ends or is replaced. Moving hands it on (the source
// is wiped); it is never copied.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view bytes) : text_(bytes) {}
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
  SecretText& operator=(SecretText&& other) noexcept {
    if (this != &other) {
      wipe();
      text_ = std::move(other.text_);
      other.wipe();
    }
    return *this;
  }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { wipe(); }

  std::string_view view() const { return text_; }

 private:
  void wipe() {
    wipe_bytes(text_.data(), text_.size());
    text_.clear();
  }
  std::string text_;
};

}  // namespace fotarium::platform::secrets
