// 32-bit integer arithmetic that wraps like the machine does, and the
// conversion of doubles to 32-bit integers, both without undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ks::math {

// The low 32 bits of `value` as a signed number (two's complement).
constexpr std::int32_t WrapToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

constexpr std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return WrapToInt32(std::int64_t{a} + b);
}
constexpr std::int32_t WrappingSubtract(std::int32_t a, std::int32_t b) {
    return WrapToInt32(std::int64_t{a} - b);
}
constexpr std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
    return WrapToInt32(std::int64_t{a} * b);
}
// Truncates toward zero; the one quotient that does not fit (INT32_MIN / -1)
// wraps to INT32_MIN. `b` must not be 0.
constexpr std::int32_t WrappingDivide(std::int32_t a, std::int32_t b) {
    return WrapToInt32(std::int64_t{a} / b);
}

// `value` truncated toward zero, held to the range of int32_t; NaN gives 0.
inline std::int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (value <= kMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= kMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace ks::math
