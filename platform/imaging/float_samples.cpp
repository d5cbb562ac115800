#include "platform/imaging/float_samples.h"

#include <array>
#include <cmath>
#include <cstring>

namespace fotarium::platform::imaging {

namespace {

// The sRGB code of every linear value i / 65535: the curve is steepest near black,
// where one step of this table moves the result by well under a twentieth of a code.
constexpr int kCurveSteps = 65535;

const std::array<std::uint8_t, kCurveSteps + 1>& srgb_curve() {
  static const auto table = [] {
    std::array<std::uint8_t, kCurveSteps + 1> codes{};
    for (int i = 0; i <= kCurveSteps; ++i) {
      double linear = static_cast<double>(i) / kCurveSteps;
      double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
      codes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(encoded * 255.0));
    }
    return codes;
  }();
  return table;
}

double unit_clamped(double value) {
  if (!(value > 0.0)) return 0.0;  // NaN as well
  return value < 1.0 ? value : 1.0;
}

}  // namespace

float half_to_float(std::uint16_t half) {
  std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
  std::uint32_t exponent = (half >> 10) & 0x1Fu;
  std::uint32_t mantissa = half & 0x3FFu;
  std::uint32_t bits = 0;
  if (exponent == 0x1F) {
    bits = sign | 0x7F800000u | (mantissa << 13);  // infinity or NaN
  } else if (exponent != 0) {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa != 0) {
    // A subnormal half is a normal float: shift the mantissa up to its leading one.
    int shift = 0;
    while ((mantissa & 0x400u) == 0) {
      mantissa <<= 1;
      ++shift;
    }
    bits = sign | (static_cast<std::uint32_t>(113 - shift) << 23) | ((mantissa & 0x3FFu) << 13);
  } else {
    bits = sign;
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint8_t linear_to_srgb8(double linear) {
  return srgb_curve()[static_cast<std::size_t>(std::lround(unit_clamped(linear) * kCurveSteps))];
}

std::uint8_t unit_to_byte(double value) { return static_cast<std::uint8_t>(std::lround(unit_clamped(value) * 255.0)); }

}  // namespace fotarium::platform::imaging
