#include "platform/desktop/file_pickers.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/tests/stand_in_bus.h"
#include "platform/desktop/zenity_file_chooser.h"
#include "platform/window/tests/private_display.h"
#include "platform/window/tests/test_windows.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::desktop {
namespace {

namespace fs = std::filesystem;
using core::lines_of;
using core::shell_quoted;
using core::TempFolder;
using Paths = std::vector<fs::path>;

TEST(FilePickerTypes, AFilterBecomesItsPatternThenAllFiles) {
  EXPECT_EQ(file_types_of({"LUT", {"cube"}}), (std::vector<FileType>{{"LUT", "*.cube"}, {"All files", "*.*"}}));
  EXPECT_EQ(file_types_of({"LUT", {"cube", ".cube", "..CUBE"}}),
            (std::vector<FileType>{{"LUT", "*.cube;*.cube;*.CUBE"}, {"All files", "*.*"}}));
  EXPECT_EQ(file_types_of({"Nothing", {}}), (std::vector<FileType>{{"Nothing", ""}, {"All files", "*.*"}}));
}

TEST(FilePickerTypes, PatternsBecomeGlobsThatMatchEitherCase) {
  EXPECT_EQ(chooser_globs("*.cube"), std::vector<std::string>{"*.[cC][uU][bB][eE]"});
  EXPECT_EQ(chooser_globs("*.JPG;*.heic"), (std::vector<std::string>{"*.[jJ][pP][gG]", "*.[hH][eE][iI][cC]"}));
  EXPECT_EQ(chooser_globs("*.*"), std::vector<std::string>{"*"});
  EXPECT_EQ(chooser_globs("*.mp4;;*.3gp"), (std::vector<std::string>{"*.[mM][pP]4", "*.3[gG][pP]"}));
  EXPECT_TRUE(chooser_globs("").empty());
}

// The fixture every picker test shares: files to choose, and a zenity on PATH that writes
// down how it was called and answers what the test says.
class Pickers : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "bin");
    fs::create_directories(folder_ / "Pictures");
    for (const char* name : {"a.jpg", "b.cube", "c d.JPG"}) std::ofstream(folder_ / "Pictures" / name) << "x";
    std::ofstream(folder_ / "Pictures" / weird_) << "x";
    fs::path zenity = folder_ / "bin/zenity";
    std::ofstream(zenity) << "#!" << kDebianPython << R"(
import json, os, sys
folder = os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0])))
with open(os.path.join(folder, "zenity.log"), "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\n")
answer = open(os.path.join(folder, "zenity.answer"), "rb").read()
status, _, output = answer.partition(b"\n")
sys.stdout.buffer.write(output)
sys.exit(int(status))
)";
    fs::permissions(zenity, fs::perms(0755));
    answer_zenity(1, "");
    env_.set("PATH", (folder_ / "bin").string() + ":" + std::getenv("PATH")).unset("DISPLAY");
  }
  void answer_zenity(int status, const std::string& output) {
    std::ofstream(folder_ / "zenity.answer", std::ios::binary | std::ios::trunc) << status << "\n" << output;
  }
  std::vector<std::string> zenity_calls() { return lines_of(file_text(folder_ / "zenity.log")); }
  fs::path pictures(const std::string& name = "") {
    return name.empty() ? folder_ / "Pictures" : folder_ / "Pictures" / name;
  }
  static std::string uri(const fs::path& path) {
    std::unique_ptr<char, decltype(&g_free)> text(g_filename_to_uri(path.c_str(), nullptr, nullptr), g_free);
    return text.get();
  }
  // What the portal was asked, one JSON line per request, read back by Python.
  std::string asked(const std::string& expression) {
    auto answer = core::command_output(std::string(kDebianPython) + " -c " +
                                       shell_quoted("import json, sys\nfor line in open(sys.argv[1]):\n"
                                                    "    call = json.loads(line)\n    print(" + expression + ")") +
                                       " " + shell_quoted(folder_ / "portal.log"));
    return answer.value_or("(unreadable)");
  }

  TempFolder folder_;
  core::ScopedEnv env_;
  const std::string weird_ = "-n \xff\xfe 'q'.jpg";  // not UTF-8, like an option, with a quote
};

// The portal is a stand-in on a private bus: it writes down each OpenFile call and answers
// from a list, in order.
constexpr const char* kPortal = R"(
answers = json.load(open(sys.argv[2]))
def plain(value):
    if isinstance(value, dbus.Boolean): return bool(value)
    if isinstance(value, dbus.Dictionary): return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)): return [plain(v) for v in value]
    if isinstance(value, str): return str(value)
    if isinstance(value, int): return int(value)
    return value
class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results): pass
class FileChooser(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        with open(sys.argv[3], "a") as log:
            log.write(json.dumps({"parent": str(parent), "title": str(title), "options": plain(options)}) + "\n")
        answer = answers.pop(0)
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"),
                                                                  options.get("handle_token", "none"))
        request = None
        def respond():
            if answer.get("vanish"):
                bus.release_name("org.freedesktop.portal.Desktop")
            else:
                request.Response(dbus.UInt32(answer["response"]),
                                 {"uris": dbus.Array(answer.get("uris", []), signature="s")})
            request.remove_from_connection()
            return False
        if answer.get("old"):
            # An older portal names a path of its own, and may answer before its reply is read.
            path = "/org/freedesktop/portal/desktop/request/old/1"
            request = Request(bus, path)
            respond()
        else:
            request = Request(bus, path)
            GLib.timeout_add(50, respond)
        return dbus.ObjectPath(path)
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
FileChooser(bus, "/org/freedesktop/portal/desktop")
ready()
GLib.MainLoop().run()
)";

class PortalPickers : public Pickers {
 protected:
  // Starts the portal with its answers: JSON objects, one per request.
  std::unique_ptr<StandInBus> portal(const std::vector<std::string>& answers) {
    std::string list = "[";
    for (const std::string& answer : answers) list += (list.size() > 1 ? ", " : "") + answer;
    std::ofstream(folder_ / "answers.json") << list << "]";
    auto bus = std::make_unique<StandInBus>(folder_.path(), kPortal,
                                            std::vector<std::string>{(folder_ / "answers.json").string(),
                                                                     (folder_ / "portal.log").string()});
    EXPECT_TRUE(bus->ready()) << bus->log();
    return bus;
  }
  std::string chosen(const std::vector<fs::path>& paths) {
    std::string list = R"({"response": 0, "uris": [)";
    for (std::size_t i = 0; i < paths.size(); ++i) list += (i ? ", \"" : "\"") + uri(paths[i]) + "\"";
    return list + "]}";
  }
};

TEST_F(PortalPickers, TheChoiceComesBackAsPathsWithTheWishesPassedOn) {
  auto bus = portal({chosen({pictures()}), chosen({pictures("b.cube")}),
                     R"({"response": 0, "uris": [")" + uri(pictures("a.jpg")) +
                         R"(", "https://example.org/x.jpg", ")" + uri(pictures("gone.jpg")) + R"(", ")" +
                         uri(pictures(weird_)) + R"(", ")" + uri(pictures()) + R"("]})"});
  EXPECT_EQ(pick_folder("Add a folder"), pictures());
  EXPECT_EQ(pick_file("Choose a LUT", {"LUT", {"cube", ".CUBE"}}), pictures("b.cube"));
  EXPECT_EQ(pick_files({"Import photos", {{"Photos", "*.jpg;*.heic"}, {"All files", "*.*"}}, pictures()}),
            (Paths{pictures("a.jpg"), pictures(weird_)}));

  EXPECT_EQ(asked("call['title'], repr(call['parent'])"),
            "Add a folder ''\nChoose a LUT ''\nImport photos ''\n");
  EXPECT_EQ(asked("call['options']['directory'], call['options']['multiple'], call['options']['modal'], "
                  "call['options']['handle_token'].startswith('fotarium')"),
            "True False True True\nFalse False True True\nFalse True True True\n");
  EXPECT_EQ(asked("call['options'].get('filters'), call['options'].get('current_filter')"),
            "None None\n"
            "[['LUT', [[0, '*.[cC][uU][bB][eE]'], [0, '*.[cC][uU][bB][eE]']]], ['All files', [[0, '*']]]] "
            "['LUT', [[0, '*.[cC][uU][bB][eE]'], [0, '*.[cC][uU][bB][eE]']]]\n"
            "[['Photos', [[0, '*.[jJ][pP][gG]'], [0, '*.[hH][eE][iI][cC]']]], ['All files', [[0, '*']]]] "
            "['Photos', [[0, '*.[jJ][pP][gG]'], [0, '*.[hH][eE][iI][cC]']]]\n");
  EXPECT_EQ(asked("bytes(call['options'].get('current_folder', b'-'))"),
            "b'-'\nb'-'\nb'" + pictures().string() + "\\x00'\n");
  EXPECT_TRUE(zenity_calls().empty());
}

TEST_F(PortalPickers, ACancelAFailureOrAnAnswerOfTheWrongKindIsNoneAndNothingElseIsAsked) {
  auto bus = portal({R"({"response": 1})", R"({"response": 2})", chosen({pictures("a.jpg")}), chosen({pictures()}),
                     chosen({pictures("gone.jpg")}), chosen({}), R"({"vanish": true})"});
  EXPECT_EQ(pick_folder("cancelled"), std::nullopt);
  EXPECT_EQ(pick_file("failed", {"LUT", {"cube"}}), std::nullopt);
  EXPECT_EQ(pick_folder("a file for a folder"), std::nullopt);
  EXPECT_EQ(pick_file("a folder for a file", {"LUT", {"cube"}}), std::nullopt);
  EXPECT_EQ(pick_files({"only a missing file", {}, std::nullopt}), Paths{});
  EXPECT_EQ(pick_files({"nothing chosen", {}, std::nullopt}), Paths{});
  // The portal goes away before it answers: the picker does not wait for ever.
  EXPECT_EQ(pick_folder("gone"), std::nullopt);
  EXPECT_TRUE(zenity_calls().empty());
}

TEST_F(PortalPickers, AnOlderPortalsOwnRequestPathIsFollowedEvenWhenItAnswersAtOnce) {
  auto bus = portal({R"({"old": true, "response": 0, "uris": [")" + uri(pictures()) + R"("]})"});
  EXPECT_EQ(pick_folder("Add a folder"), pictures());
}

TEST_F(PortalPickers, TheMainWindowOwnsTheDialog) {
  window::PrivateDisplay display;
  ASSERT_TRUE(display.ready());
  window::TestWindows windows;
  Window main = windows.make("Velporas Fotarium", ::getpid());
  auto bus = portal({R"({"response": 1})"});
  EXPECT_EQ(pick_folder("Add a folder"), std::nullopt);
  char expected[32];
  std::snprintf(expected, sizeof expected, "x11:%lx\n", main);
  EXPECT_EQ(asked("call['parent']"), expected);
}

class ZenityPickers : public Pickers {};

TEST_F(ZenityPickers, WithoutAPortalZenityIsAskedWithTheSameWishes) {
  // First with no bus at all, then with a bus on which nobody offers a file chooser.
  env_.unset("DBUS_SESSION_BUS_ADDRESS");
  answer_zenity(0, pictures().string() + "\n");
  EXPECT_EQ(pick_folder("Add a folder"), pictures());
  StandInBus empty_bus(folder_.path(), "ready()\nGLib.MainLoop().run()\n");
  ASSERT_TRUE(empty_bus.ready()) << empty_bus.log();
  answer_zenity(0, pictures("a.jpg").string() + kZenitySeparator + pictures(weird_).string() + kZenitySeparator +
                       pictures("gone.jpg").string() + kZenitySeparator + pictures().string() + "\n");
  EXPECT_EQ(pick_files({"Import photos", {{"Photos", "*.jpg"}, {"All files", "*.*"}}, pictures()}),
            (Paths{pictures("a.jpg"), pictures(weird_)}));
  answer_zenity(0, pictures("c d.JPG").string() + "\n");
  EXPECT_EQ(pick_file("Choose a LUT", {"LUT", {"cube"}}), pictures("c d.JPG"));

  auto calls = zenity_calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], R"(["--file-selection", "--modal", "--title=Add a folder", "--directory"])");
  EXPECT_EQ(calls[1], R"(["--file-selection", "--modal", "--title=Import photos", "--multiple", )"
                      R"("--separator=\u001e", "--file-filter=Photos | *.[jJ][pP][gG]", "--file-filter=All files | *", )"
                      R"("--filename=)" + pictures().string() + R"(/"])");
  EXPECT_EQ(calls[2], R"(["--file-selection", "--modal", "--title=Choose a LUT", )"
                      R"("--file-filter=LUT | *.[cC][uU][bB][eE]", "--file-filter=All files | *"])");
}

TEST_F(ZenityPickers, ACancelAFailureOrNoZenityIsNone) {
  env_.unset("DBUS_SESSION_BUS_ADDRESS");
  answer_zenity(1, "");
  EXPECT_EQ(pick_folder("cancelled"), std::nullopt);
  answer_zenity(255, "This option is not available.\n");
  EXPECT_EQ(pick_files({"failed", {}, std::nullopt}), std::nullopt);
  answer_zenity(0, "");
  EXPECT_EQ(pick_folder("nothing"), std::nullopt);
  env_.set("PATH", (folder_ / "nowhere").string());
  EXPECT_EQ(pick_folder("no zenity"), std::nullopt);
}

// The real zenity must take every argument we give it: with one it does not know it stops
// at once; with all of them it shows its dialog, titled as asked.
TEST_F(ZenityPickers, TheRealZenityTakesTheArguments) {
  if (!fs::exists("/usr/bin/zenity")) GTEST_SKIP() << "zenity is not installed";
  window::PrivateDisplay display;
  ASSERT_TRUE(display.ready());
  window::TestWindows windows;
  Window main = windows.make("Velporas Fotarium", ::getpid());
  std::vector<std::string> argv = zenity_arguments({"Import photos now", false, true,
                                                   {{"Photos", "*.jpg;*.heic"}, {"All files", "*.*"}}, pictures(),
                                                   static_cast<std::uint32_t>(main)});
  argv[0] = "/usr/bin/zenity";
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, pointers.data(), environ), 0);
  int status = 0;
  auto shown_or_ended = [&] {
    auto titles = windows.titles();
    return std::find(titles.begin(), titles.end(), "Import photos now") != titles.end() ||
           ::waitpid(pid, &status, WNOHANG) == pid;
  };
  bool shown = wait_until(shown_or_ended, std::chrono::seconds(20));
  bool still_running = ::waitpid(pid, &status, WNOHANG) == 0;
  if (still_running) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(shown && still_running) << "zenity ended with " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace fotarium::platform::desktop
