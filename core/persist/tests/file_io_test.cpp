#include "core/persist/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

// Larger than one read or one pipe buffer, and not a multiple of either.
std::string long_text() {
  std::string text;
  for (int i = 0; text.size() < 300'000; ++i) text += std::to_string(i) + ",";
  return text;
}

TEST(ReadFile, ReadsToTheEndOrToTheLimit) {
  TempFolder folder;
  const std::string text = long_text();
  write_bytes(folder / "long", text);
  write_bytes(folder / "empty", "");

  auto whole = read_file(folder / "long");
  ASSERT_TRUE(whole.has_value()) << whole.error().message();
  EXPECT_EQ(*whole, text);
  for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{65'536}, std::size_t{65'537},
                            text.size(), text.size() + 1}) {
    auto start = read_file(folder / "long", limit);
    ASSERT_TRUE(start.has_value()) << limit;
    EXPECT_EQ(*start, text.substr(0, limit)) << limit;
  }
  EXPECT_EQ(read_file(folder / "empty"), std::string());
}

TEST(ReadFile, GivesTheErrnoOfTheFailure) {
  TempFolder folder;
  auto missing = read_file(folder / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  // A folder opens for reading but cannot be read.
  auto folder_read = read_file(folder.path());
  ASSERT_FALSE(folder_read.has_value());
  EXPECT_EQ(folder_read.error(), std::errc::is_a_directory);
}

TEST(ReadRegularFile, RefusesWhatIsNoFileAndWhatIsTooLargeInsteadOfCuttingIt) {
  TempFolder folder;
  write_bytes(folder / "file", "twelve bytes");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);  // would block a plain open
  struct Case {
    fs::path path;
    std::size_t limit;
    std::expected<std::string, std::error_code> expected;
  } cases[] = {
      {folder / "file", 12, std::string("twelve bytes")},
      {folder / "file", no_read_limit, std::string("twelve bytes")},
      {folder / "file", 11, std::unexpected(std::make_error_code(std::errc::file_too_large))},
      {folder / "fifo", 100, std::unexpected(std::make_error_code(std::errc::invalid_argument))},
      {"/dev/zero", 100, std::unexpected(std::make_error_code(std::errc::invalid_argument))},
      {folder.path(), 100, std::unexpected(std::make_error_code(std::errc::invalid_argument))},
      {folder / "missing", 100, std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory))},
  };
  for (const Case& c : cases) EXPECT_EQ(read_regular_file(c.path, c.limit), c.expected) << c.path;
}

TEST(WriteAll, WritesEveryByteThroughShortWrites) {
  // A pipe takes a long text in several partial writes while the other end reads.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FileDescriptor reading(ends[0]);
  FileDescriptor writing(ends[1]);
  const std::string text = long_text();
  std::expected<void, std::error_code> written;
  std::thread writer([&] {
    written = write_all(writing.get(), text);
    ::close(writing.release());
  });
  auto read = read_all(reading.get());
  writer.join();
  EXPECT_TRUE(written.has_value());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, text);
}

TEST(WriteAll, GivesTheErrnoOfTheFailure) {
  TempFolder folder;
  write_bytes(folder / "file", "x");
  FileDescriptor read_only(::open((folder / "file").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_GE(read_only.get(), 0);
  auto written = write_all(read_only.get(), "more");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), std::errc::bad_file_descriptor);
  EXPECT_TRUE(write_all(read_only.get(), "").has_value());  // nothing to write is no failure
}

}  // namespace
}  // namespace fotarium::core
