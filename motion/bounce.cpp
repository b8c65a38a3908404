// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The bounce rule on plain 32-bit integers, wrapping without undefined behaviour.
#include "motion/bounce.h"

#include "motion/wrapping.h"

std::int32_t StepX = 0;
std::int32_t StepY = 0;

namespace {

// One axis: position and size of the circle on it, the field's extent, the step.
std::int32_t moveAxis(std::int32_t position, std::int32_t size, std::int32_t field,
                      std::int32_t& step) {
    if (position <= 0 || WrappingAdd(position, size) >= field) step = WrappingNegate(step);
    return WrappingAdd(position, step);
}

}  // namespace

BouncePosition BounceStep(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                          std::int32_t Height, std::int32_t FieldWidth, std::int32_t FieldHeight) {
    const std::int32_t newLeft = moveAxis(Left, Width, FieldWidth, StepX);
    const std::int32_t newTop = moveAxis(Top, Height, FieldHeight, StepY);
    return {newLeft, newTop};
}
