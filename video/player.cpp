#include "video/player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "media/pcm.h"
#include "media/runtime.h"
#include "platform/named_thread.h"
#include "video/mix.h"

namespace fotarium::video {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReceiveWait = std::chrono::milliseconds(200);
constexpr std::size_t kQueueAhead = 4;
// What the sound output keeps queued on the device: enough to ride over a slow frame,
// little enough that a pause is heard at once.
constexpr std::uint32_t kSoundAhead = kMixRate / 10;
constexpr std::uint32_t kSoundChunk = 1024;

// The count of running player threads, never destroyed: a thread may end while the
// process is ending.
struct RunningPlayers {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

RunningPlayers& running_players() {
  static auto* running = new RunningPlayers();
  return *running;
}

void note_player_ended() {
  RunningPlayers& running = running_players();
  {
    std::lock_guard lock(running.mutex);
    --running.count;
  }
  running.ended.notify_all();
}

// Decoded sounds by path, shared by the sound outputs of one player. Each is decoded once,
// on a thread of its own, so that neither a seek nor dropping the player waits for it;
// until it is there the stretch sounds silent.
class SoundCache : public std::enable_shared_from_this<SoundCache> {
 public:
  // The decoded sound; null while it is being decoded (the first ask starts that).
  DecodedSound get(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      auto found = sounds_.find(path);
      if (found != sounds_.end()) return found->second;
      sounds_.emplace(path, nullptr);
    }
    {
      std::lock_guard lock(running_players().mutex);
      ++running_players().count;
    }
    try {
      platform::start_named_thread("sound-decode", [self = shared_from_this(), path] {
        self->decode(path);
        note_player_ended();
      }).detach();
    } catch (const std::system_error&) {
      decode(path);
      note_player_ended();
    }
    return nullptr;
  }

 private:
  void decode(const std::string& path) {
    auto decoded = media::decode_sound(path, kMixRate, 2);
    auto sound = std::make_shared<const std::vector<std::int16_t>>(decoded ? std::move(*decoded)
                                                                          : std::vector<std::int16_t>{});
    std::lock_guard lock(mutex_);
    sounds_[path] = std::move(sound);
  }

  std::mutex mutex_;
  std::map<std::string, DecodedSound> sounds_;
};

// The running sound of one play stretch: a thread that opens the output, decodes what the
// plan needs and keeps the device fed from the timeline time the stretch began at, as the
// wall clock advances. A device that cannot be opened ends the thread quietly: the
// picture plays on without sound.
class SoundOutput {
 public:
  SoundOutput(std::shared_ptr<const MixPlan> plan, std::shared_ptr<SoundCache> cache, double start,
              std::shared_ptr<PlayerShared> shared, const platform::audio::SoundDevices& devices) {
    Clock::time_point began = Clock::now();
    auto open = devices.open_render;
    try {
      thread_ = platform::start_named_thread(
          "player-sound", [plan = std::move(plan), cache = std::move(cache), start, began,
                           shared = std::move(shared), open = std::move(open)](std::stop_token stop) {
            run(stop, *plan, *cache, start, began, *shared, open);
          });
    } catch (const std::system_error&) {
      // No thread for sound: the picture plays alone.
    }
  }
  ~SoundOutput() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
  }
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

 private:
  static void run(const std::stop_token& stop, const MixPlan& plan, SoundCache& cache, double start,
                  Clock::time_point began, PlayerShared& shared,
                  const std::function<std::expected<std::unique_ptr<platform::audio::RenderStream>,
                                                    platform::audio::DeviceFailure>()>& open) {
    if (plan.sources.empty() || !open) return;
    for (const MixSource& source : plan.sources) {
      while (!cache.get(source.path)) {
        if (stop.stop_requested()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    auto stream = open();
    if (!stream || !*stream) return;
    platform::audio::RenderStream& out = **stream;
    // The sound joins the picture where the clock is now, not where it was when asked.
    double at = start + std::chrono::duration<double>(Clock::now() - began).count();
    SoundLookup lookup = [&cache](const std::string& path) { return cache.get(path); };
    std::vector<float> samples(std::size_t{kSoundChunk} * 2);
    bool started = false;
    std::uint64_t handed = 0;
    while (!stop.stop_requested()) {
      auto queued = out.queued_frames();
      if (!queued) break;
      if (*queued < kSoundAhead) {
        mix_render(plan, lookup, at, samples);
        if (shared.muted.load()) std::fill(samples.begin(), samples.end(), 0.0f);
        if (!out.write(samples, kSoundChunk)) break;
        at += static_cast<double>(kSoundChunk) / kMixRate;
        handed += kSoundChunk;
        if (!started) {
          if (!out.start()) break;
          started = true;
        }
        std::lock_guard lock(shared.stats_mutex);
        shared.stats.audio_frames = handed;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out.stop();
  }

  std::jthread thread_;
};

std::int64_t frame_number(double fps, double seconds) {
  double n = std::round(fps * seconds);
  if (std::isnan(n)) return 0;
  if (n >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  if (n <= -9.0e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(n);
}

class PlayerLoop {
 public:
  PlayerLoop(core::Receiver<PlayerCommand> commands, std::shared_ptr<PlayerShared> shared, double fps,
             PlayerRepaint repaint, platform::audio::SoundDevices devices)
      : commands_(std::move(commands)),
        shared_(std::move(shared)),
        fps_(fps),
        half_(0.5 / fps),
        repaint_(std::move(repaint)),
        devices_(std::move(devices)),
        cache_(std::make_shared<SoundCache>()) {}

  void run() {
    auto runtime = media::media_runtime_start();
    for (;;) {
      bool idle = !clock_ && !frame_pending_;
      bool received = idle ? receive(commands_.recv_timeout(kReceiveWait)) : receive(commands_.try_recv());
      if (!received && commands_.status() == core::RecvStatus::disconnected) break;
      while (receive(commands_.try_recv())) {
      }
      if (!edit_) continue;
      if (!clock_) {
        if (frame_pending_) show_still();
        continue;
      }
      play_step();
    }
    sound_.reset();
    edit_.reset();
  }

 private:
  double duration() const { return edit_ ? edit_->duration : 0.0; }

  void recycle_queue() {
    for (auto& entry : queue_) pool_.push_back(std::move(entry.second));
    queue_.clear();
  }

  void restart_clock() {
    clock_ = Clock::now();
    clock_origin_ = position_;
  }

  void start_sound() {
    sound_.reset();
    if (edit_ && rate_ == 1.0) sound_.emplace(edit_->mix, cache_, position_, shared_, devices_);
  }

  // Handles the command if there is one; whether there was.
  bool receive(std::optional<PlayerCommand>&& command) {
    if (!command) return false;
    handle(*command);
    return true;
  }

  void handle(PlayerCommand& command) {
    switch (command.kind) {
      case PlayerCommand::Kind::seek:
        recycle_queue();
        position_ = std::isnan(command.value) ? 0.0 : std::max(command.value, 0.0);
        frame_pending_ = true;
        if (clock_) {
          restart_clock();
          next_index_ = after_shown_ = frame_number(fps_, position_);
          start_sound();
        }
        break;
      case PlayerCommand::Kind::play:
        recycle_queue();
        if (command.play) {
          if (position_ >= duration() - half_) position_ = 0;
          next_index_ = after_shown_ = frame_number(fps_, position_);
          restart_clock();
          start_sound();
        } else {
          sound_.reset();
          clock_.reset();
          frame_pending_ = true;
        }
        break;
      case PlayerCommand::Kind::rate:
        if (clock_) {
          clock_origin_ += rate_ * std::chrono::duration<double>(Clock::now() - *clock_).count();
          position_ = clock_origin_;
          restart_clock();
        }
        sound_.reset();
        rate_ = command.value > 0 ? command.value : 1.0;
        if (clock_) start_sound();
        break;
      case PlayerCommand::Kind::timeline:
        edit_ = std::move(command.timeline);
        next_index_ = after_shown_;
        recycle_queue();
        if (clock_) start_sound();
        frame_pending_ = true;
        break;
    }
  }

  Rgba take_buffer() {
    if (pool_.empty()) return {};
    Rgba buffer = std::move(pool_.back());
    pool_.pop_back();
    return buffer;
  }

  // Puts the frame into the shown slot; the one that was there comes back in `frame`.
  void hand_over(Rgba& frame, double time) {
    {
      std::lock_guard lock(shared_->shown_mutex);
      std::swap(shared_->shown.frame, frame);
      shared_->shown.time = time;
      ++shared_->shown.serial;
    }
    shared_->position.store(time);
    {
      std::lock_guard lock(shared_->stats_mutex);
      ++shared_->stats.shown;
    }
    if (repaint_) repaint_();
  }

  void show_still() {
    source_.render_frame(*edit_, position_, still_);
    hand_over(still_, position_);
    frame_pending_ = false;
  }

  void play_step() {
    double now_pos = clock_origin_ + std::chrono::duration<double>(Clock::now() - *clock_).count() * rate_;
    double target_f = std::floor(fps_ * now_pos);
    std::int64_t target = std::isnan(target_f) ? 0 : static_cast<std::int64_t>(std::clamp(target_f, -9.0e18, 9.0e18));

    std::uint64_t skipped = 0;
    while (queue_.size() >= 2 && queue_[1].first <= target) {
      pool_.push_back(std::move(queue_.front().second));
      queue_.pop_front();
      ++skipped;
    }
    if (queue_.empty() && next_index_ < target) {
      skipped += static_cast<std::uint64_t>(target - next_index_);
      next_index_ = target;
    }
    if (skipped != 0) {
      std::lock_guard lock(shared_->stats_mutex);
      shared_->stats.skipped += skipped;
    }

    if (!queue_.empty()) {
      auto& head = queue_.front();
      if (target >= head.first) {
        double time = static_cast<double>(head.first) / fps_;
        Rgba frame = std::move(head.second);
        after_shown_ = head.first + 1;
        queue_.pop_front();
        hand_over(frame, time);
        position_ = time;
        pool_.push_back(std::move(frame));
      } else if (queue_.size() >= kQueueAhead || static_cast<double>(next_index_) / fps_ >= duration()) {
        double wait = static_cast<double>(head.first) / fps_ - now_pos;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::clamp(wait, 0.001, 0.020)));
      } else {
        render_ahead();
      }
      return;
    }
    if (static_cast<double>(next_index_) / fps_ < duration()) {
      render_ahead();
      return;
    }
    // The end of the edit: the last frame stays shown.
    sound_.reset();
    shared_->playing.store(false);
    position_ = duration();
    shared_->position.store(position_);
    clock_.reset();
    if (repaint_) repaint_();
  }

  void render_ahead() {
    Rgba frame = take_buffer();
    source_.render_frame(*edit_, static_cast<double>(next_index_) / fps_, frame);
    queue_.emplace_back(next_index_, std::move(frame));
    ++next_index_;
  }

  core::Receiver<PlayerCommand> commands_;
  std::shared_ptr<PlayerShared> shared_;
  double fps_;
  double half_;
  PlayerRepaint repaint_;
  platform::audio::SoundDevices devices_;
  std::shared_ptr<SoundCache> cache_;

  std::shared_ptr<const RenderTimeline> edit_;
  FrameSource source_;
  std::optional<Clock::time_point> clock_;
  double clock_origin_ = 0;
  double position_ = 0;
  double rate_ = 1;
  bool frame_pending_ = false;
  std::int64_t next_index_ = 0;
  std::int64_t after_shown_ = 0;
  std::deque<std::pair<std::int64_t, Rgba>> queue_;
  std::vector<Rgba> pool_;
  Rgba still_;
  std::optional<SoundOutput> sound_;
};

}  // namespace

PlayerHandle player_start(double fps, PlayerRepaint repaint, platform::audio::SoundDevices devices) {
  if (!(fps > 1.0)) fps = 30.0;
  auto [sender, receiver] = core::make_channel<PlayerCommand>();
  PlayerHandle handle{std::move(sender), std::make_shared<PlayerShared>(), fps};
  {
    std::lock_guard lock(running_players().mutex);
    ++running_players().count;
  }
  try {
    auto loop = std::make_shared<PlayerLoop>(std::move(receiver), handle.shared, fps, std::move(repaint),
                                             std::move(devices));
    // Not joined: the thread ends by itself once the handle (the only sender) is gone, so
    // that dropping a player never waits for a frame being decoded.
    platform::start_named_thread("editor-player", [loop]() mutable {
      loop->run();
      loop.reset();
      note_player_ended();
    }).detach();
  } catch (const std::system_error&) {
    // The commands go nowhere; the shared records keep their first values.
    note_player_ended();
  }
  return handle;
}

int player_threads_running() {
  std::lock_guard lock(running_players().mutex);
  return running_players().count;
}

bool player_threads_wait(std::chrono::milliseconds limit) {
  RunningPlayers& running = running_players();
  std::unique_lock lock(running.mutex);
  return running.ended.wait_for(lock, limit, [&] { return running.count == 0; });
}

void player_seek(const PlayerHandle& player, double seconds) {
  player.shared->position.store(seconds);
  player.send(SeekCommand{seconds});
}

void player_set_playing(const PlayerHandle& player, bool on) {
  player.shared->playing.store(on);
  player.send(PlayCommand{on});
}

}  // namespace fotarium::video
