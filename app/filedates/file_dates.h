// "Set Dates to Capture Time": each selected photo's or video's modified time becomes the
// moment it was captured, as its own metadata tells it; files whose dates already agree
// (within 2 seconds, or captured later than modified) are left alone, so a second run
// changes nothing. This file holds the items and the file system work, which runs off
// the window's thread and touches no application state.
//
// A file's creation time is asked to move back to the capture time where it is later,
// but Linux cannot set it: the record of each dated file holds the creation time the file
// really has afterwards.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue/model.h"
#include "core/scan/kinds.h"

namespace fotarium::app {

// One file to date; its kind is an image or a video.
struct DateItem {
  std::string path;
  core::MediaKind kind = core::MediaKind::Image;
  friend bool operator==(const DateItem&, const DateItem&) = default;
};

// One file whose times were changed (milliseconds since 1970 UTC).
struct DatedFile {
  std::string path;
  double old_modified = 0;
  std::optional<double> old_created;
  double new_modified = 0;  // the capture time
  std::optional<double> new_created;  // as the file has it afterwards
  friend bool operator==(const DatedFile&, const DatedFile&) = default;
};

struct DatesResult {
  std::vector<DatedFile> dated;     // in the order of the items
  std::vector<std::string> errors;  // "{path}: {system message}", one per refused file
  friend bool operator==(const DatesResult&, const DatesResult&) = default;
};

// The files to date for the chosen ids: the ids completed with their view partners (the
// other file of a RAW and JPEG pair shown as one), each found by `find_file` (the current
// project's file with that id), photos and videos only, each path once.
std::vector<DateItem> collect_date_items(std::span<const std::string> ids, const core::RawPartners& partners,
                                         const std::function<const core::MediaFile*(const std::string&)>& find_file);

// Dates each item on the calling thread. A file that cannot be read, or has no capture
// time after 1970, is skipped without a word; a file whose time the system refuses gives
// one error text and the others go on.
DatesResult set_dates_from_capture(const std::vector<DateItem>& items);

}  // namespace fotarium::app
