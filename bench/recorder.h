// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Measurement without any toolkit: tick times, paints, CPU of the process and
// of the X server, start-up, memory; shared by the Qt probe, the FLTK peer and
// the plain Xlib floor program. Built only into the benchmark binaries.
#pragma once

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline std::int64_t envInt(const char* name, std::int64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoll(v, nullptr, 10) : fallback;
}

inline std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::int64_t realtimeNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// CPU time of this process, all threads, in nanoseconds.
inline std::int64_t selfCpuNs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (std::int64_t{u.ru_utime.tv_sec} + u.ru_stime.tv_sec) * 1'000'000'000 +
           (std::int64_t{u.ru_utime.tv_usec} + u.ru_stime.tv_usec) * 1000;
}

// CPU time of another process, all threads, in nanoseconds (0 if unknown).
inline std::int64_t processCpuNs(long pid) {
    if (pid <= 0) return 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    std::int64_t sum = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        std::int64_t ns = 0;
        if (in >> ns) sum += ns;
    }
    closedir(d);
    return sum;
}

// CPU time of this process's threads but the main one, in nanoseconds: what
// a toolkit's helper threads (Qt's Wayland event threads) cost.
inline std::int64_t otherThreadsCpuNs() {
    const std::string self = std::to_string(::getpid());
    DIR* d = opendir("/proc/self/task");
    if (!d) return 0;
    std::int64_t sum = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || self == e->d_name) continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/schedstat");
        std::int64_t ns = 0;
        if (in >> ns) sum += ns;
    }
    closedir(d);
    return sum;
}

// VmHWM (the peak) or VmRSS (now) of this process, in MB.
inline double rssMb(const char* which = "VmHWM:") {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == which) {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

// The memory of this process that no other process shares (USS): Private_Clean
// plus Private_Dirty of /proc/self/smaps_rollup, in MB; with `only`, that one
// of the two. 0 if unknown. Clean pages of a library count as private only
// while no other process maps them; the dirty ones are this process's own.
inline double privateMb(const char* only = nullptr) {
    std::ifstream in("/proc/self/smaps_rollup");
    std::string key;
    double sum = 0;
    while (in >> key) {
        if (only ? key == only : key == "Private_Clean:" || key == "Private_Dirty:") {
            double kb = 0;
            in >> kb;
            sum += kb;
        }
        in.ignore(1 << 20, '\n');
    }
    return sum / 1024.0;
}

// The tick interval to set, from TIVOLAN_BENCH_INTERVAL_MS (5 when unset).
inline std::int64_t intervalMs() { return envInt("TIVOLAN_BENCH_INTERVAL_MS", 5); }

// Writes the id of the window that shows the frames to TIVOLAN_BENCH_WINDOW_OUT,
// if set, for a frame client to watch; whole or not at all (by a rename). A
// path that is there and no regular file (/dev/null, a pipe) is written
// straight: a rename would put a file in its place.
inline void announceWindow(unsigned long id) {
    const char* out = std::getenv("TIVOLAN_BENCH_WINDOW_OUT");
    if (!out || !*out) return;
    struct stat info {};
    const bool special = ::stat(out, &info) == 0 && !S_ISREG(info.st_mode);
    const std::string part = special ? std::string(out) : std::string(out) + ".part";
    if (FILE* f = std::fopen(part.c_str(), "w")) {
        std::fprintf(f, "0x%lx\n", id);
        if (std::fclose(f) == 0 && !special) std::rename(part.c_str(), out);
    }
}

// Steps to set, from TIVOLAN_BENCH_STEPS ("5,3").
inline std::pair<int, int> steps() {
    const char* v = std::getenv("TIVOLAN_BENCH_STEPS");
    int x = 0, y = 0;
    if (v) std::sscanf(v, "%d,%d", &x, &y);
    return {x, y};
}

// Records from the first paint on; measures for TIVOLAN_BENCH_MEASURE_MS after a
// warm-up of TIVOLAN_BENCH_WARMUP_MS, then writes one line of key=value pairs
// to TIVOLAN_BENCH_OUT (or standard output).
class Recorder {
  public:
    // The tick intervals go into a histogram of fixed size, so that measuring
    // does not grow the memory it measures, however long it runs.
    Recorder() : histogram_(kBins + 1, 0) {}

    std::int64_t warmupMs() const { return envInt("TIVOLAN_BENCH_WARMUP_MS", 2000); }
    std::int64_t measureMs() const { return envInt("TIVOLAN_BENCH_MEASURE_MS", 10000); }
    bool measuring() const { return measuring_; }

    void tick() {
        if (!measuring_) return;
        const std::int64_t now = monotonicNs();
        if (lastTick_) {
            const std::int64_t gap = now - lastTick_;
            ++histogram_[static_cast<std::size_t>(std::min<std::int64_t>(gap / kBinNs, kBins))];
            maxGap_ = std::max(maxGap_, gap);
            ++gaps_;
        } else {
            firstTick_ = now;
        }
        lastTick_ = now;
        ++ticks_;
    }
    // Returns true for the first paint, when the warm-up begins.
    bool paint() {
        if (measuring_) ++paints_;
        if (firstPaint_) return false;
        firstPaint_ = realtimeNs();
        return true;
    }

    void begin() {
        measuring_ = true;
        startNs_ = monotonicNs();
        startCpu_ = selfCpuNs();
        startThreads_ = otherThreadsCpuNs();
        startX_ = processCpuNs(static_cast<long>(envInt("TIVOLAN_BENCH_XPID", 0)));
        startRss_ = rssMb("VmRSS:");
    }

    void finish() {
        measuring_ = false;
        const auto ms = [](std::int64_t ns) { return static_cast<double>(ns) / 1e6; };
        const double seconds = ms(monotonicNs() - startNs_) / 1e3;
        const double cpu = ms(selfCpuNs() - startCpu_) / 1e3 / seconds * 100;
        const double threads = ms(otherThreadsCpuNs() - startThreads_) / 1e3 / seconds * 100;
        const long xpid = static_cast<long>(envInt("TIVOLAN_BENCH_XPID", 0));
        const double xcpu = ms(processCpuNs(xpid) - startX_) / 1e3 / seconds * 100;
        // The q-quantile of the intervals, to the middle of its 10 µs bin.
        auto at = [&](double q) {
            const auto rank = static_cast<std::int64_t>(q * static_cast<double>(gaps_));
            std::int64_t seen = 0;
            for (std::size_t i = 0; i < histogram_.size(); ++i) {
                seen += histogram_[i];
                if (seen > rank) return (static_cast<double>(i) + 0.5) * ms(kBinNs);
            }
            return ms(maxGap_);
        };
        // Drift, in ms: how far the last tick is from start + n x interval.
        const double interval = static_cast<double>(intervalMs());
        const double span = ticks_ > 1 ? ms(lastTick_ - firstTick_) : 0;
        const double drift = span - (ticks_ > 1 ? static_cast<double>(ticks_ - 1) * interval : 0);
        const std::int64_t t0 = envInt("TIVOLAN_BENCH_T0", 0);
        const double startup = t0 ? ms(firstPaint_ - t0) : 0;
        // Memory while moving, at the end of the measurement, after the CPU.
        const double rss = rssMb("VmRSS:");
        const double uss = privateMb(), dirty = privateMb("Private_Dirty:");

        char line[640];
        std::snprintf(line, sizeof line,
                      "ticks_per_s=%.2f p50_ms=%.3f p99_ms=%.3f max_ms=%.3f drift_ms=%.2f "
                      "cpu_pct=%.3f x_cpu_pct=%.3f paints_per_s=%.2f startup_ms=%.2f "
                      "peak_rss_mb=%.2f rss_growth_mb=%.2f rss_mb=%.2f uss_mb=%.2f "
                      "private_dirty_mb=%.2f threads_cpu_pct=%.3f\n",
                      static_cast<double>(ticks_) / seconds, at(0.5), at(0.99), ms(maxGap_), drift,
                      cpu, xcpu, static_cast<double>(paints_) / seconds, startup, rssMb(),
                      rss - startRss_, rss, uss, dirty, threads);
        if (const char* out = std::getenv("TIVOLAN_BENCH_OUT")) {
            if (FILE* f = std::fopen(out, "w")) {
                std::fputs(line, f);
                std::fclose(f);
            }
        } else {
            std::fputs(line, stdout);
        }
    }

  private:
    static constexpr std::int64_t kBinNs = 10'000;  // 10 µs
    static constexpr std::int64_t kBins = 10'000;   // up to 100 ms; longer ones share the last
    std::vector<std::uint32_t> histogram_;
    std::int64_t ticks_ = 0, gaps_ = 0, firstTick_ = 0, lastTick_ = 0, maxGap_ = 0;
    bool measuring_ = false;
    std::int64_t firstPaint_ = 0, startNs_ = 0, startCpu_ = 0, startX_ = 0, startThreads_ = 0;
    double startRss_ = 0;
    long paints_ = 0;
};

}  // namespace bench
