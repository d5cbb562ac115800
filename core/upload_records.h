// Two records of the uploads to the online service: the existing pages near a new
// sight or velpora page that the service names when it refuses to create a duplicate
// ("candidates" of a "nearby_duplicate" answer), and the files of one upload waiting
// in upload-queue.json. Both readers skip entries that do not read and never fail.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "core/persist/json.h"
#include "core/persist/json_record.h"
#include "core/persist/json_sequence.h"

namespace fotarium::core {

// An existing page near the one being created; every field has a default.
struct NearbyCandidate {
  std::string kind;
  std::string id;
  std::string title;
  std::optional<double> distance_meters;  // "distanceMeters", read leniently
  bool is_mine = false;                   // "isMine", read leniently
  std::string status;
  std::string url;
  friend bool operator==(const NearbyCandidate&, const NearbyCandidate&) = default;
};

// Says that a queued file is converted before it is sent, and so has no MIME type yet.
struct ConversionMark {
  friend bool operator==(const ConversionMark&, const ConversionMark&) = default;
};

// One file of a queued upload.
struct QueuedFile {
  std::optional<std::pair<double, double>> location;  // latitude, longitude
  std::string path;
  std::string name;
  std::variant<ConversionMark, std::string> mime;
  bool done = false;
  friend bool operator==(const QueuedFile&, const QueuedFile&) = default;
};

// One candidate by the record conventions: an object by key or an array of at most
// seven values in field order. Texts must be strings when present (null included);
// the distance and isMine never fail.
JsonRead<NearbyCandidate> nearby_candidate_from_json(const Json& value);
JsonRead<NearbyCandidate> nearby_candidate_from_json(JsonView value);

// The candidates that read, in order. The list must outlive the sequence.
LazySequence<NearbyCandidate> nearby_candidates_from_json(std::span<const Json> candidates);
// The files of one queued upload that are objects with a string "path", in order.
LazySequence<QueuedFile> queued_files_from_json(std::span<const Json> files);

}  // namespace fotarium::core
