// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Ending on SIGTERM and SIGINT: the loop is asked first; a loop that does not
// answer, or a second signal, still ends the process with exit code 0; and the
// handlers leave nothing behind when they go.
#include "platform/host/process/termination.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using platform::host::Termination;

namespace {

// How many entries a /proc/self directory has (descriptors, threads).
int entries(const char* dir) {
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

void hangForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// The ways a signal can reach a process whose loop does not answer, and what
// the process must say before it ends with exit code 0.
struct Stuck {
    const char* name;
    std::function<void()> signal;  // runs in the loop, which then hangs
    bool askFirst;                 // the loop answers the request, then hangs in tear-down
    const char* says;
};
// Named in test output by its name, not by its bytes.
void PrintTo(const Stuck& C, std::ostream* Out) { *Out << C.name; }

class StuckLoop : public testing::TestWithParam<Stuck> {};

TEST_P(StuckLoop, EndsWithExitCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Stuck& c = GetParam();
    EXPECT_EXIT(
        {
            std::atomic<bool> asked{false};
            Termination termination([&] {
                asked = true;
                QCoreApplication::quit();
            });
            if (!termination.Installed()) std::_Exit(3);
            QTimer::singleShot(0, [&] {
                c.signal();
                if (!c.askFirst) hangForever();
            });
            QCoreApplication::exec();
            // The loop answered; now the tear-down hangs.
            if (!asked) std::_Exit(4);
            hangForever();
        },
        testing::ExitedWithCode(0), c.says);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StuckLoop,
    testing::Values(Stuck{"Term", [] { raise(SIGTERM); }, false, "did not close within 2000 ms"},
                    Stuck{"Int", [] { raise(SIGINT); }, false, "did not close within 2000 ms"},
                    Stuck{"TermOnAnotherThread", [] { std::thread([] { raise(SIGTERM); }).join(); },
                          false, "did not close within 2000 ms"},
                    Stuck{"TermThenInt",
                          [] {
                              raise(SIGTERM);
                              raise(SIGINT);
                          },
                          false, "a second signal; ending now"},
                    Stuck{"SecondOnAnotherThread",
                          [] {
                              raise(SIGINT);
                              std::thread([] { raise(SIGTERM); }).join();
                          },
                          false, "a second signal; ending now"},
                    Stuck{"TeardownHangs", [] { raise(SIGTERM); }, true,
                          "did not close within 2000 ms"}),
    [](const testing::TestParamInfo<Stuck>& param) { return std::string(param.param.name); });

TEST(Termination, AnAnsweringLoopEndsThroughTheRequest) {
    int asked = 0;
    int code = -1;
    {
        Termination termination([&] {
            ++asked;
            QCoreApplication::exit(0);
        });
        ASSERT_TRUE(termination.Installed());
        QTimer::singleShot(0, [] { raise(SIGTERM); });
        // Ends the loop if the request never comes, so the test fails instead of hanging.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(7); });
        code = QCoreApplication::exec();
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(asked, 1);
}

void marker(int) {}

TEST(Termination, LeavesNothingBehind) {
    struct sigaction mine {};
    mine.sa_handler = marker;
    sigemptyset(&mine.sa_mask);
    struct sigaction before[2];
    const int kinds[] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i) {
        sigaction(kinds[i], nullptr, &before[i]);
        sigaction(kinds[i], &mine, nullptr);
    }
    const int descriptors = entries("/proc/self/fd");
    const int threads = entries("/proc/self/task");
    {
        Termination termination([] {});
        ASSERT_TRUE(termination.Installed());
        EXPECT_GT(entries("/proc/self/task"), threads);  // the watchdog
        for (int s : kinds) {
            struct sigaction now {};
            sigaction(s, nullptr, &now);
            EXPECT_NE(now.sa_handler, &marker);
        }
        // Only one at a time: a second one installs nothing.
        const Termination second([] {});
        EXPECT_FALSE(second.Installed());
    }
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        sigaction(kinds[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, &marker) << "signal " << kinds[i];
        sigaction(kinds[i], &before[i], nullptr);
    }
    EXPECT_EQ(entries("/proc/self/fd"), descriptors);
    EXPECT_EQ(entries("/proc/self/task"), threads);
    // And it can be installed again afterwards.
    const Termination again([] {});
    EXPECT_TRUE(again.Installed());
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
