#include "app/filedates/file_dates.h"

#include <cmath>
#include <unordered_set>

#include "media/capture_time.h"
#include "media/runtime.h"
#include "platform/files/file_times.h"

namespace fotarium::app {

namespace {

// A modified time within this of the capture time already counts as the capture time.
constexpr double tolerance_ms = 2000;

}  // namespace

std::vector<DateItem> collect_date_items(std::span<const std::string> ids, const core::RawPartners& partners,
                                         const std::function<const core::MediaFile*(const std::string&)>& find_file) {
  std::vector<DateItem> items;
  std::unordered_set<std::string> taken;
  for (const std::string& id : core::resolve_ids_to_files(ids, partners)) {
    const core::MediaFile* file = find_file(id);
    if (file == nullptr) continue;
    if (file->kind != core::MediaKind::Image && file->kind != core::MediaKind::Video) continue;
    if (!taken.insert(file->path).second) continue;
    items.push_back(DateItem{file->path, file->kind});
  }
  return items;
}

DatesResult set_dates_from_capture(const std::vector<DateItem>& items) {
  // Without a runtime the metadata reads find no dates and nothing is dated.
  auto runtime = media::media_runtime_start();
  DatesResult result;
  for (const DateItem& item : items) {
    auto times = platform::files::file_times_ms(item.path);
    if (!times) continue;
    std::optional<double> captured = media::read_capture_time(item.path, item.kind);
    if (!captured || !std::isfinite(*captured) || *captured <= 0) continue;
    if (!(times->modified - tolerance_ms > *captured)) continue;
    std::optional<double> created;
    if (times->created && *times->created > *captured) created = *captured;
    auto after = platform::files::set_file_times_ms(item.path, *captured, created);
    if (!after) {
      result.errors.push_back(item.path + ": " + after.error());
      continue;
    }
    result.dated.push_back(DatedFile{item.path, times->modified, times->created, *captured, after->created});
  }
  return result;
}

}  // namespace fotarium::app
