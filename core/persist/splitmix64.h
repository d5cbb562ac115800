// SplitMix64, the small generator behind the program's random-looking names and ids: the
// sequence started at a seed s has the states s + k·γ (k = 1, 2, …, wrapping), and each
// output is the mixing function of its state.
#pragma once

#include <cstdint>
#include <string>

namespace fotarium::core {

inline constexpr std::uint64_t kSplitMix64Gamma = 0x9E3779B97F4A7C15ull;

constexpr std::uint64_t splitmix64_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The k-th output (from 1) of the sequence started at `seed`.
constexpr std::uint64_t splitmix64_output(std::uint64_t seed, std::uint64_t k) {
  return splitmix64_mix(seed + k * kSplitMix64Gamma);
}

// The first two outputs of the sequence started at `seed`, each as 16 lower-case
// hexadecimal digits, the first output first.
std::string splitmix64_hex_pair(std::uint64_t seed);

}  // namespace fotarium::core
