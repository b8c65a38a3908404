// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The bounce rule: two module-level steps and the per-tick move that reverses a
// step when the circle touches or crosses an edge of the field. No window system here.
#pragma once

#include <cstdint>

// Pixels added to the circle's Left and Top at every tick; 0 at program start.
extern std::int32_t StepX;
extern std::int32_t StepY;

struct BouncePosition {
    std::int32_t Left;
    std::int32_t Top;
};

// One tick: tests each axis against the position before the move, negates that
// step on an edge (equality included), then adds the step. Horizontal first.
// All arithmetic is 32-bit two's complement and wraps.
BouncePosition BounceStep(std::int32_t Left, std::int32_t Top, std::int32_t Width,
                          std::int32_t Height, std::int32_t FieldWidth, std::int32_t FieldHeight);
