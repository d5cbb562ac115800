// Floating-point samples (16-bit half, 32- and 64-bit floats, as TIFF stores them) made
// 8-bit. Such samples are linear light, as the system decoders the program was designed
// around take them: a colour is clamped to 0 … 1 and encoded with the sRGB curve; alpha
// is not light and is only clamped and scaled. NaN counts as 0.
#pragma once

#include <cstdint>

namespace fotarium::platform::imaging {

// An IEEE 754 half-precision value (infinities and NaN included) as a float.
float half_to_float(std::uint16_t half);

// A linear colour value as its 8-bit sRGB code (rounded to the nearest).
std::uint8_t linear_to_srgb8(double linear);

// An alpha value 0 … 1 as 8 bits (rounded to the nearest).
std::uint8_t unit_to_byte(double value);

}  // namespace fotarium::platform::imaging
