// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The error boundary: what a handler throws becomes the standard message box
// (the text, an error icon, one button) and the program goes on; boxes never
// stack, and messages that come while one is open follow it.
#include "platform/application.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"
#include "platform/timer.h"
#include "probes.h"
#include "test_support.h"

using platform::Application;
using platform::TObject;
using test_support::MessageBoxCloser;

namespace {

TEST(ErrorBoundary, HandlerErrorsAreShownAndDoNotEscape) {
    MessageBoxCloser closer;
    const platform::TNotifyEvent throwsLayerError = [](TObject*) {
        throw platform::EOutOfResources("Not enough timers available");
    };
    const platform::TNotifyEvent throwsStd = [](TObject*) { throw std::runtime_error("boom"); };
    const platform::TNotifyEvent throwsOther = [](TObject*) { throw 42; };

    platform::Invoke(throwsLayerError, nullptr);
    platform::Invoke(throwsStd, nullptr);
    platform::Invoke(throwsOther, nullptr);
    platform::Invoke(nullptr, nullptr);  // an unbound event is no error

    ASSERT_EQ(closer.seen.size(), 3u);
    EXPECT_EQ(closer.seen[0].Text, "Not enough timers available");
    EXPECT_EQ(closer.seen[1].Text, "boom");
    EXPECT_EQ(closer.seen[2].Text, "Unknown error");
    for (const auto& box : closer.seen) {
        EXPECT_EQ(box.Icon, QMessageBox::Critical);
        EXPECT_EQ(box.Buttons, 1);
    }
    EXPECT_EQ(platform::TestProbe::OpenMessageBoxes(*Application), 0);
}

TEST(ErrorBoundary, ErrorsWhileABoxIsOpenWaitTheirTurn) {
    MessageBoxCloser closer;
    int opened = 0;
    closer.onOpen = [&](QMessageBox&) {
        EXPECT_EQ(platform::TestProbe::OpenMessageBoxes(*Application), 1);
        // The first box: two more errors come while it is open.
        if (++opened == 1) {
            Application->ShowException("second");
            Application->ShowException("third");
            EXPECT_EQ(platform::TestProbe::PendingMessages(*Application), 2u);
        }
    };
    Application->ShowException("first");
    ASSERT_EQ(closer.seen.size(), 3u);
    EXPECT_EQ(closer.seen[0].Text, "first");
    EXPECT_EQ(closer.seen[1].Text, "second");
    EXPECT_EQ(closer.seen[2].Text, "third");
    EXPECT_EQ(platform::TestProbe::PendingMessages(*Application), 0u);
}

// While a box is open, 64 messages wait and the rest are only counted: the
// first box, then one for each waiting message, the last naming the count.
TEST(ErrorBoundary, AFloodWhileABoxIsOpenIsBoundedAndCounted) {
    MessageBoxCloser closer;
    int opened = 0;
    closer.onOpen = [&](QMessageBox&) {
        if (++opened == 1)
            for (int i = 0; i < 1000; ++i) Application->ShowException("again " + std::to_string(i));
    };
    Application->ShowException("first");
    EXPECT_EQ(platform::TestProbe::PendingMessages(*Application), 0u);
    ASSERT_EQ(closer.seen.size(), 1u + 64u) << "every waiting message gets its own box";
    EXPECT_EQ(closer.seen.front().Text, "first");
    EXPECT_EQ(closer.seen[1].Text, "again 0");
    EXPECT_EQ(closer.seen[63].Text, "again 62");
    EXPECT_EQ(closer.seen.back().Text, "again 63\n\n(936 more errors were not shown.)");
}

// A tick whose handler fails: the box opens, the tick handler is not re-entered
// while it is open, and the ticks go on after it closes.
TEST(ErrorBoundary, TimerKeepsTickingAfterAFailedTick) {
    MessageBoxCloser closer;
    // The box stays open for several intervals, with the event loop running.
    closer.onOpen = [](QMessageBox&) { test_support::spin(30); };
    platform::TComponent owner(nullptr);
    auto* timer = owner.CreateComponent<platform::TTimer>();
    int calls = 0, depth = 0, deepest = 0, whileBoxOpen = 0;
    timer->SetInterval(2);
    timer->SetOnTimer([&](TObject*) {
        ++calls;
        ++depth;
        deepest = std::max(deepest, depth);
        // Unwinding leaves the handler before the box opens, so depth alone
        // cannot see a tick delivered while the box is open.
        if (platform::TestProbe::OpenMessageBoxes(*Application) > 0) ++whileBoxOpen;
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth};
        if (calls == 1) throw platform::EPlatformError("tick failed");
    });
    ASSERT_TRUE(test_support::waitFor([&] { return calls >= 5; }, 3000));
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].Text, "tick failed");
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(whileBoxOpen, 0);
}

}  // namespace
