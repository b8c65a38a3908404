// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Ten million ticks through the real form at full speed, with random steps that
// include the extremes, typed into the edits now and then: the circle's place
// and the steps always equal a reference rule computed in 64-bit arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "motion/bounce.h"
#include "platform/host/refresh/frame_clock.h"
#include "platform/invoke.h"
#include "test_support.h"
#include "window/form1.h"
#include "wrapping_reference.h"

namespace {

// The rule once more, written from its statement rather than from the code.
struct Reference {
    std::int64_t left, top, stepX, stepY;
    void tick(std::int64_t size, std::int64_t fieldWidth, std::int64_t fieldHeight) {
        if (left <= 0 || Wrap32(left + size) >= fieldWidth) stepX = Wrap32(-stepX);
        left = Wrap32(left + stepX);
        if (top <= 0 || Wrap32(top + size) >= fieldHeight) stepY = Wrap32(-stepY);
        top = Wrap32(top + stepY);
    }
};

std::u16string text(std::int64_t v) {
    const std::string s = std::to_string(v);
    return {s.begin(), s.end()};
}

TEST(Soak, TenMillionTicksFollowTheReferenceRule) {
    platform::TComponent owner(nullptr);
    StepX = StepY = 0;
    TForm1* form = owner.CreateComponent<TForm1>();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    form->Timer1->SetEnabled(false);  // the ticks are driven here, as fast as they go

    std::mt19937_64 random(20261222);
    const std::int32_t extremes[] = {INT_MIN, INT_MIN + 1, -1000, -5,   -1,     0,
                                     1,       3,           7,     1000, INT_MAX};
    Reference ref{256, 288, 0, 0};
    constexpr long kTicks = 10'000'000;
    for (long i = 0; i < kTicks; ++i) {
        if (i % 1000 == 0) {
            // New steps as the user would type them; sometimes an extreme.
            std::uniform_int_distribution<int> pick(0, 3);
            const auto step = [&]() -> std::int32_t {
                if (pick(random) == 0)
                    return extremes[random() % (sizeof extremes / sizeof extremes[0])];
                return static_cast<std::int32_t>(static_cast<std::int64_t>(random() % 41) - 20);
            };
            // The same text again is no change: the step keeps any reversal.
            const std::int32_t x = step(), y = step();
            if (form->LabeledEdit1->Text() != text(x)) {
                form->LabeledEdit1->SetText(text(x));
                ref.stepX = x;
            }
            if (form->LabeledEdit2->Text() != text(y)) {
                form->LabeledEdit2->SetText(text(y));
                ref.stepY = y;
            }
            ASSERT_EQ(StepX, ref.stepX);
            ASSERT_EQ(StepY, ref.stepY);
        }
        form->Timer1Timer(form->Timer1);
        ref.tick(65, 705, 385);
        if (form->Shape1->Left() != ref.left || form->Shape1->Top() != ref.top ||
            StepX != ref.stepX || StepY != ref.stepY) {
            FAIL() << "tick " << i << ": form " << form->Shape1->Left() << ","
                   << form->Shape1->Top() << " steps " << StepX << "," << StepY << "; reference "
                   << ref.left << "," << ref.top << " steps " << ref.stepX << "," << ref.stepY;
        }
        // Let the frames be painted now and then, wherever the circle is.
        if (i % 100'000 == 0) QCoreApplication::processEvents();
    }
    // And the last place is painted too.
    const platform::host::FrameClock* clock = platform::ProgramFrameClock();
    ASSERT_NE(clock, nullptr);
    const auto frames = form->Panel1->FrameCount();
    EXPECT_TRUE(test_support::waitFor(
        [&] { return form->Panel1->FrameCount() > frames && !clock->SlotHasFrame(); }, 1000));
}

}  // namespace
