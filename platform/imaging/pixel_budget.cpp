#include "platform/imaging/pixel_budget.h"

#include <algorithm>
#include <utility>

#include "platform/imaging/bitmap.h"

namespace fotarium::platform::imaging {

PixelBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), pixels_(std::exchange(other.pixels_, 0)) {}

PixelBudget::Reservation& PixelBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = std::exchange(other.budget_, nullptr);
    pixels_ = std::exchange(other.pixels_, 0);
  }
  return *this;
}

PixelBudget::Reservation::~Reservation() { release(); }

void PixelBudget::Reservation::release() {
  if (budget_ != nullptr && pixels_ > 0) budget_->give_back(pixels_);
  budget_ = nullptr;
  pixels_ = 0;
}

std::expected<PixelBudget::Reservation, FailureCode> PixelBudget::reserve(std::uint64_t pixels) {
  if (pixels > capacity_) return std::unexpected(too_many_pixels_code());
  if (pixels == 0) return Reservation{};
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  changed_.wait(lock, [&] { return serving_ == ticket && in_use_ + pixels <= capacity_; });
  in_use_ += pixels;
  peak_ = std::max(peak_, in_use_);
  ++serving_;
  // The next in line may fit as well.
  changed_.notify_all();
  return Reservation(this, pixels);
}

void PixelBudget::give_back(std::uint64_t pixels) {
  {
    std::lock_guard lock(mutex_);
    in_use_ -= pixels;
  }
  changed_.notify_all();
}

std::uint64_t PixelBudget::in_use() const {
  std::lock_guard lock(mutex_);
  return in_use_;
}

std::uint64_t PixelBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

void PixelBudget::restart_peak() {
  std::lock_guard lock(mutex_);
  peak_ = in_use_;
}

PixelBudget& process_pixel_budget() {
  // Never destroyed: a thread may still give back what it holds while the process ends.
  static auto* budget = new PixelBudget(max_picture_pixels);
  return *budget;
}

}  // namespace fotarium::platform::imaging
