// Memory for pictures being decoded, shared by every thread of the process and counted
// in pixels of RGBA (4 bytes each). A decode takes what it will need before it starts
// and gives it back when it ends; a decode that does not fit beside the others waits
// its turn, in the order the decodes asked. So eight threads decoding large pictures
// hold no more together than one may, instead of eight times as much.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <mutex>

#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

class PixelBudget {
 public:
  // What one decode holds; given back when it ends (or is moved from).
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation();

    std::uint64_t pixels() const { return pixels_; }

   private:
    friend class PixelBudget;
    Reservation(PixelBudget* budget, std::uint64_t pixels) : budget_(budget), pixels_(pixels) {}
    void release();

    PixelBudget* budget_ = nullptr;
    std::uint64_t pixels_ = 0;
  };

  explicit PixelBudget(std::uint64_t capacity) : capacity_(capacity) {}
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // Waits until `pixels` fit beside what the decodes before it hold, then takes them.
  // More than the whole capacity is refused at once (too_many_pixels_code()); 0 takes
  // nothing and never waits. A thread must not ask while it holds a reservation: the
  // two together might never fit.
  std::expected<Reservation, FailureCode> reserve(std::uint64_t pixels);

  std::uint64_t capacity() const { return capacity_; }
  // What is held now, and the most held at once since the budget was made or its peak
  // was last restarted.
  std::uint64_t in_use() const;
  std::uint64_t peak() const;
  // Starts the peak again from what is held now, to measure one stretch of work.
  void restart_peak();

 private:
  void give_back(std::uint64_t pixels);

  const std::uint64_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t in_use_ = 0;
  std::uint64_t peak_ = 0;
  // Tickets keep the order of asking: a large decode is not passed over forever by
  // smaller ones that would fit.
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
};

// The process's budget: max_picture_pixels (bitmap.h), the most one picture may have.
PixelBudget& process_pixel_budget();

}  // namespace fotarium::platform::imaging
