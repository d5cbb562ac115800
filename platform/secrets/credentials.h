// Secrets kept by target name in the desktop's keyring, through the Secret Service on the
// session bus (gnome-keyring, KWallet), in its default collection, which persists for this
// user across sign-ins. There is no other store: without a keyring every write fails with
// its sentence and nothing is kept anywhere else. Callers choose the target names (the
// service sign-in, a locked folder's password and its parked key); any program's entry
// with the same "target" attribute is the same entry, as `secret-tool` shows it.
//
// Every failure is one sentence for the user. Nothing is retried and nothing is logged;
// buffers of ours that held a secret are wiped.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secrets/secret_text.h"

namespace fotarium::platform::secrets {

// The largest secret that can be saved (2560 bytes is allowed, 2561 is not).
inline constexpr std::size_t max_secret_bytes = 2560;

// The stored secret; none when no entry has that target name. Fails with "The saved
// sign-in can't be read ({reason})." or, for bytes that are not UTF-8, "The saved sign-in
// is damaged.". An empty secret is an empty text, not none.
std::expected<std::optional<SecretText>, std::string> credential_read(std::string_view target);

// Creates the entry or replaces the one with that target name (whatever its user name).
// Fails with "The sign-in is too large to save in the system keyring." before the keyring
// is asked, or "The sign-in can't be saved in the system keyring ({reason})."
std::expected<void, std::string> credential_write(std::string_view target, std::string_view user,
                                                  std::string_view secret);

// Removes the entry; one that is not there counts as removed. Fails with "The saved
// sign-in can't be removed ({reason})."
std::expected<void, std::string> credential_delete(std::string_view target);

}  // namespace fotarium::platform::secrets
