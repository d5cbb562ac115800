#include "app/import_photos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/shown_folder.h"
#include "platform/desktop/run_program.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct Queued {
  std::vector<fs::path> files;
  fs::path folder;
};

struct Queue {
  std::vector<Queued> jobs;
  auto copy_into() {
    return [this](const std::vector<fs::path>& files, const fs::path& folder) { jobs.push_back({files, folder}); };
  }
};

TEST(ShownFolder, TheProjectsFolderOrTheDiskFolderTheViewShows) {
  AppState state;
  EXPECT_FALSE(current_project_path(state));
  core::MediaProject project;
  project.id = "p";
  project.path = "/photos/Holiday";
  state.library.projects.push_back(project);
  state.current_project = "gone";
  EXPECT_FALSE(current_project_path(state));
  state.current_project = "p";
  struct Case {
    Collection collection;
    fs::path want;
  };
  const Case cases[] = {
      {{Collection::Kind::all, ""}, "/photos/Holiday"},
      {{Collection::Kind::favorites, ""}, "/photos/Holiday"},
      {{Collection::Kind::folder, "virtual-id"}, "/photos/Holiday"},
      {{Collection::Kind::disk, ""}, "/photos/Holiday"},
      {{Collection::Kind::disk, "2024/June"}, "/photos/Holiday/2024/June"},
      {{Collection::Kind::disk, "../Other"}, "/photos/Holiday"},
      {{Collection::Kind::disk, "/etc"}, "/photos/Holiday"},
  };
  for (const Case& c : cases) {
    state.collection = c.collection;
    EXPECT_EQ(current_project_path(state), c.want) << c.collection.text;
  }
}

TEST(ImportFromPictures, TheDialogAsksForPhotosAndVideosInPicturesAndTheChoiceIsCopiedIntoTheShownFolder) {
  core::TempFolder temp;
  // Names as bytes: one that is not UTF-8, one with a blank and a leading dash.
  const fs::path odd = temp / "Pictures" / std::string("caf\xE9.jpg");
  const fs::path dashed = temp / "Pictures" / "-n my clip.mp4";
  write_file(odd, "1");
  write_file(dashed, "2");
  std::vector<platform::desktop::OpenFilesRequest> asked;
  std::optional<std::vector<fs::path>> answer = std::vector<fs::path>{dashed, odd};
  Queue queue;
  ActivityBoard board;
  PicturesImport import;
  import.destination = temp / "Project" / "2024";
  import.start_folder = temp / "Pictures";
  import.pick_files = [&](const platform::desktop::OpenFilesRequest& request) {
    asked.push_back(request);
    return answer;
  };
  import.copy_into = queue.copy_into();
  import_from_pictures(board, import);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Import from Pictures");
  EXPECT_EQ(asked[0].start_folder, temp / "Pictures");
  ASSERT_EQ(asked[0].file_types.size(), 2u);
  EXPECT_EQ(asked[0].file_types[0].name, "Photos and videos");
  EXPECT_EQ(asked[0].file_types[0].pattern,
            "*.jpg;*.jpeg;*.png;*.heic;*.heif;*.webp;*.gif;*.tif;*.tiff;*.bmp;*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;"
            "*.rw2;*.raf;*.mp4;*.mov;*.m4v;*.avi;*.mkv;*.mts;*.m2ts;*.3gp;*.wmv");
  EXPECT_EQ(asked[0].file_types[1], (platform::desktop::FileType{"All files", "*.*"}));
  ASSERT_EQ(queue.jobs.size(), 1u);
  EXPECT_EQ(queue.jobs[0].files, (std::vector<fs::path>{dashed, odd}));  // the dialog's order
  EXPECT_EQ(queue.jobs[0].folder, temp / "Project" / "2024");
  EXPECT_TRUE(board.notices.empty());

  // A cancel or an empty choice: nothing, and no notice.
  for (auto none : {std::optional<std::vector<fs::path>>{}, std::optional<std::vector<fs::path>>{std::vector<fs::path>{}}}) {
    answer = none;
    import_from_pictures(board, import);
  }
  EXPECT_EQ(queue.jobs.size(), 1u);
  EXPECT_TRUE(board.notices.empty());
  // Without a Pictures folder the dialog opens where the desktop chooses.
  import.start_folder.reset();
  import_from_pictures(board, import);
  EXPECT_FALSE(asked.back().start_folder);
}

TEST(ImportFromPictures, WithoutAProjectTheDialogDoesNotOpen) {
  ActivityBoard board;
  Queue queue;
  int asked = 0;
  PicturesImport import;
  import.pick_files = [&](const platform::desktop::OpenFilesRequest&) {
    ++asked;
    return std::optional<std::vector<fs::path>>{};
  };
  import.copy_into = queue.copy_into();
  import_from_pictures(board, import);
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(board.notices.size(), 1u);
  EXPECT_EQ(board.notices[0].key, "photos-import");
  EXPECT_EQ(board.notices[0].title, "Open a project first");
  EXPECT_EQ(board.notices[0].detail, "Imported photos are copied into a project’s folder.");
}

TEST(ImportFromCamera, EveryOutcomeHasAnHonestNoticeUnderOneKey) {
  ActivityBoard board;
  using Failure = platform::desktop::ContentHandlerFailure;
  std::vector<std::string> types;
  auto answer_with = [&](std::expected<std::string, Failure> answer) {
    return [&types, answer](std::string_view type) {
      types.emplace_back(type);
      return answer;
    };
  };
  import_from_camera(board, answer_with(std::unexpected(Failure{})));
  import_from_camera(board, answer_with(std::unexpected(Failure{true, "Failed to execute child process"})));
  ASSERT_EQ(board.notices.size(), 1u);  // the newer notice replaced the older
  EXPECT_EQ(board.notices[0].title, "The camera import couldn’t be started");
  EXPECT_EQ(board.notices[0].detail, "The desktop’s import for cameras didn’t start (Failed to execute child process).");
  EXPECT_TRUE(board.notices[0].error);
  import_from_camera(board, answer_with(std::string("Shotwell")));
  ASSERT_EQ(board.notices.size(), 1u);
  EXPECT_EQ(board.notices[0].key, "photos-camera");
  EXPECT_EQ(board.notices[0].title, "Shotwell opened");
  EXPECT_FALSE(board.notices[0].error);
  EXPECT_EQ(types, (std::vector<std::string>(3, "x-content/image-dcf")));
}

// Runs in a process of its own, started by the test below with the desktop's folders in
// a temporary folder: GIO reads them once per process.
TEST(CameraImportChild, PostsItsNotice) {
  if (std::getenv("FOTARIUM_CAMERA_IMPORT_CHILD") == nullptr) GTEST_SKIP() << "run by CameraImport";
  ActivityBoard board;
  import_from_camera(board);
  ASSERT_EQ(board.notices.size(), 1u);
  std::cout << "notice:" << (board.notices[0].error ? "error:" : "info:") << board.notices[0].title << "\n";
}

class CameraImport : public ::testing::Test {
 protected:
  // The child's notice line; the desktop's folders are the temporary ones only.
  std::string run_child() {
    core::ScopedEnv env;
    env.set("FOTARIUM_CAMERA_IMPORT_CHILD", "1")
        .set("XDG_DATA_HOME", (temp / "data").string())
        .set("XDG_CONFIG_HOME", (temp / "config").string())
        .set("XDG_DATA_DIRS", (temp / "none").string())
        .set("XDG_CONFIG_DIRS", (temp / "none").string())
        .set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (temp / "no-bus").string())
        .unset("DISPLAY");
    std::string program = fs::read_symlink("/proc/self/exe").string();
    auto run = platform::desktop::run_program({program, "--gtest_filter=CameraImportChild.PostsItsNotice"});
    EXPECT_TRUE(run.has_value());
    if (!run) return "";
    EXPECT_EQ(run->exit_status, 0) << run->output;
    auto at = run->output.find("notice:");
    if (at == std::string::npos) return run->output;
    return run->output.substr(at, run->output.find('\n', at) - at);
  }
  core::TempFolder temp;
};

TEST_F(CameraImport, WithNoHandlerInstalledTheNoticeSaysSoAndNothingOpened) {
  fs::create_directories(temp / "none");
  EXPECT_EQ(run_child(), "notice:error:No camera import is installed");
}

TEST_F(CameraImport, TheDesktopsHandlerForCameraContentIsStartedWithoutAShell) {
  fs::create_directories(temp / "none");
  const fs::path marker = temp / "started";
  // A name that a shell would take apart: GIO runs the launcher's argument list as it is.
  const fs::path handler = temp / "bin" / "import; touch injected";
  write_file(handler, "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" + marker.string() + "'\n");
  ::chmod(handler.c_str(), 0755);
  write_file(temp / "data" / "applications" / "fotarium-test-import.desktop",
             "[Desktop Entry]\nType=Application\nName=Test Import\nExec=\"" + handler.string() +
                 "\" %U\nMimeType=x-content/image-dcf;\n");
  write_file(temp / "config" / "mimeapps.list", "[Default Applications]\nx-content/image-dcf=fotarium-test-import.desktop\n");
  EXPECT_EQ(run_child(), "notice:info:Test Import opened");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(marker));
  std::ifstream in(marker);
  std::string args;
  std::getline(in, args);
  EXPECT_EQ(args, "0");  // started with no files
  EXPECT_FALSE(fs::exists(temp / "injected"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "injected"));
}

}  // namespace
}  // namespace fotarium::app
