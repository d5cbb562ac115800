#include "core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/persist/atomic_write.h"
#include "core/persist/data_folders.h"
#include "core/persist/file_io.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

template <typename T, std::size_t N>
using ChoiceNames = std::array<std::pair<std::string_view, T>, N>;

constexpr ChoiceNames<ViewMode, 2> view_mode_names = {{{"grid", ViewMode::Grid}, {"list", ViewMode::List}}};

constexpr ChoiceNames<SortKey, 6> sort_key_names = {{
    {"name", SortKey::Name},
    {"captured", SortKey::Captured},
    {"modified", SortKey::Modified},
    {"size", SortKey::Size},
    {"kind", SortKey::Kind},
    {"rating", SortKey::Rating},
}};

constexpr ChoiceNames<GroupBy, 7> group_by_names = {{
    {"none", GroupBy::None},
    {"day", GroupBy::Day},
    {"month", GroupBy::Month},
    {"kind", GroupBy::Kind},
    {"folder", GroupBy::Folder},
    {"rating", GroupBy::Rating},
    {"location", GroupBy::Location},
}};

constexpr ChoiceNames<SendDestination, 4> send_destination_names = {{
    {"discord", SendDestination::Discord},
    {"email", SendDestination::Email},
    {"whatsapp", SendDestination::Whatsapp},
    {"custom", SendDestination::Custom},
}};

template <typename T, std::size_t N>
std::string_view choice_name(const ChoiceNames<T, N>& names, T value) {
  for (const auto& [name, choice] : names) {
    if (choice == value) return name;
  }
  return names.front().first;
}

// A choice is its exact name as a string, or {"name": null}.
template <typename T, std::size_t N>
std::expected<T, std::string> choice_from_json(const Json& value, const ChoiceNames<T, N>& names,
                                               std::string_view what) {
  auto found = json_choice_name(value);
  if (!found) return std::unexpected(fmt::format("a {} must be a name", what));
  std::string_view name = *found;
  for (const auto& [text, choice] : names) {
    if (text == name) return choice;
  }
  return std::unexpected(fmt::format("unknown {} \"{}\"", what, name));
}

// --- Reading one field's value: false when the value has the wrong form ---------

bool read_value(const Json& value, bool& out) {
  if (!value.is_bool()) return false;
  out = value.as_bool();
  return true;
}

// A 64-bit float rounded to the nearest 32-bit one; beyond the largest 32-bit float
// (by half a step or more) it becomes infinite, as the hardware's rounding would make it.
float nearest_f32(double value) {
  constexpr double largest = std::numeric_limits<float>::max();
  constexpr double overflow = largest + 0x1p103;  // half a step above the largest
  if (value >= overflow) return std::numeric_limits<float>::infinity();
  if (value <= -overflow) return -std::numeric_limits<float>::infinity();
  if (value > largest) return std::numeric_limits<float>::max();
  if (value < -largest) return std::numeric_limits<float>::lowest();
  return static_cast<float>(value);
}

// Integers become the nearest float of the field's width; fractions are rounded to it.
bool read_value(const Json& value, float& out) {
  switch (value.type()) {
    case JsonType::UInt: out = static_cast<float>(value.as_uint()); return true;
    case JsonType::Int: out = static_cast<float>(value.as_int()); return true;
    case JsonType::Float: out = nearest_f32(value.as_double()); return true;
    default: return false;
  }
}

bool read_value(const Json& value, double& out) {
  if (!value.is_number()) return false;
  out = value.as_double();
  return true;
}

bool read_value(const Json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.as_string();
  return true;
}

template <typename T, std::size_t N>
bool read_choice(const Json& value, const ChoiceNames<T, N>& names, T& out) {
  auto choice = choice_from_json(value, names, "choice");
  if (!choice) return false;
  out = *choice;
  return true;
}

bool read_value(const Json& value, ViewMode& out) { return read_choice(value, view_mode_names, out); }
bool read_value(const Json& value, SortKey& out) { return read_choice(value, sort_key_names, out); }
bool read_value(const Json& value, GroupBy& out) { return read_choice(value, group_by_names, out); }
bool read_value(const Json& value, SendDestination& out) {
  return read_choice(value, send_destination_names, out);
}

bool read_value(const Json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return false;
  std::vector<std::string> texts;
  texts.reserve(value.as_array().size());
  for (const Json& element : value.as_array()) {
    if (!element.is_string()) return false;
    texts.push_back(element.as_string());
  }
  out = std::move(texts);
  return true;
}

bool read_value(const Json& value, ProjectFiltersMap& out) {
  auto filters = filters_from_json(value);
  if (!filters) return false;
  out = std::move(*filters);
  return true;
}

// Null is absent; anything else must read as the value.
template <typename T>
bool read_value(const Json& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  T read{};
  if (!read_value(value, read)) return false;
  out = std::move(read);
  return true;
}

template <typename T>
bool read_value(const Json& value, std::map<std::string, T, std::less<>>& out) {
  if (!value.is_object()) return false;
  std::map<std::string, T, std::less<>> map;
  for (const auto& [key, member] : value.as_object()) {
    T read{};
    if (!read_value(member, read)) return false;
    map.emplace(key, std::move(read));
  }
  out = std::move(map);
  return true;
}

// --- Writing one field's value into the file's text ---------------------------

void write_value(JsonWriter& writer, bool value) { writer.boolean(value); }
void write_value(JsonWriter& writer, float value) { writer.f32(value); }
void write_value(JsonWriter& writer, double value) { writer.f64(value); }
void write_value(JsonWriter& writer, const std::string& value) { writer.string(value); }
void write_value(JsonWriter& writer, ViewMode value) { writer.string(to_string(value)); }
void write_value(JsonWriter& writer, SortKey value) { writer.string(to_string(value)); }
void write_value(JsonWriter& writer, GroupBy value) { writer.string(to_string(value)); }
void write_value(JsonWriter& writer, SendDestination value) { writer.string(to_string(value)); }

void write_value(JsonWriter& writer, const std::vector<std::string>& texts) {
  writer.begin_array();
  for (const std::string& text : texts) writer.string(text);
  writer.end_array();
}

void write_value(JsonWriter& writer, const ProjectFiltersMap& filters) {
  writer.begin_object();
  for (const auto& [project_id, entry] : filters) {
    writer.key(project_id);
    write_project_filters(writer, entry);
  }
  writer.end_object();
}

template <typename T>
void write_value(JsonWriter& writer, const std::optional<T>& value) {
  if (value) {
    write_value(writer, *value);
  } else {
    writer.null();
  }
}

template <typename T>
void write_value(JsonWriter& writer, const std::map<std::string, T, std::less<>>& map) {
  writer.begin_object();
  for (const auto& [key, member] : map) {
    writer.key(key);
    write_value(writer, member);
  }
  writer.end_object();
}

// --- One field's value as a tree, in the same forms as the text -----------------

Json tree_value(bool value) { return Json(value); }
Json tree_value(float value) { return std::isfinite(value) ? Json(static_cast<double>(value)) : Json(); }
Json tree_value(double value) { return std::isfinite(value) ? Json(value) : Json(); }
Json tree_value(const std::string& value) { return Json(value); }
Json tree_value(ViewMode value) { return Json(to_string(value)); }
Json tree_value(SortKey value) { return Json(to_string(value)); }
Json tree_value(GroupBy value) { return Json(to_string(value)); }
Json tree_value(SendDestination value) { return Json(to_string(value)); }

Json tree_value(const std::vector<std::string>& texts) {
  JsonArray array;
  array.reserve(texts.size());
  for (const std::string& text : texts) array.emplace_back(text);
  return Json(std::move(array));
}

Json tree_value(const ProjectFiltersMap& filters) {
  JsonObject object;
  for (const auto& [project_id, entry] : filters) object.emplace(project_id, project_filters_to_json(entry));
  return Json(std::move(object));
}

template <typename T>
Json tree_value(const std::optional<T>& value) {
  return value ? tree_value(*value) : Json();
}

template <typename T>
Json tree_value(const std::map<std::string, T, std::less<>>& map) {
  JsonObject object;
  for (const auto& [key, member] : map) object.emplace(key, tree_value(member));
  return Json(std::move(object));
}

// --- Sections as tables of their fields -----------------------------------------

template <typename Section>
struct SectionField {
  std::string_view key;
  bool (*read)(const Json&, Section&);
  void (*write)(JsonWriter&, const Section&);
  Json (*tree)(const Section&);
};

template <typename T>
struct MemberOf;
template <typename S, typename T>
struct MemberOf<T S::*> {
  using Section = S;
};

template <auto member>
constexpr auto field(std::string_view key) {
  using Section = typename MemberOf<decltype(member)>::Section;
  return SectionField<Section>{
      key,
      [](const Json& value, Section& section) { return read_value(value, section.*member); },
      [](JsonWriter& writer, const Section& section) { write_value(writer, section.*member); },
      [](const Section& section) { return tree_value(section.*member); },
  };
}

// Every table lists its section's fields in declared (and written) order; a section
// stored as an array holds them by position in this order.
constexpr std::array window_fields = {
    field<&WindowSettings::sidebar_shown>("sidebarShown"),
    field<&WindowSettings::inspector_shown>("inspectorShown"),
    field<&WindowSettings::width>("width"),
    field<&WindowSettings::height>("height"),
    field<&WindowSettings::x>("x"),
    field<&WindowSettings::y>("y"),
    field<&WindowSettings::maximized>("maximized"),
    field<&WindowSettings::sidebar_width>("sidebarWidth"),
    field<&WindowSettings::inspector_width>("inspectorWidth"),
};

constexpr std::array library_fields = {
    field<&LibrarySettings::view>("view"),
    field<&LibrarySettings::thumbnail_size>("thumbnailSize"),
    field<&LibrarySettings::show_names>("showNames"),
    field<&LibrarySettings::stack_raw_pairs>("stackRawPairs"),
    field<&LibrarySettings::sort>("sort"),
    field<&LibrarySettings::ascending>("ascending"),
    field<&LibrarySettings::group>("group"),
    field<&LibrarySettings::filters>("filters"),
    field<&LibrarySettings::last_project>("lastProject"),
    field<&LibrarySettings::last_folder>("lastFolder"),
    field<&LibrarySettings::collapsed_folders>("collapsedFolders"),
    field<&LibrarySettings::collapsed_groups>("collapsedGroups"),
};

constexpr std::array cull_fields = {
    field<&CullSettings::auto_advance>("autoAdvance"),
    field<&CullSettings::xmp_sidecars>("xmpSidecars"),
};

constexpr std::array update_fields = {
    field<&UpdateSettings::check_automatically>("checkAutomatically"),
    field<&UpdateSettings::last_check>("lastCheck"),
    field<&UpdateSettings::skipped_version>("skippedVersion"),
};

constexpr std::array reel_fields = {
    field<&ReelSettings::format>("format"),
    field<&ReelSettings::length>("length"),
    field<&ReelSettings::theme>("theme"),
    field<&ReelSettings::captions>("captions"),
    field<&ReelSettings::badge>("badge"),
    field<&ReelSettings::music>("music"),
    field<&ReelSettings::whole_project>("wholeProject"),
};

constexpr std::array send_fields = {
    field<&SendSettings::destination>("destination"),
    field<&SendSettings::tiers>("tiers"),
    field<&SendSettings::custom_mb>("customMb"),
};

constexpr std::array<std::string_view, 6> section_keys = {"window", "library", "cull",
                                                          "updates", "reel", "send"};

bool is_section_key(std::string_view key) {
  for (std::string_view section : section_keys) {
    if (section == key) return true;
  }
  return false;
}

// A section from an object (unknown keys dropped) or from a positional array; fields
// not given keep their defaults.
template <typename Section, std::size_t N>
std::expected<void, std::string> read_section(const Json& value, const std::array<SectionField<Section>, N>& fields,
                                              std::string_view name, Section& out) {
  Section section;
  if (value.is_object()) {
    for (const auto& [key, member] : value.as_object()) {
      for (const auto& field : fields) {
        if (field.key != key) continue;
        if (!field.read(member, section)) {
          return std::unexpected(fmt::format("\"{}\" of \"{}\" cannot be read", key, name));
        }
        break;
      }
    }
  } else if (value.is_array()) {
    const JsonArray& elements = value.as_array();
    if (elements.size() > N) return std::unexpected(fmt::format("\"{}\" has too many elements", name));
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!fields[i].read(elements[i], section)) {
        return std::unexpected(fmt::format("\"{}\" of \"{}\" cannot be read", fields[i].key, name));
      }
    }
  } else {
    return std::unexpected(fmt::format("\"{}\" must be an object or an array", name));
  }
  out = std::move(section);
  return {};
}

template <typename Section, std::size_t N>
void write_section(JsonWriter& writer, const Section& section, const std::array<SectionField<Section>, N>& fields) {
  writer.begin_object();
  for (const auto& field : fields) {
    writer.key(field.key);
    field.write(writer, section);
  }
  writer.end_object();
}

template <typename Section, std::size_t N>
Json section_tree(const Section& section, const std::array<SectionField<Section>, N>& fields) {
  JsonObject object;
  for (const auto& field : fields) object.emplace(field.key, field.tree(section));
  return Json(std::move(object));
}

// The member at `path` of the tree, walking through objects; null when there is none.
const Json* find_path(const Json& tree, const SettingsKeyPath& path) {
  const Json* node = &tree;
  for (const std::string& key : path) {
    node = node->find(key);
    if (node == nullptr) return nullptr;
  }
  return node;
}

// The whole file, or nothing when it cannot be read. Only regular files are read, so a
// folder (or a pipe) of that name counts as unreadable rather than blocking start-up.
std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::expected<std::string, std::error_code> bytes = read_all(file.get());
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

void normalize_loaded(Settings& settings) {
  float& size = settings.library.thumbnail_size;
  if (size < 120) size = 120;
  if (size > 400) size = 400;
  double length = settings.reel.length;
  if (length != 0 && length != 15 && length != 30 && length != 60) settings.reel.length = 0;
}

}  // namespace

std::string_view to_string(ViewMode mode) { return choice_name(view_mode_names, mode); }
std::string_view to_string(SortKey key) { return choice_name(sort_key_names, key); }
std::string_view to_string(GroupBy group) { return choice_name(group_by_names, group); }
std::string_view to_string(SendDestination destination) {
  return choice_name(send_destination_names, destination);
}

std::expected<ViewMode, std::string> view_mode_from_json(const Json& value) {
  return choice_from_json(value, view_mode_names, "view mode");
}

std::expected<SortKey, std::string> sort_key_from_json(const Json& value) {
  return choice_from_json(value, sort_key_names, "sort key");
}

std::expected<GroupBy, std::string> group_by_from_json(const Json& value) {
  return choice_from_json(value, group_by_names, "grouping");
}

std::expected<SendDestination, std::string> send_destination_from_json(const Json& value) {
  return choice_from_json(value, send_destination_names, "send destination");
}

Settings default_settings() { return Settings{}; }

ReelSettings reel_settings_default() { return ReelSettings{}; }

std::expected<Settings, std::string> settings_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected("settings must be an object");
  Settings settings;
  for (const auto& [key, member] : value.as_object()) {
    std::expected<void, std::string> read;
    if (key == "window") {
      read = read_section(member, window_fields, key, settings.window);
    } else if (key == "library") {
      read = read_section(member, library_fields, key, settings.library);
    } else if (key == "cull") {
      read = read_section(member, cull_fields, key, settings.cull);
    } else if (key == "updates") {
      read = read_section(member, update_fields, key, settings.updates);
    } else if (key == "reel") {
      read = read_section(member, reel_fields, key, settings.reel);
    } else if (key == "send") {
      read = read_section(member, send_fields, key, settings.send);
    } else {
      settings.extra.insert_or_assign(key, member);
    }
    if (!read) return std::unexpected(std::move(read.error()));
  }
  return settings;
}

Settings settings_load() { return settings_read_file(data_dir() / "settings.json"); }

Settings settings_read_file(const std::filesystem::path& path) {
  std::optional<std::string> bytes = read_regular_file(path);
  if (!bytes) return default_settings();
  return settings_from_text(decode_utf8_lossy(*bytes));
}

Settings settings_from_text(std::string_view text) {
  auto parsed = parse_json(skip_byte_order_marks(text));
  if (!parsed) return default_settings();
  Json tree = settings_to_tree(default_settings());
  SettingsKeyPath path;
  merge_settings_tree(tree, *parsed, path);
  auto settings = settings_from_json(tree);
  if (!settings) return default_settings();
  normalize_loaded(*settings);
  return std::move(*settings);
}

std::string settings_to_text(const Settings& settings) {
  std::string out;
  JsonWriter writer(out, JsonWriter::Layout::Indented);
  writer.begin_object();
  writer.key("window");
  write_section(writer, settings.window, window_fields);
  writer.key("library");
  write_section(writer, settings.library, library_fields);
  writer.key("cull");
  write_section(writer, settings.cull, cull_fields);
  writer.key("updates");
  write_section(writer, settings.updates, update_fields);
  writer.key("reel");
  write_section(writer, settings.reel, reel_fields);
  writer.key("send");
  write_section(writer, settings.send, send_fields);
  for (const auto& [key, value] : settings.extra) {
    // A section's key cannot be an extra entry: it would be written twice.
    if (is_section_key(key)) continue;
    writer.key(key);
    writer.value(value);
  }
  writer.end_object();
  return out;
}

std::expected<void, std::error_code> settings_save(const Settings& settings) {
  return settings_to_json(settings, data_dir() / "settings.json");
}

std::expected<void, std::error_code> settings_to_json(const Settings& settings,
                                                      const std::filesystem::path& path) {
  return write_file_atomically(path, settings_to_text(settings));
}

void settings_remove_extra(Settings& settings, std::string_view key) {
  if (auto it = settings.extra.find(key); it != settings.extra.end()) settings.extra.erase(it);
}

void merge_settings_tree(Json& tree, const Json& value, SettingsKeyPath& path) {
  if (!value.is_object()) return;
  for (const auto& [key, member] : value.as_object()) {
    path.push_back(key);
    const Json* current = find_path(tree, path);
    if (current != nullptr && current->is_object() && member.is_object()) {
      if (!current->as_object().empty()) {
        merge_settings_tree(tree, member, path);
      } else {
        // A map that starts empty: each of its entries takes effect or is dropped whole.
        for (const auto& [entry_key, entry] : member.as_object()) {
          path.push_back(entry_key);
          try_set_settings_value(tree, path, entry);
          path.pop_back();
        }
      }
    } else {
      try_set_settings_value(tree, path, member);
    }
    path.pop_back();
  }
}

void try_set_settings_value(Json& tree, const SettingsKeyPath& path, const Json& value) {
  if (path.empty()) return;
  Json copy = tree;
  Json* node = &copy;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    if (!node->is_object()) return;
    auto [it, inserted] = node->as_object().try_emplace(path[i], JsonObject{});
    node = &it->second;
  }
  if (!node->is_object()) return;
  node->as_object().insert_or_assign(path.back(), value);
  if (settings_tree_reads(copy)) tree = std::move(copy);
}

bool settings_tree_reads(const Json& tree) { return settings_from_json(tree).has_value(); }

Json settings_to_tree(const Settings& settings) {
  JsonObject object;
  object.emplace("window", section_tree(settings.window, window_fields));
  object.emplace("library", section_tree(settings.library, library_fields));
  object.emplace("cull", section_tree(settings.cull, cull_fields));
  object.emplace("updates", section_tree(settings.updates, update_fields));
  reel_settings_to_json(object, settings.reel);
  send_settings_to_json(object, settings.send);
  // Sections were placed first, so an extra entry can never replace one.
  for (const auto& [key, value] : settings.extra) object.emplace(key, value);
  return Json(std::move(object));
}

void reel_settings_to_json(JsonObject& object, const ReelSettings& reel) {
  object.insert_or_assign("reel", section_tree(reel, reel_fields));
}

void send_settings_to_json(JsonObject& object, const SendSettings& send) {
  object.insert_or_assign("send", section_tree(send, send_fields));
}

std::string_view send_destination_to_json(SendDestination destination) { return to_string(destination); }

}  // namespace fotarium::core
