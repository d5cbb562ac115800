#include "core/service_stub_lookups.h"

#include <algorithm>

#include "core/persist/json_fields.h"

namespace fotarium::core {

namespace {

std::string gallery_title(std::string_view id, std::span<const Json> galleries) {
  for (const Json& gallery : galleries) {
    const std::string* gallery_id = json_string_member(gallery, "id");
    if (!gallery_id || *gallery_id != id) continue;
    const std::string* title = json_string_member(gallery, "title");
    return title ? *title : "Gallery";
  }
  return "Gallery";
}

}  // namespace

std::vector<Json> stub_listed_pages(std::span<const Json> pages) {
  std::vector<Json> listed;
  for (const Json& page : pages) {
    const Json* mine = page.find("mine");
    if (mine && mine->is_bool() && !mine->as_bool()) continue;
    listed.push_back(page);
  }
  return listed;
}

LazySequence<Json> stub_asset_uses(const StubGalleryContents& contents, std::string asset_id,
                                   std::span<const Json> galleries) {
  return LazySequence<Json>([&contents, asset_id = std::move(asset_id), galleries,
                             next = contents.begin()]() mutable -> std::optional<Json> {
    while (next != contents.end()) {
      const auto& [gallery_id, assets] = *next++;
      if (std::find(assets.begin(), assets.end(), asset_id) == assets.end()) continue;
      std::optional<Json> use(std::in_place, JsonObject{});
      JsonObject& members = use->as_object();
      members.emplace("id", Json(gallery_id));
      members.emplace("kind", Json("gallery"));
      members.emplace("title", Json(gallery_title(gallery_id, galleries)));
      members.emplace("url", Json());
      return use;
    }
    return std::nullopt;
  });
}

}  // namespace fotarium::core
