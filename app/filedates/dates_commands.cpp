#include "app/filedates/dates_commands.h"

#include <fmt/format.h>

#include <cmath>

#include "core/scan/capture_dates.h"
#include "core/text/unicode.h"
#include "media/capture_time.h"
#include "media/quicktime.h"
#include "media/runtime.h"

namespace fotarium::app {

namespace {

std::string utc_text(std::optional<double> ms) {
  if (!ms || !std::isfinite(*ms)) return "-";
  return media::format_utc_seconds_z(static_cast<std::int64_t>(std::floor(*ms / 1000)));
}

}  // namespace

std::string file_dates_line(std::string_view name, const platform::files::FileTimes& times,
                            std::optional<double> captured, double record) {
  return fmt::format("automation: file-dates {} modified={} created={} captured={} record={}\n", name,
                     utc_text(times.modified), utc_text(times.created), utc_text(captured), utc_text(record));
}

std::expected<std::string, std::string> run_set_dates_capture(
    DatesTarget& target, std::span<const std::string> selected, const core::RawPartners& partners,
    const std::function<const core::MediaFile*(const std::string&)>& find_file) {
  if (selected.empty()) return std::unexpected(std::string("select files first"));
  DatesResult result = set_dates_from_capture(collect_date_items(selected, partners, find_file));
  apply_dates_result(target, result);
  return fmt::format("automation: set-dates-capture dated={} \"{}\"\n", result.dated.size(),
                     core::file_dates_summary(result.dated.size()));
}

std::expected<std::string, std::string> run_print_file_dates(std::string_view argument,
                                                             std::span<const core::MediaFile> files) {
  std::string_view name = core::trim_white_space(argument);
  const core::MediaFile* file = nullptr;
  for (const core::MediaFile& candidate : files) {
    if (core::equals_ignoring_ascii_case(candidate.name, name)) {
      file = &candidate;
      break;
    }
  }
  if (file == nullptr) return std::unexpected(fmt::format("no file named {}", name));
  auto times = platform::files::file_times_ms(file->path);
  if (!times) return std::unexpected(std::string("can't read the file's times"));
  auto runtime = media::media_runtime_start();
  return file_dates_line(file->name, *times, media::read_capture_time(file->path, file->kind), file->modified);
}

}  // namespace fotarium::app
