// The saved photo edit templates of image-presets.json in the data folder: a top-level
// object whose "presets" holds an array of templates. The photo editor writes every
// template with all five keys; a template that does not read is left out of the list.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/persist/json.h"
#include "core/persist/json_record.h"

namespace fotarium::core {

struct Template {
  std::string id;
  std::string name;      // as the user gave it
  Json recipe;           // the edit settings, kept as written
  double created_at = 0;  // "createdAt": ms since 1970-01-01 00:00 UTC
  double updated_at = 0;  // "updatedAt"
  friend bool operator==(const Template&, const Template&) = default;
};

// One template, by key or as an array of its values in field order: id and name must
// be strings, recipe may be anything (null included), the times any number (0 when
// absent; null is refused). Read from a document, a key given twice is refused and the
// message says where.
JsonRead<Template> template_from_json(const Json& value);
JsonRead<Template> template_from_json(JsonView value);

// The templates of a "presets" array that read, in order.
std::vector<Template> templates_from_json(std::span<const Json> presets);

}  // namespace fotarium::core
