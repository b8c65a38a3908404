// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The benchmark probe's announcement of its window: whole in a regular file,
// and written straight into a path that is no regular file (/dev/null, a
// pipe), which a rename would have replaced with a file; and the CPU time of
// the helper threads, which leaves the main thread's out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/recorder.h"

namespace {

class WindowAnnouncement : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tivolan-announce-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        unsetenv("TIVOLAN_BENCH_WINDOW_OUT");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir_;
};

TEST_F(WindowAnnouncement, ARegularFileGetsTheIdWhole) {
    const std::string out = dir_ + "/window";
    setenv("TIVOLAN_BENCH_WINDOW_OUT", out.c_str(), 1);
    bench::announceWindow(0x2a);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0x2a\n");
    EXPECT_NE(access((out + ".part").c_str(), F_OK), 0) << "the part file was left";
}

TEST_F(WindowAnnouncement, APipeStaysAPipe) {
    const std::string out = dir_ + "/pipe";
    ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
    // Opened for reading and writing, so that opening it to write does not block.
    const int fd = open(out.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    setenv("TIVOLAN_BENCH_WINDOW_OUT", out.c_str(), 1);
    bench::announceWindow(0x2a);
    char buffer[32] = {};
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "0x2a\n");
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
}

// Spins until the calling thread has run for Ns of CPU time.
void spinFor(std::int64_t Ns) {
    const auto cpu = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    };
    const std::int64_t start = cpu();
    while (cpu() - start < Ns) {
    }
}

TEST(OtherThreadsCpu, CountsAHelperThreadAndNotTheMainOne) {
    constexpr std::int64_t kSpin = 30'000'000;  // 30 ms of CPU
    const std::int64_t before = bench::otherThreadsCpuNs();
    spinFor(kSpin);
    const std::int64_t mainOnly = bench::otherThreadsCpuNs();
    EXPECT_LT(mainOnly - before, kSpin / 2) << "the main thread's time was counted";
    // A thread is counted while it is listed: the helper waits, once it has
    // spun, until it has been read.
    std::atomic<bool> spun = false, read = false;
    std::thread helper([&] {
        spinFor(kSpin);
        spun = true;
        spun.notify_one();
        read.wait(false);
    });
    spun.wait(false);
    const std::int64_t withHelper = bench::otherThreadsCpuNs();
    read = true;
    read.notify_one();
    helper.join();
    EXPECT_GE(withHelper - mainOnly, kSpin * 9 / 10) << "the helper's time was not counted";
}

}  // namespace
