#pragma once

// The numbers of the registers (core/registers.hpp), the same in both precisions: slots 0 to
// 99 of each kind, and angle slot 100 for the combined factor of grid and ground.

namespace korvelin {

inline constexpr int kHighestRegister = 99;
inline constexpr int kCombinedFactorRegister = kHighestRegister + 1;

}  // namespace korvelin
