// The bounce rule on plain 32-bit integers, wrapping without undefined behaviour.
#include "motion/bounce.h"

std::int32_t StepX = 0;
std::int32_t StepY = 0;

namespace {

// Two's-complement addition and negation through unsigned arithmetic, which is
// defined to wrap; the conversion back to int32 is modular since C++20.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrappingNegate(std::int32_t a) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

// One axis: position and size of the circle on it, the field's extent, the step.
std::int32_t moveAxis(std::int32_t position, std::int32_t size, std::int32_t field,
                      std::int32_t& step) {
    if (position <= 0 || wrappingAdd(position, size) >= field) step = wrappingNegate(step);
    return wrappingAdd(position, step);
}

}  // namespace

BouncePosition BounceStep(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                          std::int32_t Height, std::int32_t FieldWidth, std::int32_t FieldHeight) {
    const std::int32_t newLeft = moveAxis(Left, Width, FieldWidth, StepX);
    const std::int32_t newTop = moveAxis(Top, Height, FieldHeight, StepY);
    return {newLeft, newTop};
}
