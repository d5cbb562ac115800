// The short lower-case phrases in which the HTTP layer reports a failure, for the
// caller's sentence to take in ("…couldn't be checked (the connection timed out)."), and
// the reading of numeric header values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::platform::http {

inline constexpr std::string_view invalid_address_phrase = "the address is invalid";
inline constexpr std::string_view too_large_phrase = "the answer is too large";

// The phrase for a failed transfer, from libcurl's result code: "the connection timed
// out", "the address is invalid", "the server's name can't be found", "the connection
// failed", "the secure connection failed", else "network error " and the code.
std::string http_error_text(int curl_code);

// A header's value as an unsigned decimal number: trimmed of white space, an optional
// leading '+', then digits that fit 64 bits. A value longer than 31 characters, or any
// other text, gives nothing.
std::optional<std::uint64_t> http_header_number(std::string_view value);

}  // namespace fotarium::platform::http
