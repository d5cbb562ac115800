// The video edit document at the size of a long project: 5,000 storyline clips with keys
// on every clip, 2,000 connected items and 500 markers, generated in memory. BENCH_SCALE
// (a factor, e.g. 0.1) shrinks the edit.
//
// Prints:
//   clips, items, markers, document_bytes   what was measured
//   parse_ms            edit_parse of the document's compact text
//   write_ms            edit_serialize of the edit
//   starts_ms           storyline_clip_starts, made once for many lookups
//   lookup_ns           storyline_clip_at over those starts, per time (100,000 random times)
//   walk_lookup_ns      the same answer found by walking the storyline, per time
//   insert_ms           one clip inserted mid-storyline, with transitions cleared and
//                       every item re-attached, as the editor commits a change
//   reattach_ms         of that, the clearing and re-attachment alone (the rest is the
//                       copy of the storyline with the new clip in it)
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "core/video/edit.h"
#include "core/video/lanes.h"
#include "core/video/storyline.h"
#include "core/video/transitions.h"
#include "core/video/uuid.h"

using namespace fotarium::core;
using namespace fotarium::core::video;

namespace {

// The best of several runs: other work on the machine only ever adds time.
constexpr int runs = 11;

Keyframed keyed(std::mt19937_64& random, double in, double out) {
  Keyframed track;
  int count = 2 + static_cast<int>(random() % 4);
  for (int k = 0; k < count; ++k) {
    auto easing = static_cast<Interpolation>(random() % 9);
    std::optional<EaseCurve> curve;
    if (easing == Interpolation::Custom) curve = EaseCurve{0.25, 0.1, 0.25, 1};
    double time = in + (out - in) * k / (count - 1);
    track.keys.push_back({time, static_cast<double>(random() % 1000) / 1000, easing, curve});
  }
  track.constant = track.keys.front().value;
  return track;
}

Edit make_edit(std::size_t clip_count, std::size_t item_count, std::size_t marker_count) {
  std::mt19937_64 random(20250301);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Edit edit;
  edit.name = "A long project";
  edit.version = 2;  // what its items and markers need
  for (int a = 0; a < 200; ++a) {
    EditAsset asset;
    asset.id = new_uuid();
    asset.name = fmt::format("IMG_{:04}.MOV", a);
    asset.path = "/home/anna/Videos/Trip/" + asset.name;
    asset.size = 100'000'000 + static_cast<std::int64_t>(pick(900'000'000));
    asset.modified = 1.7e9 + static_cast<double>(pick(10'000'000)) + 0.25;
    asset.duration = 30 + static_cast<double>(pick(600));
    asset.width = 3840;
    asset.height = 2160;
    asset.fps = 29.97;
    asset.codec = "hevc";
    asset.audio = "aac";
    asset.extension = "mov";
    asset.streams = 2;
    edit.assets.push_back(std::move(asset));
  }
  for (std::size_t i = 0; i < clip_count; ++i) {
    Clip clip;
    clip.id = new_uuid();
    clip.asset_id = edit.assets[pick(edit.assets.size())].id;
    clip.in_ = static_cast<double>(pick(20'000)) / 1000;
    clip.out = clip.in_ + 0.5 + static_cast<double>(pick(8'000)) / 1000;
    if (pick(5) == 0) clip.speed = 0.5 + static_cast<double>(pick(30)) / 10;
    if (pick(20) == 0) clip.curve = std::vector<SpeedPoint>{{0, 1}, {0.5, 0.3}, {1, 2}};
    clip.params["opacity"] = keyed(random, clip.in_, clip.out);
    if (pick(2) == 0) clip.params["scale"] = keyed(random, clip.in_, clip.out);
    if (pick(3) == 0) clip.params["x"] = Keyframed{0.1, {}};
    if (pick(4) == 0) clip.audio = Json(JsonObject{{"fadeIn", Json(0.5)}, {"fadeOut", Json(1)}});
    if (pick(6) == 0) clip.transition_in = Json(JsonObject{{"kind", Json("crossDissolve")}, {"duration", Json(0.5)}});
    edit.clips.push_back(std::move(clip));
  }
  const char* kinds[] = {"title", "audio", "video", "caption", "graphic", "adjustment"};
  for (std::size_t i = 0; i < item_count; ++i) {
    const Clip& anchor = edit.clips[pick(edit.clips.size())];
    EditItem item;
    item.id = new_uuid();
    item.kind = kinds[pick(std::size(kinds))];
    item.lane = item.kind == std::string("audio") ? -1 - static_cast<std::int64_t>(pick(2)) : 1 + static_cast<std::int64_t>(pick(3));
    item.anchor = anchor.id;
    item.at = anchor.in_ + (anchor.out - anchor.in_) * static_cast<double>(pick(100)) / 100;
    item.out = 1 + static_cast<double>(pick(6000)) / 1000;
    if (item.kind == std::string("title") || item.kind == std::string("caption")) item.text = "Words on the picture";
    if (pick(3) == 0) item.params["opacity"] = keyed(random, 0, item.out);
    edit.items.push_back(std::move(item));
  }
  for (std::size_t i = 0; i < marker_count; ++i) {
    EditMarker marker;
    marker.id = new_uuid();
    marker.kind = pick(3) == 0 ? "chapter" : "standard";
    if (pick(2) == 0) {
      const Clip& anchor = edit.clips[pick(edit.clips.size())];
      marker.anchor = anchor.id;
      marker.at = anchor.in_;
    } else {
      marker.at = static_cast<double>(pick(10'000'000)) / 1000;
    }
    edit.markers.push_back(std::move(marker));
  }
  return edit;
}

}  // namespace

int main() {
  double scale = bench_scale();
  auto count = [&](double n) { return std::max<std::size_t>(2, static_cast<std::size_t>(n * scale)); };
  Edit edit = make_edit(count(5000), count(2000), count(500));
  std::string text = edit_serialize(edit);

  std::expected<Edit, std::string> parsed;
  double parse = best_ms(runs, [&] { parsed = edit_parse(text); }, [&] { parsed = Edit{}; });
  if (!edit_parse(text) || *edit_parse(text) != edit) {
    std::fprintf(stderr, "the document did not read back as written\n");
    return 1;
  }
  std::string written;
  double write = best_ms(runs, [&] { written = edit_serialize(edit); });

  fmt::print("clips: {}\nitems: {}\nmarkers: {}\ndocument_bytes: {}\n", edit.clips.size(), edit.items.size(),
             edit.markers.size(), text.size());
  print_ms("parse_ms", parse);
  print_ms("write_ms", write);

  std::vector<double> starts;
  double starts_ms = best_ms(runs, [&] { starts = storyline_clip_starts(edit.clips); });
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> when(0, starts.back());
  std::vector<double> times(100'000);
  for (double& t : times) t = when(random);
  std::size_t checksum = 0;
  double lookups = best_ms(runs, [&] {
    for (double t : times) checksum += storyline_clip_at(edit.clips, starts, t)->index;
  });
  std::size_t walked = std::min<std::size_t>(times.size(), 2'000);
  double walks = best_ms(runs, [&] {
    for (std::size_t i = 0; i < walked; ++i) checksum += storyline_clip_at(edit.clips, times[i])->index;
  });
  fmt::print("starts_ms: {:.3f} ms\n", starts_ms);
  if (checksum == 0) std::fprintf(stderr, "every time fell in the first clip\n");
  fmt::print("lookup_ns: {:.1f} ns\n", lookups * 1e6 / static_cast<double>(times.size()));
  fmt::print("walk_lookup_ns: {:.1f} ns\n", walks * 1e6 / static_cast<double>(walked));

  Clip inserted;
  inserted.id = new_uuid();
  inserted.asset_id = edit.assets.front().id;
  inserted.out = 4;
  std::size_t kept_items = 0;
  double insert = best_ms(runs, [&] {
    auto middle = edit.clips.begin() + static_cast<std::ptrdiff_t>(edit.clips.size() / 2);
    std::vector<Clip> after;
    after.reserve(edit.clips.size() + 1);
    after.insert(after.end(), edit.clips.begin(), middle);
    after.push_back(inserted);
    after.insert(after.end(), middle, edit.clips.end());
    after = transitions_after_change(std::move(after), edit.clips);
    ReattachResult items = reattach_items(edit.items, edit.clips, after);
    kept_items = items.kept.size();
  });
  std::vector<Clip> with_new = edit.clips;
  with_new.insert(with_new.begin() + static_cast<std::ptrdiff_t>(with_new.size() / 2), inserted);
  double reattach = best_ms(runs, [&] {
    std::vector<Clip> after = transitions_after_change(std::move(with_new), edit.clips);
    ReattachResult items = reattach_items(edit.items, edit.clips, after);
    kept_items = std::min(kept_items, items.kept.size());
    with_new = std::move(after);
  });
  fmt::print("insert_ms: {:.3f} ms\n", insert);
  fmt::print("reattach_ms: {:.3f} ms\n", reattach);
  if (kept_items != edit.items.size()) std::fprintf(stderr, "an insert lost items\n");
  return 0;
}
