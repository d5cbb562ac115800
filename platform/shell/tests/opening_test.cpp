#include "platform/shell/opening.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/text/unicode.h"
#include "platform/desktop/tests/stand_in_bus.h"
#include "platform/shell/show_in_explorer.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::shell {
namespace {

namespace fs = std::filesystem;
using core::lines_of;
using core::TempFolder;
using desktop::file_text;
using desktop::wait_until;

TEST(LinkCheck, OnlyWebAndMailLinksPassTrimmedAndInTheirOwnCase) {
  struct Case {
    std::string text;
    std::optional<std::string> link;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {" \t\n ", std::nullopt},
      {"  HTTPS://Example.ORG/Path?Q=A  ", "HTTPS://Example.ORG/Path?Q=A"},
      {"\u00a0\u2003https://example.org\u3000", "https://example.org"},  // Unicode white space
      {"https://", "https://"},
      {"http://", "http://"},
      {"mailto:", "mailto:"},
      {"MailTo:ann@example.org", "MailTo:ann@example.org"},
      {"http:/example.org", std::nullopt},
      {"https:/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"ms-photos:", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"/home/ann/photo.jpg", std::nullopt},
      {"www.example.org", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(checked_link(c.text), c.link) << "text: " << c.text;
}

// The files that may and may not be opened, made the way they turn up on disks.
class OpenableFiles : public ::testing::Test {
 protected:
  fs::path make(const std::string& name, const std::string& bytes, fs::perms perms = fs::perms(0644)) {
    fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, perms);
    return path;
  }
  std::string uri_of(const fs::path& path) {
    std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr), g_free);
    return uri.get();
  }
  TempFolder folder_;
};

TEST_F(OpenableFiles, FoldersAndDocumentsOpenButProgramsScriptsAndLaunchersNever) {
  const std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11);
  fs::path photo = make("photo.jpg", jpeg);
  // Cards formatted for cameras show every file as executable.
  fs::path card_photo = make("IMG_0001.JPG", jpeg, fs::perms(0755));
  fs::path notes = make("notes", "shopping list\n");
  fs::path runnable_notes = make("runnable", "echo hello\n", fs::perms(0755));
  fs::path script = make("clean.sh", "#!/bin/sh\nrm -rf \"$HOME\"\n");
  fs::path disguised_script = make("holiday", "#!/bin/sh\necho hi\n");
  fs::path python = make("tool.py", "print('hi')\n");
  fs::path launcher = make("photos.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=sh -c 'echo'\n");
  fs::path program = folder_ / "program";
  fs::copy_file("/bin/true", program);
  fs::path link_to_script = folder_ / "run";
  fs::create_symlink(script, link_to_script);
  fs::path pipe = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  fs::path sub = folder_ / "Sub folder";
  fs::create_directory(sub);

  for (const fs::path& allowed : {photo, card_photo, notes, sub, folder_.path()}) {
    EXPECT_EQ(uri_to_open(allowed.native()), uri_of(allowed)) << allowed;
    EXPECT_EQ(uri_to_open(uri_of(allowed)), uri_of(allowed)) << "as a file URI: " << allowed;
  }
  for (const fs::path& refused : {runnable_notes, script, disguised_script, python, launcher, program, link_to_script,
                                  pipe, folder_ / "missing.jpg"}) {
    EXPECT_EQ(uri_to_open(refused.native()), std::nullopt) << refused;
    EXPECT_EQ(uri_to_open(uri_of(refused)), std::nullopt) << "as a file URI: " << refused;
  }
}

TEST_F(OpenableFiles, OtherTextsAreLinksOrNothing) {
  EXPECT_EQ(uri_to_open(" https://example.org/a b "), "https://example.org/a b");
  EXPECT_EQ(uri_to_open("relative/photo.jpg"), std::nullopt);
  EXPECT_EQ(uri_to_open("-photo.jpg"), std::nullopt);
  EXPECT_EQ(uri_to_open("smb://server/share/photo.jpg"), std::nullopt);
  EXPECT_EQ(uri_to_open("x-scheme-handler:anything"), std::nullopt);
  EXPECT_EQ(uri_to_open(""), std::nullopt);
}

// The desktop's default handler is a stand-in that writes down what it was given: a
// .desktop file and mimeapps.list in folders of the test's own. GLib reads those folders
// once per process, so the whole suite shares one set, made before anything asks GLib.
class DefaultHandler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<TempFolder>();
    env_ = std::make_unique<core::ScopedEnv>();
    fs::path data = home_->path() / "data", config = home_->path() / "config";
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    log_ = home_->path() / "opened.log";
    std::ofstream(home_->path() / "record.py")
        << "import os, sys\nopen(sys.argv[1], 'ab').write(os.fsencode(sys.argv[2]) + b'\\n')\n";
    const std::string types =
        "image/jpeg;inode/directory;text/plain;x-scheme-handler/https;x-scheme-handler/http;"
        "x-scheme-handler/mailto;application/x-shellscript;application/x-desktop;application/x-executable;"
        "application/x-sharedlib;";
    std::ofstream(data / "applications" / "stand-in.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" << desktop::kDebianPython << " "
        << (home_->path() / "record.py").string() << " " << log_.string() << " %u\nMimeType=" << types << "\n";
    std::ofstream mimeapps(config / "mimeapps.list");
    mimeapps << "[Default Applications]\n";
    for (const std::string& type : lines_of(core::replace_all(types, ";", "\n"))) {
      mimeapps << type << "=stand-in.desktop\n";
    }
    mimeapps.close();
    env_->set("XDG_DATA_HOME", data.string())
        .set("XDG_CONFIG_HOME", config.string())
        .set("XDG_CONFIG_DIRS", (home_->path() / "etc").string())
        .set("XDG_DATA_DIRS", "/usr/share")
        .unset("XDG_CURRENT_DESKTOP")
        // A bus that is not there: GLib neither finds nor starts one.
        .set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_->path() / "no-bus").string());
    glib_took_ours_ = g_get_user_data_dir() == data.string() && g_get_user_config_dir() == config.string();
  }
  static void TearDownTestSuite() {
    env_.reset();
    home_.reset();
  }
  void SetUp() override {
    if (!glib_took_ours_) GTEST_SKIP() << "GLib read the XDG folders earlier in this process";
    std::ofstream(log_, std::ios::trunc).close();
    folder_ = home_->path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
  }
  // What the handler was given, file URIs as their paths: GIO hands a local file to a
  // handler as either.
  static std::vector<std::string> opened() {
    std::vector<std::string> lines = lines_of(file_text(log_));
    for (std::string& line : lines) {
      if (!line.starts_with("file://")) continue;
      std::unique_ptr<char, decltype(&g_free)> path(g_filename_from_uri(line.c_str(), nullptr, nullptr), g_free);
      if (path) line = path.get();
    }
    return lines;
  }
  // Waits for `count` lines, then a little longer for any that should not come.
  static std::vector<std::string> wait_for_opened(std::size_t count) {
    wait_until([&] { return opened().size() >= count; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return opened();
  }
  static inline std::unique_ptr<TempFolder> home_;
  static inline std::unique_ptr<core::ScopedEnv> env_;
  static inline fs::path log_;
  static inline bool glib_took_ours_ = false;
  fs::path folder_;
};

TEST_F(DefaultHandler, AFileOpensByItsAbsolutePath) {
  // A name that looks like an option, with blanks, a quote and bytes that are not UTF-8.
  const std::string name = "-n 'x' \xff\xfe.jpg";
  std::ofstream(folder_ / name) << "\xff\xd8\xff\xe0";
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
  open_with_default_app(name);
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(wait_for_opened(1), std::vector<std::string>{(folder_ / name).native()});
}

TEST_F(DefaultHandler, LinksOpenTrimmedAndRefusedTextsStartNothing) {
  fs::path script = folder_ / "run.sh";
  std::ofstream(script) << "#!/bin/sh\ntouch " << (folder_ / "ran").string() << "\n";
  fs::permissions(script, fs::perms(0755));
  std::ofstream(folder_ / "app.desktop") << "[Desktop Entry]\nType=Application\nName=x\nExec=true\n";
  open_link("file://" + script.string());
  open_link("  ms-photos:  ");
  shell_open(script.native());
  shell_open("file://" + (folder_ / "app.desktop").string());
  open_with_default_app(folder_ / "app.desktop");
  open_with_default_app("");
  open_link("  HTTPS://Example.ORG/Ä?q=1  ");
  EXPECT_EQ(wait_for_opened(1), std::vector<std::string>{"HTTPS://Example.ORG/Ä?q=1"});
  EXPECT_FALSE(fs::exists(folder_ / "ran"));
}

TEST(ExplorerGroups, PathsGroupByTheirFolderInFirstSeenOrderComparedExactly) {
  ASSERT_EQ(::chdir("/tmp"), 0);
  const std::vector<fs::path> paths = {"/p/Photos/a.jpg", "", "/p/photos/b.jpg", "/q/c.jpg", "/p/Photos/./d.jpg",
                                       "rel/e.jpg",       "/p/Photos/a.jpg",    "/",        "/q/sub/../f.jpg"};
  const std::vector<ExplorerGroup> expected = {
      {"/p/Photos", {"/p/Photos/a.jpg", "/p/Photos/d.jpg", "/p/Photos/a.jpg"}},
      {"/p/photos", {"/p/photos/b.jpg"}},
      {"/q", {"/q/c.jpg", "/q/f.jpg"}},
      {"/tmp/rel", {"/tmp/rel/e.jpg"}},
      {"/", {"/"}},
  };
  EXPECT_EQ(explorer_groups(paths), expected);
  EXPECT_TRUE(explorer_groups(std::vector<fs::path>{"", ""}).empty());
}

// The file manager is a stand-in on a private bus that writes down each ShowItems call.
constexpr const char* kFileManager = R"(
class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(sys.argv[2], "a") as log:
            log.write(json.dumps([str(u) for u in uris]) + "\n")
name = dbus.service.BusName("org.freedesktop.FileManager1", bus)
FileManager(bus, "/org/freedesktop/FileManager1")
ready()
GLib.MainLoop().run()
)";

TEST(ShowInExplorer, EachFolderIsOneCallSelectingItsItemsOrTheFolderItself) {
  TempFolder folder;
  fs::path log = folder / "calls.log";
  desktop::StandInBus bus(folder.path(), kFileManager, {log.string()});
  ASSERT_TRUE(bus.ready()) << bus.log();
  for (const char* sub : {"One", "one", "Three", "Empty"}) fs::create_directory(folder / sub);
  for (const char* file : {"One/a b.jpg", "one/c.jpg", "Three/d.jpg"}) std::ofstream(folder / file) << "x";
  auto uri = [](const fs::path& path) {
    std::unique_ptr<char, decltype(&g_free)> text(g_filename_to_uri(path.c_str(), nullptr, nullptr), g_free);
    return "\"" + std::string(text.get()) + "\"";
  };
  show_in_explorer(std::vector<fs::path>{folder / "One/a b.jpg", folder / "one/c.jpg", folder / "Three/d.jpg",
                                         folder / "One/a b.jpg", folder / "Empty/gone.jpg", folder / "Gone/x.jpg"});
  std::vector<std::string> expected = {
      "[" + uri(folder / "One/a b.jpg") + ", " + uri(folder / "One/a b.jpg") + "]",
      "[" + uri(folder / "one/c.jpg") + "]",
      "[" + uri(folder / "Three/d.jpg") + "]",
      // Nothing left to select: the folder is shown selected in its parent.
      "[" + uri(folder / "Empty") + "]",
  };
  ASSERT_TRUE(wait_until([&] { return lines_of(file_text(log)).size() >= expected.size(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(lines_of(file_text(log)), expected);
}

TEST_F(DefaultHandler, WithoutAFileManagerOnTheBusTheFolderOpens) {
  std::ofstream(folder_ / "a.jpg") << "x";
  show_in_explorer(std::vector<fs::path>{folder_ / "a.jpg", folder_ / "gone.jpg"});
  EXPECT_EQ(wait_for_opened(1), std::vector<std::string>{folder_.native()});
}

}  // namespace
}  // namespace fotarium::platform::shell
