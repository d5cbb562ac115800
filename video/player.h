// The preview player: a thread of its own that renders a prepared edit in step with a
// clock, plays its sound and hands each new frame to the window. The window steers it
// with commands over one channel and reads the shared records once per frame; dropping
// the handle closes the channel, and the thread ends at its next receive.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "core/channel.h"
#include "platform/audio/sound_device.h"
#include "video/render.h"

namespace fotarium::video {

// Play this prepared edit from now on.
struct TimelineCommand {
  std::shared_ptr<const RenderTimeline> timeline;
};
// Move the playhead to this time (seconds).
struct SeekCommand {
  double seconds = 0;
};
// True plays, false pauses.
struct PlayCommand {
  bool play = false;
};
// Playback rate; 1 is normal speed, and only normal speed sounds.
struct RateCommand {
  double rate = 1;
};
// One message on the player's channel: any of the four above.
struct PlayerCommand {
  enum class Kind : std::uint8_t { timeline, seek, play, rate };
  Kind kind = Kind::play;
  std::shared_ptr<const RenderTimeline> timeline;
  double value = 0;  // the seek's seconds or the rate
  bool play = false;

  PlayerCommand(TimelineCommand c) : kind(Kind::timeline), timeline(std::move(c.timeline)) {}
  PlayerCommand(SeekCommand c) : kind(Kind::seek), value(c.seconds) {}
  PlayerCommand(PlayCommand c) : kind(Kind::play), play(c.play) {}
  PlayerCommand(RateCommand c) : kind(Kind::rate), value(c.rate) {}
};

// The latest frame handed over: `serial` is 0 before the first and one higher with each.
struct ShownFrame {
  Rgba frame;
  double time = -1;
  std::uint64_t serial = 0;
};

struct PlayerStats {
  std::uint64_t shown = 0;
  std::uint64_t skipped = 0;
  std::uint64_t audio_frames = 0;  // 48 kHz frames the sound output had handed over
};

// What the window and the player thread share. The flags and the position are single
// atomics: the window writes `playing` and `position` before it sends the matching
// command, so that it shows the new state at once.
struct PlayerShared {
  std::mutex shown_mutex;
  ShownFrame shown;
  std::mutex stats_mutex;
  PlayerStats stats;
  std::atomic<bool> playing{false};
  std::atomic<bool> muted{false};  // the sound plays silence while set
  std::atomic<double> position{0};
  std::atomic<double> rate{1};
};

using PlayerRepaint = std::function<void()>;

struct PlayerHandle {
  core::Sender<PlayerCommand> commands;
  std::shared_ptr<PlayerShared> shared;
  double fps = 30;

  // Sending after the thread ended drops the command.
  void send(PlayerCommand command) const { commands.send(std::move(command)); }
};

// Starts the "editor-player" thread: paused at 0, no edit. A frame rate not above 1 (or
// not a number) becomes 30. `repaint` is called from the player thread after every frame
// it hands over and when it stops by itself. The sound goes to `devices`' output; a
// machine without one plays the picture alone. A thread that cannot start leaves a handle
// whose commands go nowhere.
PlayerHandle player_start(double fps, PlayerRepaint repaint, platform::audio::SoundDevices devices = {});

// Player threads of this process still running: each ends soon after its handle is
// dropped, without being waited for.
int player_threads_running();
// Waits up to `limit` until no player thread runs; whether none does. Before the process
// ends, so that no thread still decoding outlives the libraries' own globals.
bool player_threads_wait(std::chrono::milliseconds limit);

// Stores the time, then sends the seek.
void player_seek(const PlayerHandle& player, double seconds);
// Stores the flag, then sends play or pause.
void player_set_playing(const PlayerHandle& player, bool on);

}  // namespace fotarium::video
