#include "app/state/keyring.h"

#include <string.h>

namespace fotarium::app {

namespace {

class EmptyKeyring final : public Keyring {
 public:
  std::expected<std::optional<SecretText>, std::string> read(std::string_view) override { return std::nullopt; }
  std::expected<void, std::string> remove(std::string_view) override { return {}; }
};

}  // namespace

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    other.wipe();
  }
  return *this;
}

void SecretText::wipe() {
  // The whole buffer, spare capacity included: a shorter secret may have been kept there.
  text_.resize(text_.capacity());
  explicit_bzero(text_.data(), text_.size());
  text_.clear();
}

std::shared_ptr<Keyring> desktop_keyring() { return std::make_shared<EmptyKeyring>(); }

}  // namespace fotarium::app
