// The automation commands of file dates: "set-dates-capture" dates the selection at once
// on the window's thread, as the menu command does on its own thread, and prints how many
// files moved; "print-file-dates" prints one file's times. Handlers give the line they
// print (ending in a line break) or the failure the automation driver reports.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/filedates/apply_dates.h"
#include "core/catalogue/model.h"
#include "platform/files/file_times.h"

namespace fotarium::app {

inline constexpr std::string_view set_dates_capture_usage = "set-dates-capture (Set Dates to Capture Time on the selection)";
inline constexpr std::string_view print_file_dates_usage = "print-file-dates <name>";

// "set-dates-capture": fails with "select files first" without a selection; otherwise
// collects, dates and applies (same notice and undo step as the menu command) and gives
// "automation: set-dates-capture dated={n} \"{summary}\"".
std::expected<std::string, std::string> run_set_dates_capture(
    DatesTarget& target, std::span<const std::string> selected, const core::RawPartners& partners,
    const std::function<const core::MediaFile*(const std::string&)>& find_file);

// "print-file-dates": the argument, trimmed, names a file of the current project (its
// catalogued name, ignoring ASCII case; the first match). Fails with "no file named {}"
// (also without a project, `files` empty) or "can't read the file's times".
std::expected<std::string, std::string> run_print_file_dates(std::string_view argument,
                                                             std::span<const core::MediaFile> files);

// "automation: file-dates {name} modified={} created={} captured={} record={}", each time
// in UTC as 2024-01-31T12:00:00Z from its whole seconds (rounded down), "-" when missing.
std::string file_dates_line(std::string_view name, const platform::files::FileTimes& times,
                            std::optional<double> captured, double record);

}  // namespace fotarium::app
