// Short place names (a village, a town, a city) for coordinates, for the views that draw
// located items every frame. A lookup never waits for the network: it answers from the
// cache (place-names.json in the cache folder, read once per run) or answers nothing and
// queues a request. One "place-names" thread, started on demand and ended when its queue
// is empty, asks the reverse-geocoding service over https, one request at a time, each
// at least 1.2 s after the previous one has ended, stores each answer in the cache and
// its file, and asks the window for a frame.
//
// The service is told only what the cache keeps: coordinates rounded to the key's three
// decimals (about 100 m). Requests are never made in automation or self-test mode, where
// a fixture can stand in for the service, nor while the user has switched them off.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/http.h"

namespace fotarium::app {

// Starts `body` on a new thread named "place-names" that nobody joins; false when the
// system would not start one.
bool start_place_names_thread(std::function<void()> body);

struct PlaceNamesOptions {
  // The service's address before its path "/reverse?…"; https, as http_get requires.
  std::string service = "https://nominatim.openstreetmap.org";
  std::string user_agent;  // empty: "VelporasFotarium/{version} (Linux)"
  // place-names.json; empty: the cache folder's, found when the file is first read.
  std::filesystem::path file;
  bool automation = false;
  platform::http::HttpSettings http;
  std::chrono::milliseconds spacing{1200};
  std::function<bool(std::function<void()>)> start_thread = start_place_names_thread;
};

class PlaceNames {
 public:
  explicit PlaceNames(PlaceNamesOptions options);
  PlaceNames(const PlaceNames&) = delete;
  PlaceNames& operator=(const PlaceNames&) = delete;

  // The name for the coordinates, or nothing (not known yet, or the service knows none).
  // Queues a request for a place not asked for in this run.
  std::optional<std::string> lookup(double latitude, double longitude);
  // The network switch: off stops new requests; cached names and queued requests stay.
  void set_enabled(bool on);
  bool enabled() const;
  // Called after every answer stored, from the worker's thread.
  void set_repaint(std::function<void()> repaint);
  // Names that stand in for the service and the cache (automation); later pairs win.
  void set_fixture(const std::vector<std::pair<std::string, std::string>>& pairs);
  // Whether a worker thread exists (a thread that could not start does not count).
  bool worker_running() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// The program's one place-name state (the service above, the cache folder's file, the
// process's automation mode), and the operations the views and the state poll call on it.
PlaceNames& place_names();
std::optional<std::string> place_name(double latitude, double longitude);
void place_names_set_enabled(bool on);
bool place_names_enabled();
void place_names_set_repaint(std::function<void()> repaint);
void place_names_set_fixture(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace fotarium::app
