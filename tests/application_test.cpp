// The error boundary: what a handler throws becomes the standard message box
// (the text, an error icon, one button) and the program goes on; boxes never
// stack, and messages that come while one is open follow it.
#include "platform/application.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "platform/timer.h"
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
    EXPECT_EQ(Application->OpenMessageBoxes(), 0);
}

TEST(ErrorBoundary, ErrorsWhileABoxIsOpenWaitTheirTurn) {
    MessageBoxCloser closer;
    int opened = 0;
    closer.onOpen = [&](QMessageBox&) {
        EXPECT_EQ(Application->OpenMessageBoxes(), 1);
        // The first box: two more errors come while it is open.
        if (++opened == 1) {
            Application->ShowException("second");
            Application->ShowException("third");
            EXPECT_EQ(Application->PendingMessages(), 2u);
        }
    };
    Application->ShowException("first");
    ASSERT_EQ(closer.seen.size(), 3u);
    EXPECT_EQ(closer.seen[0].Text, "first");
    EXPECT_EQ(closer.seen[1].Text, "second");
    EXPECT_EQ(closer.seen[2].Text, "third");
    EXPECT_EQ(Application->PendingMessages(), 0u);
}

TEST(ErrorBoundary, AFloodWhileABoxIsOpenIsBoundedAndCounted) {
    MessageBoxCloser closer;
    int opened = 0;
    closer.onOpen = [&](QMessageBox&) {
        if (++opened == 1)
            for (int i = 0; i < 1000; ++i) Application->ShowException("again");
    };
    Application->ShowException("first");
    EXPECT_EQ(Application->PendingMessages(), 0u);
    ASSERT_GE(closer.seen.size(), 2u);
    EXPECT_LT(closer.seen.size(), 200u) << "every message got its own box";
    const std::string& last = closer.seen.back().Text;
    EXPECT_NE(last.find("more errors were not shown"), std::string::npos) << last;
}

// A tick whose handler fails: the box opens, the tick handler is not re-entered
// while it is open, and the ticks go on after it closes.
TEST(ErrorBoundary, TimerKeepsTickingAfterAFailedTick) {
    MessageBoxCloser closer;
    platform::TComponent owner(nullptr);
    auto* timer = owner.CreateComponent<platform::TTimer>();
    int calls = 0, depth = 0, deepest = 0;
    timer->SetInterval(2);
    timer->SetOnTimer([&](TObject*) {
        ++calls;
        ++depth;
        deepest = std::max(deepest, depth);
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth};
        if (calls == 1) throw platform::Exception("tick failed");
    });
    ASSERT_TRUE(test_support::waitFor([&] { return calls >= 5; }, 3000));
    ASSERT_GE(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].Text, "tick failed");
    EXPECT_EQ(deepest, 1);
}

}  // namespace
