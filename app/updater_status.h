// What the settings view sees of the updater and asks of it: the updater's status as one
// value, the check started by hand, the download of an offered update, the restart that
// installs a staged one, and the switch of the daily automatic check.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fotarium::app {

namespace update_status {
struct Idle {};
struct Checking {};
struct UpToDate {};
struct Available {
  std::string version;
  std::optional<std::string> released;
  std::optional<std::string> notes;
  bool critical = false;
};
struct Downloading {
  std::string version;
  float fraction = 0;  // 0 to 1
};
struct Ready {
  std::string version;
  std::string notes;
  bool critical = false;
};
struct Failed {
  std::string error;
};
}  // namespace update_status

using UpdateStatus =
    std::variant<update_status::Idle, update_status::Checking, update_status::UpToDate, update_status::Available,
                 update_status::Downloading, update_status::Ready, update_status::Failed>;

// The host of the update site, a setting of the build, and the product's download page there.
inline constexpr std::string_view update_site_host = "velporas.com";
inline constexpr std::string_view update_channel = "velporas-fotarium-linux";
// "https://" + host + "/products/" + channel.
std::string update_download_page();

// The status: Checking while a check runs, Ready while an update is staged, else what the
// last check reported (Idle before any).
UpdateStatus updater_status();
// Where the check and the download report their outcome.
void report_update_status(UpdateStatus status);

// Shows the updater's window and starts a check unless one runs.
void check_for_updates_now();
// Starts downloading the offered update through the starter the updater registered
// (nothing is downloaded where none is); the window shows the progress.
void start_update_download();
void set_update_download_starter(std::function<void()> starter);

inline constexpr std::string_view restart_busy_error =
    "Velporas Fotarium restarts to update once the files being copied, made smaller or turned into a reel are done.";
inline constexpr std::string_view nothing_staged_error = "No update is ready to install.";
// Whether the program may end now to install the staged update (which the exit installs);
// the reason it may not.
std::optional<std::string> restart_to_update(bool busy);

// Switches the daily automatic check on or off.
void set_automatic_update_checks(bool on);

}  // namespace fotarium::app
