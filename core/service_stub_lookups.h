// Two answers of the local imitation of the online service, which serves automation
// runs and self-tests from fixtures kept as JSON: the pages listed as the signed-in
// user's, and the galleries that use an uploaded asset.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/persist/json.h"
#include "core/persist/json_sequence.h"

namespace fotarium::core {

// Gallery id → the ids of the assets it holds.
using StubGalleryContents = std::unordered_map<std::string, std::vector<std::string>>;

// The pages to answer with, in order: every page but an object whose "mine" is false.
std::vector<Json> stub_listed_pages(std::span<const Json> pages);

// One use object per gallery whose contents hold the asset, in the map's order:
// {"id": gallery id, "kind": "gallery", "title": the gallery's string "title" or
// "Gallery", "url": null}. The contents and the galleries must outlive the sequence.
LazySequence<Json> stub_asset_uses(const StubGalleryContents& contents, std::string asset_id,
                                   std::span<const Json> galleries);

}  // namespace fotarium::core
