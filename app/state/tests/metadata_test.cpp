#include "app/state/metadata.h"

#include "app/state/metadata_results.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"
#include "media/runtime.h"
#include "testing/time_zone.h"

namespace fotarium::app {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Milliseconds since 1970 that Python's zoneinfo gives for a Python expression of a
// datetime (aware or read as UTC).
double python_ms(const std::string& datetime_expression) {
  std::string program = "from datetime import datetime, timezone\nfrom zoneinfo import ZoneInfo\n"
                        "d = " + datetime_expression + "\n"
                        "if d.tzinfo is None: d = d.replace(tzinfo=timezone.utc)\n"
                        "print(round(d.timestamp() * 1000))\n";
  auto out = core::command_output("python3 -c " + core::shell_quoted(program));
  EXPECT_TRUE(out) << datetime_expression;
  return out ? std::stod(*out) : 0;
}

TEST(Metadata, DetailsJobsGoFirstInOrderThenFactsNewestFirst) {
  auto [tx, rx] = core::make_channel<MetadataResult>();
  auto queue = std::make_shared<MetadataQueue>();
  for (const char* key : {"f1", "f2", "f3"}) {
    queue->facts.push_back(MetadataJob{MetadataJob::Kind::facts, key, "/missing", core::MediaKind::Other});
  }
  for (const char* path : {"/d1", "/d2"}) {
    queue->details.push_back(MetadataJob{MetadataJob::Kind::details, {}, path, core::MediaKind::Other});
  }
  std::jthread worker([context = MetadataWorkerContext{tx, queue, {}, {}}]() mutable { metadata_worker(std::move(context)); });
  std::vector<std::string> order;
  while (order.size() < 5) {
    auto result = rx.recv_timeout(10s);
    ASSERT_TRUE(result);
    if (auto* d = std::get_if<DetailsResult>(&*result)) {
      order.push_back(d->path);
      EXPECT_FALSE(d->details.modified) << "a file that is gone has no times";
    } else {
      auto& facts = std::get<FileFacts>(*result);
      order.push_back(facts.key);
      EXPECT_EQ(facts.captured.kind, CapturedFact::Kind::unreadable);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"/d1", "/d2", "f3", "f2", "f1"}));
  {
    std::lock_guard lock(queue->mutex);
    queue->stop = true;
  }
  queue->wake.notify_all();
}

TEST(Metadata, AReadThatThrowsFailsOnlyItsJobAndTheWorkerServesTheNext) {
  auto [tx, rx] = core::make_channel<MetadataResult>();
  auto queue = std::make_shared<MetadataQueue>();
  queue->details.push_back(MetadataJob{MetadataJob::Kind::details, {}, "/throws.jpg", core::MediaKind::Image});
  queue->facts.push_back(MetadataJob{MetadataJob::Kind::facts, "ok", "/ok.jpg", core::MediaKind::Image});
  queue->facts.push_back(MetadataJob{MetadataJob::Kind::facts, "throws", "/throws.jpg", core::MediaKind::Image});
  MetadataWorkerContext context{tx, queue, {}, [](const MetadataJob& job) -> MetadataResult {
                                  if (job.path == "/throws.jpg") throw std::bad_alloc();
                                  FileFacts facts;
                                  facts.key = job.key;
                                  facts.path = job.path;
                                  facts.captured = {CapturedFact::Kind::time, 1000};
                                  return facts;
                                }};
  std::jthread worker([context = std::move(context)]() mutable { metadata_worker(std::move(context)); });
  // Dropped before the worker, so that it is let go even when an assertion ends the test.
  std::unique_ptr<MetadataQueue, void (*)(MetadataQueue*)> stop_at_end(queue.get(), [](MetadataQueue* q) {
    {
      std::lock_guard lock(q->mutex);
      q->stop = true;
    }
    q->wake.notify_all();
  });
  std::vector<MetadataResult> results;
  while (results.size() < 3) {
    auto result = rx.recv_timeout(10s);
    ASSERT_TRUE(result) << "a job without a result";
    results.push_back(std::move(*result));
  }

  auto* details = std::get_if<DetailsResult>(&results[0]);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->path, "/throws.jpg");
  EXPECT_EQ(details->details, FileDetails{}) << "nothing read";
  auto* failed = std::get_if<FileFacts>(&results[1]);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->key, "throws");
  EXPECT_EQ(failed->captured.kind, CapturedFact::Kind::unreadable);
  auto* next = std::get_if<FileFacts>(&results[2]);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->key, "ok");
  EXPECT_EQ(next->captured, (CapturedFact{CapturedFact::Kind::time, 1000}));
}

TEST(Metadata, AFilesDetailsAreAskedForOnceUntilForgotten) {
  MetadataState state;
  for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(metadata_for_file(state, "/p/a.jpg", core::MediaKind::Image));
  EXPECT_EQ(state.queue->details.size(), 1u);
  FileDetails known;
  known.format = "JPEG";
  state.details["/p/a.jpg"] = known;
  ASSERT_TRUE(metadata_for_file(state, "/p/a.jpg/", core::MediaKind::Image)) << "a trailing separator names it too";
  EXPECT_FALSE(metadata_for_file(state, "/p/A.jpg", core::MediaKind::Image)) << "another file";
  metadata_cache_forget(state, "/p/a.jpg");
  EXPECT_FALSE(metadata_for_file(state, "/p/a.jpg", core::MediaKind::Image));
  EXPECT_EQ(state.queue->details.size(), 3u);
}

TEST(Metadata, PhotoFactsAndDetailsFromFilesTaggedByExiftool) {
  TempStorage storage;
  make_jpeg(storage / "zone.jpg", 120, 80,
            "-DateTimeOriginal='2021:07:04 18:30:00' -OffsetTimeOriginal='+02:00' -GPSLatitude=48.8584 "
            "-GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=W -Make=SONY -Model=ILCE-7M4 "
            "-ExposureTime=0.004 -FNumber=2.8 -ISO=400");
  make_jpeg(storage / "local.jpg", 60, 90, "-DateTimeOriginal='2021:11:07 01:30:00'");
  make_jpeg(storage / "sphere.jpg", 200, 100, "-XMP-GPano:ProjectionType=Equirectangular");
  make_jpeg(storage / "drone.jpg", 8000, 4000, "-Make=DJI");
  core::ScopedTimeZone zone("America/New_York");
  core::on_fresh_thread([&] {
    auto guard = media::media_runtime_start();
    auto facts = [&](const char* name) {
      return read_file_facts(MetadataJob{MetadataJob::Kind::facts, "k", (storage / name).string(), core::MediaKind::Image});
    };
    FileFacts zoned = facts("zone.jpg");
    EXPECT_EQ(zoned.captured, (CapturedFact{CapturedFact::Kind::time, core::calendar_ms(2021, 7, 4, 18, 30)}))
        << "the camera's clock as it reads, whatever the zone";
    EXPECT_EQ(zoned.width, 120u);
    EXPECT_EQ(zoned.height, 80u);
    ASSERT_TRUE(zoned.location);
    EXPECT_NEAR(zoned.location->latitude, 48.8584, 1e-6);
    EXPECT_NEAR(zoned.location->longitude, -2.2945, 1e-6);
    EXPECT_EQ(zoned.panorama, PanoramaFact::no);
    EXPECT_FALSE(zoned.duration);
    EXPECT_EQ(facts("sphere.jpg").panorama, PanoramaFact::yes) << "projection type in any letter case";
    EXPECT_EQ(facts("drone.jpg").panorama, PanoramaFact::yes);

    FileDetails details = read_file_details((storage / "zone.jpg").string(), core::MediaKind::Image);
    EXPECT_EQ(details.captured, python_ms("datetime(2021, 7, 4, 18, 30, tzinfo=timezone.utc) - "
                                          "__import__('datetime').timedelta(hours=2)"));
    EXPECT_EQ(details.time_offset, "+02:00");
    EXPECT_EQ(details.camera, "SONY ILCE-7M4");
    EXPECT_EQ(details.exposure, "1/250 s · f/2.8 · ISO 400");
    EXPECT_EQ(details.format, "JPEG");
    EXPECT_TRUE(details.modified);
    // The creation time as the file system keeps it: GNU stat prints 0 where it keeps none.
    auto birth = core::command_output("stat -c %W " + core::shell_quoted(storage / "zone.jpg"));
    ASSERT_TRUE(birth);
    if (std::stoll(*birth) == 0) {
      EXPECT_FALSE(details.created) << "never invented";
    } else {
      ASSERT_TRUE(details.created);
      EXPECT_EQ(std::int64_t(*details.created) / 1000, std::stoll(*birth));
    }
    FileDetails local = read_file_details((storage / "local.jpg").string(), core::MediaKind::Image);
    EXPECT_EQ(local.captured, python_ms("datetime(2021, 11, 7, 1, 30, tzinfo=ZoneInfo('America/New_York'))"))
        << "no offset: the local zone, the earlier of a repeated hour";
  });
}

TEST(Metadata, VideoFactsAndDetailsFromFilesMadeByFfmpeg) {
  TempStorage storage;
  auto made = core::run_command(
      "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -c:v libx264 -pix_fmt yuv420p "
      "-movflags use_metadata_tags -metadata com.apple.quicktime.creationdate=2023-05-01T12:34:56+0200 "
      "-metadata com.apple.quicktime.location.ISO6709=+48.8584-002.2945/ " + core::shell_quoted(storage / "clip.mov") + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  core::ScopedTimeZone zone("Asia/Kolkata");
  core::on_fresh_thread([&] {
    auto guard = media::media_runtime_start();
    std::string path = (storage / "clip.mov").string();
    FileFacts facts = read_file_facts(MetadataJob{MetadataJob::Kind::facts, "k", path, core::MediaKind::Video});
    double local = python_ms(
        "datetime(2023, 5, 1, 10, 34, 56, tzinfo=timezone.utc).astimezone(ZoneInfo('Asia/Kolkata')).replace(tzinfo=None)");
    EXPECT_EQ(facts.captured.kind, CapturedFact::Kind::time);
    EXPECT_EQ(std::int64_t(facts.captured.ms), std::int64_t(local));
    EXPECT_EQ(facts.width, 320u);
    ASSERT_TRUE(facts.duration);
    EXPECT_NEAR(*facts.duration, 2.0, 0.05);
    ASSERT_TRUE(facts.location);
    EXPECT_NEAR(facts.location->latitude, 48.8584, 1e-3);
    EXPECT_NEAR(facts.location->longitude, -2.2945, 1e-3);
    EXPECT_EQ(facts.panorama, PanoramaFact::undetermined);
    // A clip whose only date is the movie header's (ffmpeg's creation_time), in UTC.
    auto plain = core::run_command("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v libx264 "
                                   "-pix_fmt yuv420p -metadata creation_time=2023-05-01T10:34:56Z " +
                                   core::shell_quoted(storage / "plain.mp4") + " 2>&1");
    ASSERT_EQ(plain.status, 0) << plain.output;
    FileFacts header = read_file_facts(
        MetadataJob{MetadataJob::Kind::facts, "k", (storage / "plain.mp4").string(), core::MediaKind::Video});
    EXPECT_EQ(header.captured.kind, CapturedFact::Kind::time);
    EXPECT_EQ(std::int64_t(header.captured.ms), std::int64_t(local)) << "the same instant, as local wall-clock time";

    FileDetails details = read_file_details(path, core::MediaKind::Video);
    ASSERT_TRUE(details.captured);
    EXPECT_EQ(std::int64_t(*details.captured), std::int64_t(python_ms("datetime(2023, 5, 1, 10, 34, 56)")));
    ASSERT_TRUE(details.video);
    EXPECT_TRUE(details.video->starts_with("H.264 · 25 fps · ")) << *details.video;
    EXPECT_TRUE(details.video->ends_with(" Mbit/s")) << "no sound part: " << *details.video;
    EXPECT_EQ(details.frame_rate, 25.0);
  });
}

TEST(Metadata, VideoSummaryLines) {
  struct Case {
    std::optional<std::string> video;
    double fps;
    std::uint64_t bitrate;
    std::optional<std::string> audio;
    std::optional<std::string> summary;
  } cases[] = {
      {"H.264", 29.97002997, 15'230'000, "AAC", "H.264 · 29.97 fps · 15.2 Mbit/s · AAC"},
      {"HEVC", 25, 0, std::nullopt, "HEVC · 25 fps"},
      {std::nullopt, 0, 800'000, std::nullopt, "0.8 Mbit/s"},
      {std::nullopt, 0, 0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(video_summary(c.video, c.fps, c.bitrate, c.audio), c.summary);
}

// A state without threads over two projects that hold one file in common.
std::unique_ptr<AppState> state_with_projects() {
  auto state = std::make_unique<AppState>();
  for (const char* id : {"p", "q"}) {
    core::MediaProject project;
    project.id = id;
    project.path = "/shared";
    for (int i = 0; i < 10; ++i) {
      project.files.push_back(core::make_media_file(project, "f" + std::to_string(i) + ".jpg", 100, 1.7e12));
    }
    state->library.projects.push_back(project);
  }
  state->current_project = "p";
  return state;
}

FileFacts facts_for(const std::string& path, const std::string& key) {
  FileFacts facts;
  facts.key = key;
  facts.path = path;
  facts.width = 640;
  facts.height = 480;
  return facts;
}

TEST(Metadata, BatchesAreAppliedAtMostEveryHalfSecondWhileReadsAreInFlight) {
  auto state = state_with_projects();
  auto [tx, rx] = core::make_channel<MetadataResult>();
  state->metadata.results = std::move(rx);
  request_metadata(*state);
  ASSERT_EQ(state->metadata.facts_in_flight.size(), 10u);
  std::vector<std::string> keys(state->metadata.facts_in_flight.begin(), state->metadata.facts_in_flight.end());
  std::map<std::string, std::string> path_of;
  for (const core::MediaFile& file : state->library.projects[0].files) path_of[metadata_request_key(file)] = file.path;

  Clock::time_point t = Clock::now();
  state->metadata_applied_at = t;
  std::vector<std::pair<int, std::uint64_t>> applied;  // (ms, revision after)
  for (int i = 0; i < 10; ++i) {
    int ms = 100 * (i + 1);
    tx.send(facts_for(path_of[keys[i]], keys[i]));
    drain_metadata_results(*state);
    std::uint64_t before = state->metadata_revision;
    apply_metadata_updates(*state, t + std::chrono::milliseconds(ms));
    if (state->metadata_revision != before) applied.emplace_back(ms, state->metadata_pending.size());
  }
  std::vector<int> at;
  for (auto [ms, left] : applied) {
    at.push_back(ms);
    EXPECT_EQ(left, 0u);
  }
  EXPECT_EQ(at, (std::vector<int>{600, 1000})) << "after more than 0.5 s, then the last result at once";
  for (const core::MediaProject& project : state->library.projects) {
    for (const core::MediaFile& file : project.files) EXPECT_EQ(file.width, 640u) << project.id << " " << file.path;
  }
  EXPECT_EQ(state->library.metadata_revision, 2u);
  EXPECT_TRUE(state->library_dirty_since);
}

TEST(Metadata, FactsOverwriteSizesAndKeepWhatTheyLack) {
  auto state = state_with_projects();
  core::MediaFile& file = state->library.projects[0].files[0];
  file.gps = core::GpsPosition{10, 20};
  file.captured = 5.0;
  struct Case {
    std::optional<core::GpsPosition> location;
    core::GpsPosition kept;
  } cases[] = {{core::GpsPosition{0, 0}, {10, 20}}, {core::GpsPosition{91, 0}, {10, 20}},
               {core::GpsPosition{1, 181}, {10, 20}}, {core::GpsPosition{-33.9, 151.2}, {-33.9, 151.2}}};
  for (const Case& c : cases) {
    FileFacts facts = facts_for(file.path, "k");
    facts.width.reset();
    facts.height.reset();
    facts.location = c.location;
    state->metadata_pending = {facts};
    apply_metadata_updates(*state);
    EXPECT_EQ(file.gps, c.kept);
    EXPECT_EQ(file.width, 0u) << "read and without a size: 0, and not asked again";
    EXPECT_EQ(file.captured, 5.0);
  }
}

TEST(Metadata, RequestsPickFilesWithoutFactsOnceARun) {
  auto state = state_with_projects();
  auto& files = state->library.projects[0].files;
  for (core::MediaFile& file : files) {
    file.width = 4000;
    file.height = 3000;
  }
  files[1].height = 2000;                         // may be a panorama
  files[2].width.reset();                         // never read
  files[3].kind = core::MediaKind::Audio;
  files[3].width.reset();                         // not a picture or a video
  files[4].height = 2000;
  files[4].panorama = false;                      // already told
  request_metadata(*state);
  std::vector<std::string> paths;
  for (const MetadataJob& job : state->metadata.queue->facts) paths.push_back(job.path);
  EXPECT_EQ(paths, (std::vector<std::string>{files[1].path, files[2].path}));
  request_metadata(*state);
  EXPECT_EQ(state->metadata.queue->facts.size(), 2u) << "nothing changed: nothing asked again";
  state->current_project = "q";
  request_metadata(*state);
  state->current_project = "p";
  std::size_t before = state->metadata.queue->facts.size();
  request_metadata(*state);
  EXPECT_EQ(state->metadata.queue->facts.size(), before) << "back to the first project: its files are in flight";
}

TEST(Metadata, ALargeProjectsReadsAreChosen2500RecordsAFrame) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = "/photos";
  for (int i = 0; i < 6000; ++i) project.files.push_back(core::make_media_file(project, fmt::format("{}.jpg", i), 1, 1));
  state->library.projects.push_back(std::move(project));
  state->current_project = "p";
  std::vector<std::size_t> queued;
  for (int frame = 0; frame < 4; ++frame) {
    request_metadata(*state);
    queued.push_back(state->metadata.queue->facts.size());
    if (frame == 0) {
      EXPECT_TRUE(metadata_work_pending(*state));
    }
  }
  EXPECT_EQ(queued, (std::vector<std::size_t>{2500, 5000, 6000, 6000}));
  EXPECT_EQ(state->metadata.queue->facts.back().path, "/photos/5999.jpg") << "in record order, read newest first";

  // A change of the project's records starts over; what is in flight is not asked again.
  core::note_structure_change(state->library);
  state->library.projects[0].files.push_back(core::make_media_file(state->library.projects[0], "new.jpg", 1, 1));
  for (int frame = 0; frame < 3; ++frame) request_metadata(*state);
  EXPECT_EQ(state->metadata.queue->facts.size(), 6001u);
  EXPECT_EQ(state->metadata.queue->facts.back().path, "/photos/new.jpg");
}

}  // namespace
}  // namespace fotarium::app
