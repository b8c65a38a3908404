// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// first_frame: starts a program and measures, from outside, how long it takes
// from exec to the first frame it paints in its window, seen through XDamage.
// It needs nothing inside the program, so it times any X11 program alike.
//
//   first_frame [--timeout S] [--class NAME] [--] PROGRAM [ARGS...]
//
// T0 is taken in the child just before it execs PROGRAM. The root window's
// children are watched as they are created; the program's top-level window is
// the first one whose _NET_WM_PID is the child's pid (or whose WM_CLASS is NAME)
// to be mapped; the window manager may reparent it, which changes nothing
// here. Each such window gets a damage object before it is shown, and its
// background is set to None, so that the server paints nothing in it by
// itself: the first damage after the map is the program's own drawing. Then
// the program is ended (SIGTERM; SIGKILL if it is still there after 5 s) and
// one line is printed:
//   first_frame_ms=F mapped_ms=M created_ms=C
// ms from T0 to the first frame, to the map and to the window's creation. The
// program's standard output goes to standard error. Exit code 1 if the program
// ends, or shows no frame within the timeout (20 s), before its first frame.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Windows may go away while they are looked at: such errors are expected.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

int Usage() {
    std::fprintf(stderr,
                 "usage: first_frame [--timeout S] [--class NAME] [--] PROGRAM [ARGS...]\n");
    return 2;
}

// A top-level window of the program, watched from before it is shown.
struct Candidate {
    Window window;
    Damage damage;
    std::int64_t createdNs;
    std::int64_t mappedNs;  // 0 while unmapped
};

class Watch {
  public:
    Watch(Display* d, pid_t pid, std::string wmClass)
        : d_(d),
          pid_(pid),
          class_(std::move(wmClass)),
          netWmPid_(XInternAtom(d, "_NET_WM_PID", False)) {}

    // Looks at a window just created as a child of the root.
    void Created(Window w, std::int64_t now) {
        XSelectInput(d_, w, StructureNotifyMask | PropertyChangeMask);
        seen_.push_back({w, now});
        Check(w);
    }
    // A property of a window seen being created has changed.
    void PropertyChanged(Window w, Atom atom) {
        if (atom == netWmPid_ || atom == XA_WM_CLASS) Check(w);
    }
    void Mapped(Window w, std::int64_t now) {
        for (Candidate& c : candidates_)
            if (c.window == w && !c.mappedNs) c.mappedNs = now;
    }
    // The candidate whose damage this is, if it is mapped.
    const Candidate* Damaged(Damage damage) const {
        for (const Candidate& c : candidates_)
            if (c.damage == damage && c.mappedNs) return &c;
        return nullptr;
    }
    void Destroyed(Window w) {
        for (Candidate& c : candidates_)
            if (c.window == w) c.damage = 0;
    }
    const std::string& Late() const { return late_; }

  private:
    bool Matches(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool match = false;
        if (XGetWindowProperty(d_, w, netWmPid_, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && type == XA_CARDINAL && format == 32 && count == 1)
            // Format 32 comes as an array of long.
            match = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid_;
        if (data) XFree(data);
        if (!match && !class_.empty()) {
            XClassHint hint{};
            if (XGetClassHint(d_, w, &hint)) {
                match = (hint.res_class && class_ == hint.res_class) ||
                        (hint.res_name && class_ == hint.res_name);
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
            }
        }
        return match;
    }

    void Check(Window w) {
        for (const Candidate& c : candidates_)
            if (c.window == w) return;
        std::int64_t created = 0;
        for (const auto& s : seen_)
            if (s.first == w) created = s.second;
        if (!created || !Matches(w)) return;
        XSetWindowBackgroundPixmap(d_, w, None);
        const Damage damage = XDamageCreate(d_, w, XDamageReportRawRectangles);
        // A round trip after both: if the window is not viewable yet, neither
        // the server's painting nor any of the program's frames came before.
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d_, w, &a)) return;
        if (a.map_state == IsViewable) {
            late_ = "the window was shown before it could be watched";
            return;
        }
        candidates_.push_back({w, damage, created, a.map_state == IsUnmapped ? 0 : NowNs()});
    }

    Display* d_;
    pid_t pid_;
    std::string class_;
    Atom netWmPid_;
    std::vector<std::pair<Window, std::int64_t>> seen_;
    std::vector<Candidate> candidates_;
    std::string late_;
};

// Ends the child: SIGTERM, then SIGKILL after 5 s; reaps it.
void End(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    double timeoutS = 20;
    std::string wmClass;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg.rfind("--", 0) != 0) break;
        if (first + 1 >= argc) return Usage();
        if (arg == "--timeout") {
            char* end = nullptr;
            timeoutS = std::strtod(argv[++first], &end);
            if (*end || !(timeoutS > 0)) return Usage();
        } else if (arg == "--class") {
            wmClass = argv[++first];
        } else {
            return Usage();
        }
    }
    if (first >= argc) return Usage();

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 1;
    }
    int damageBase = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageBase, &damageError)) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
    const Window root = DefaultRootWindow(d);
    // Before the program starts, so that none of its windows is missed.
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    // The child sends T0 through a pipe that its exec closes; if the exec
    // fails, its errno follows instead.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::perror("first_frame: pipe");
        return 1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("first_frame: fork");
        return 1;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const std::int64_t t0 = NowNs();
        if (write(pipeFds[1], &t0, sizeof t0) != sizeof t0) _exit(127);
        execvp(argv[first], argv + first);
        const int error = errno;
        if (write(pipeFds[1], &error, sizeof error) != sizeof error) _exit(127);
        _exit(127);
    }
    close(pipeFds[1]);
    std::int64_t t0 = 0;
    int execError = 0;
    const bool gotT0 = read(pipeFds[0], &t0, sizeof t0) == sizeof t0;
    const bool execFailed = read(pipeFds[0], &execError, sizeof execError) == sizeof execError;
    close(pipeFds[0]);
    if (!gotT0 || execFailed) {
        std::fprintf(stderr, "first_frame: cannot run %s: %s\n", argv[first],
                     execFailed ? std::strerror(execError) : "no start");
        waitpid(pid, nullptr, 0);
        return 1;
    }

    Watch watch(d, pid, wmClass);
    const std::int64_t deadline = t0 + static_cast<std::int64_t>(timeoutS * 1e9);
    const Candidate* shown = nullptr;
    std::int64_t frameNs = 0;
    std::string failure;
    pollfd pfd{ConnectionNumber(d), POLLIN, 0};
    while (!shown && failure.empty()) {
        while (!shown && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            const std::int64_t now = NowNs();
            if (e.type == damageBase + XDamageNotify) {
                shown = watch.Damaged(reinterpret_cast<XDamageNotifyEvent*>(&e)->damage);
                if (shown) frameNs = now;
            } else if (e.type == CreateNotify) {
                if (e.xcreatewindow.parent == root && !e.xcreatewindow.override_redirect)
                    watch.Created(e.xcreatewindow.window, now);
            } else if (e.type == PropertyNotify) {
                watch.PropertyChanged(e.xproperty.window, e.xproperty.atom);
            } else if (e.type == MapNotify) {
                watch.Mapped(e.xmap.window, now);
            } else if (e.type == DestroyNotify) {
                watch.Destroyed(e.xdestroywindow.window);
            }
        }
        if (shown) break;
        if (!watch.Late().empty()) failure = watch.Late();
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "first_frame: %s ended before its first frame\n", argv[first]);
            XCloseDisplay(d);
            return 1;
        }
        if (NowNs() >= deadline) failure = "no frame within the timeout";
        if (failure.empty()) poll(&pfd, 1, 20);
    }
    End(pid);
    XCloseDisplay(d);
    if (!shown) {
        std::fprintf(stderr, "first_frame: %s: %s\n", argv[first], failure.c_str());
        return 1;
    }
    const auto ms = [t0](std::int64_t ns) { return static_cast<double>(ns - t0) / 1e6; };
    std::printf("first_frame_ms=%.2f mapped_ms=%.2f created_ms=%.2f\n", ms(frameNs),
                ms(shown->mappedNs), ms(shown->createdNs));
    return 0;
}
