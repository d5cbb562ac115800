// Secrets kept by name in the desktop's keyring (the Secret Service), never in a file of
// ours. Secrets live in memory only as long as they are used and are wiped when dropped;
// no secret is ever logged.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::app {

// A secret's text, wiped from memory when it ends. Moving hands it on; it is never copied.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { wipe(); }

  std::string_view view() const { return text_; }

 private:
  void wipe();
  std::string text_;
};

class Keyring {
 public:
  virtual ~Keyring() = default;
  // The secret stored under the name; none when there is none.
  virtual std::expected<std::optional<SecretText>, std::string> read(std::string_view name) = 0;
  // Removes the secret; one that is not there counts as removed.
  virtual std::expected<void, std::string> remove(std::string_view name) = 0;
};

// The desktop's keyring. Until it can be reached it holds no secret, and no secret is
// kept anywhere else in its place.
std::shared_ptr<Keyring> desktop_keyring();

}  // namespace fotarium::app
