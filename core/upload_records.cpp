#include "core/upload_records.h"

#include <array>

#include "core/persist/json_fields.h"
#include "core/persist/json_lenient.h"
#include "core/persist/json_record_names.h"

namespace fotarium::core {

namespace {

constexpr std::array<JsonField, 7> candidate_fields = {
    JsonField{"kind"}, JsonField{"id"},     JsonField{"title"}, JsonField{"distanceMeters"},
    JsonField{"isMine"}, JsonField{"status"}, JsonField{"url"}};

template <typename Value>
JsonRead<NearbyCandidate> read_candidate(const Value& value) {
  return read_json_record_as<NearbyCandidate>(
      value, record_names::nearby_candidate, candidate_fields,
      [](NearbyCandidate& record, std::size_t field, const auto& member) -> JsonRead<void> {
        switch (field) {
          case 0: return json_store(json_read_string(member), record.kind);
          case 1: return json_store(json_read_string(member), record.id);
          case 2: return json_store(json_read_string(member), record.title);
          case 3: {
            const Json copy = json_copy(member);
            record.distance_meters = lenient_optional_number(&copy);
            return {};
          }
          case 4: {
            const Json copy = json_copy(member);
            record.is_mine = lenient_optional_bool(&copy).value_or(false);
            return {};
          }
          case 5: return json_store(json_read_string(member), record.status);
          default: return json_store(json_read_string(member), record.url);
        }
      });
}

std::optional<double> json_number(const Json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  return value->as_double();
}

std::optional<QueuedFile> queued_file_from_json(const Json& value) {
  const std::string* path = json_string_member(value, "path");
  if (!path) return std::nullopt;
  QueuedFile file;
  file.path = *path;
  const Json* convert = value.find("convert");
  if (convert && convert->is_bool() && convert->as_bool()) {
    file.mime = ConversionMark{};
  } else {
    const std::string* mime = json_string_member(value, "mime");
    file.mime = mime ? *mime : std::string();
  }
  std::optional<double> latitude = json_number(value.find("lat"));
  std::optional<double> longitude = json_number(value.find("lng"));
  if (latitude && longitude) file.location = std::pair(*latitude, *longitude);
  if (const std::string* name = json_string_member(value, "name")) file.name = *name;
  const Json* done = value.find("done");
  file.done = done && done->is_bool() && done->as_bool();
  return file;
}

}  // namespace

JsonRead<NearbyCandidate> nearby_candidate_from_json(const Json& value) { return read_candidate(value); }
JsonRead<NearbyCandidate> nearby_candidate_from_json(JsonView value) { return read_candidate(value); }

LazySequence<NearbyCandidate> nearby_candidates_from_json(std::span<const Json> candidates) {
  return json_list_sequence<NearbyCandidate>(candidates, [](const Json& value) -> std::optional<NearbyCandidate> {
    JsonRead<NearbyCandidate> candidate = nearby_candidate_from_json(value);
    if (!candidate) return std::nullopt;
    return std::move(*candidate);
  });
}

LazySequence<QueuedFile> queued_files_from_json(std::span<const Json> files) {
  return json_list_sequence<QueuedFile>(files, queued_file_from_json);
}

}  // namespace fotarium::core
