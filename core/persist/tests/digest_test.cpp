#include "core/persist/digest.h"

#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(Sha256Hex, MatchesTheStandardsTestVectors) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256_hex(std::string(1'000'000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(sha256_hex(std::string_view("\0", 1)),
            "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d");
}

TEST(DigestHex, TwoLowerCaseDigitsPerByteInOrder) {
  std::array<std::uint8_t, 32> digest{};
  digest[0] = 0x0a;
  digest[1] = 0xff;
  digest[31] = 0x10;
  EXPECT_EQ(digest_hex(digest), "0aff" + std::string(58, '0') + "10");
}

}  // namespace
}  // namespace fotarium::core
