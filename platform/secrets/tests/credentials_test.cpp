#include "platform/secrets/credentials.h"

#include <gtest/gtest.h>

#include "platform/secrets/tests/private_keyring.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::secrets {
namespace {

using testing::PrivateKeyring;
using testing::shared_private_keyring;

std::optional<std::string> read_text(std::string_view target) {
  auto read = credential_read(target);
  EXPECT_TRUE(read.has_value()) << read.error();
  if (!read || !*read) return std::nullopt;
  return std::string((*read)->view());
}

class CredentialStore : public ::testing::Test {
 protected:
  PrivateKeyring& keyring = shared_private_keyring();
};

TEST_F(CredentialStore, OursReadBySecretToolAndTheirsReadByUs) {
  const std::string session = R"({"user":"u-1","token":"sess_ä€😀"})";
  ASSERT_TRUE(credential_write("Velporas Fotarium: service", "u-1", session).has_value());
  core::CommandResult lookup = keyring.secret_tool("lookup target 'Velporas Fotarium: service'");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_EQ(lookup.output, session);

  ASSERT_EQ(keyring.secret_tool("store --label=folder target /photos/locked user password", "pässwörd").status, 0);
  EXPECT_EQ(read_text("/photos/locked"), "pässwörd");
}

TEST_F(CredentialStore, SizesAndEmptySecrets) {
  struct Case {
    const char* target;
    std::string secret;
  };
  const Case cases[] = {
      {"empty", ""},
      {"largest", std::string(max_secret_bytes, 'k')},
      {"one", "x"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(credential_write(c.target, "key", c.secret).has_value()) << c.target;
    EXPECT_EQ(read_text(c.target), c.secret) << c.target;
  }
  auto too_large = credential_write("too large", "key", std::string(max_secret_bytes + 1, 'k'));
  ASSERT_FALSE(too_large.has_value());
  EXPECT_EQ(too_large.error(), "The sign-in is too large to save in the system keyring.");
  EXPECT_EQ(read_text("too large"), std::nullopt);
}

TEST_F(CredentialStore, WritingReplacesTheEntryWhateverItsUserOrWriter) {
  ASSERT_EQ(keyring.secret_tool("store --label=old target account user someone", "from-secret-tool").status, 0);
  ASSERT_TRUE(credential_write("account", "first", "one").has_value());
  ASSERT_TRUE(credential_write("account", "second", "two").has_value());
  EXPECT_EQ(read_text("account"), "two");
  core::CommandResult items = keyring.secret_tool("search --all target account");
  std::size_t count = 0;
  for (std::size_t at = items.output.find("attribute.target"); at != std::string::npos;
       at = items.output.find("attribute.target", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << items.output;
  EXPECT_NE(items.output.find("attribute.user = second"), std::string::npos) << items.output;
}

TEST_F(CredentialStore, DeletingTwiceSucceedsAndLeavesNothing) {
  ASSERT_TRUE(credential_write("folder (open)", "key", "0123456789abcdef").has_value());
  EXPECT_TRUE(credential_delete("folder (open)").has_value());
  EXPECT_TRUE(credential_delete("folder (open)").has_value());
  EXPECT_EQ(read_text("folder (open)"), std::nullopt);
  EXPECT_NE(keyring.secret_tool("lookup target 'folder (open)'").status, 0);
}

TEST_F(CredentialStore, BytesThatAreNotUtf8AreDamaged) {
  for (const char* bytes : {"\xff\xfe", "ok\xc3", "\xed\xa0\x80"}) {
    ASSERT_EQ(keyring.secret_tool("store --label=bad target damaged", bytes).status, 0);
    auto read = credential_read("damaged");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), "The saved sign-in is damaged.");
  }
}

// Without a keyring every operation fails with its sentence, and no file anywhere takes
// the secret in its place. A process keeps its first session bus, so this runs in a
// fresh process of its own: this test program again, told to run only the check below.
TEST(CredentialStoreWithoutKeyring, FailsAndStoresNothing) {
  core::TempFolder home;
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  core::CommandResult child = core::run_command(
      "DBUS_SESSION_BUS_ADDRESS=" + core::shell_quoted("unix:path=" + (home / "no-bus").string()) +
      " HOME=" + core::shell_quoted(home.path()) + " XDG_DATA_HOME=" + core::shell_quoted(home / "data") +
      " XDG_CONFIG_HOME=" + core::shell_quoted(home / "config") + " SECRET_BACKEND=file FOTARIUM_KEYRING_CHILD=1 " +
      core::shell_quoted(program) + " --gtest_filter=CredentialStoreWithoutKeyring.InAFreshProcess 2>&1");
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(CredentialStoreWithoutKeyring, InAFreshProcess) {
  if (std::getenv("FOTARIUM_KEYRING_CHILD") == nullptr) GTEST_SKIP() << "run by FailsAndStoresNothing";
  auto write = credential_write("service", "u", "secret");
  ASSERT_FALSE(write.has_value());
  EXPECT_TRUE(write.error().starts_with("The sign-in can't be saved in the system keyring (")) << write.error();
  EXPECT_TRUE(write.error().ends_with(").") && !write.error().ends_with(".).")) << write.error();
  auto read = credential_read("service");
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().starts_with("The saved sign-in can't be read (")) << read.error();
  auto removed = credential_delete("service");
  ASSERT_FALSE(removed.has_value());
  EXPECT_TRUE(removed.error().starts_with("The saved sign-in can't be removed (")) << removed.error();
  auto too_large = credential_write("service", "u", std::string(max_secret_bytes + 1, 's'));
  ASSERT_FALSE(too_large.has_value());
  EXPECT_EQ(too_large.error(), "The sign-in is too large to save in the system keyring.");
}

TEST(SecretText, MovingHandsTheSecretOnAndEmptiesTheSource) {
  SecretText first("short");
  SecretText second(std::move(first));
  EXPECT_EQ(second.view(), "short");
  EXPECT_TRUE(first.view().empty());  // NOLINT(bugprone-use-after-move)
  SecretText third;
  third = std::move(second);
  EXPECT_EQ(third.view(), "short");
  EXPECT_TRUE(second.view().empty());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace fotarium::platform::secrets
