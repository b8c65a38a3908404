// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Start-up, the message loop and the error boundary of every handler.
#include "platform/application.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/form.h"
#include "platform/host/display/display.h"
#include "platform/host/display/window_buffers.h"
#include "platform/host/process/descriptor_reserve.h"
#include "platform/host/process/font_warm_up.h"
#include "platform/host/process/identity.h"
#include "platform/host/process/session_bus.h"
#include "platform/host/process/startup_check.h"
#include "platform/host/process/termination.h"
#include "platform/host/refresh/screen_frame_host.h"
#include "platform/host/wayland/wayland_connection.h"
#include "platform/host/x11/server_sprite.h"
#include "platform/invoke.h"
#include "platform/line_edit_accessible.h"

namespace platform {

TApplication* Application = nullptr;

namespace {

// Waiting messages beyond this are only counted, so a handler that fails on
// every tick cannot pile up memory while a box is open.
constexpr std::size_t kMaxPendingMessages = 64;

QtMessageHandler previousHandler = nullptr;
// The messages held back while Qt starts; those of the window system's
// plugins are the ones a failure names as its reason.
struct HeldMessage {
    QtMsgType type;
    const char* category;  // a logging category's name: a string that stays
    QString text;
    bool windowSystem = false;
};
// Qt's threads (the xcb event reader) may log while it starts, too.
std::mutex heldMutex;
std::vector<HeldMessage> heldStartupMessages;

// The program's name before its messages, as set by the program before the
// application object exists; taken once, so that reporting needs no memory.
std::string programName;

void printLine(const char* Text) {
    if (programName.empty())
        std::fprintf(stderr, "%s\n", Text);
    else
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), Text);
    std::fflush(stderr);
}

// One line, whichever thread fails first: Qt's Wayland thread may find the
// compositor gone while the main thread says so too. A later caller waits for
// the first one's exit, which would otherwise cut its line short.
std::atomic_flag failing;  // clear: C++20

[[noreturn]] void failStartup(const QString& Reason) {
    if (failing.test_and_set()) {
        for (;;) pause();
    }
    printLine(qPrintable(Reason));
    std::_Exit(EXIT_FAILURE);
}

// The window system's plugins complain under their own categories, or as an
// uncategorised message: the Wayland plugin's "Failed to create wl_display" is
// a critical message in Qt 6.4 and a warning in Qt 6.8. (Qt's own words, as
// Qt 6.4 and 6.8 say them; another wording is passed on as it comes.)
bool fromWindowSystem(const QMessageLogContext& context, const QString& text) {
    const char* category = context.category;
    if (category && std::strncmp(category, "qt.qpa", 6) == 0) return true;
    // A platform plugin that could not be loaded (out of address space, say):
    // Qt 6.8 then names a missing library for the xcb plugin, which is not why.
    if (category && std::strcmp(category, "qt.core.plugin.loader") == 0 &&
        text.contains(QLatin1String("/platforms/")))
        return true;
    return text.startsWith(QLatin1String("Failed to create wl_display"));
}

bool uncategorised(const QMessageLogContext& context) {
    return !context.category || std::strcmp(context.category, "default") == 0;
}

// Qt's Wayland plugin says this (in Qt 6.4 and 6.8 alike), on its own thread,
// just before it ends the process (with code 1 on Qt 6.4, 255 on Qt 6.8): the
// compositor went away.
bool waylandConnectionLost(const QString& text) {
    return text.startsWith(QLatin1String("The Wayland connection"));
}

// A thread Qt needs could not be made (the address space is used up, under
// ulimit -v): Qt's D-Bus connection would then wait for its thread for ever.
// Qt 6.4 and 6.8 say so in these words.
bool threadNotMade(const QString& text) {
    return text.startsWith(QLatin1String("QThread::start: Thread creation error"));
}

// Qt names the error in brackets after the text: "... error (Resource
// temporarily unavailable)".
[[noreturn]] void failNoThread(const QString& text) {
    const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
    const QString why =
        open >= 0 && close > open ? text.mid(open + 1, close - open - 1) + "; " : QString();
    failStartup("cannot go on: a thread cannot be started (" + why + "see ulimit -v)");
}

// While Qt starts, a failure to reach the window system ends in qFatal and an
// abort with a long text; say it in one line and exit instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (waylandConnectionLost(text)) failStartup("cannot open a window: " + text);
    if (threadNotMade(text)) failNoThread(text);
    if (type == QtFatalMsg) {
        QString reason = text.section('\n', 0, 0);
        bool heldReason = false;
        const std::lock_guard lock(heldMutex);
        for (const HeldMessage& held : heldStartupMessages) {
            if (held.windowSystem) {
                reason = held.text;
                heldReason = true;
                break;
            }
        }
        // Qt 6.8 gives no reason of its own where the compositor went away
        // while its Wayland plugin started (its words are under a category).
        if (const std::string lost = host::WaylandLostAtStart(); !lost.empty() && !heldReason)
            reason = QString::fromStdString(lost);
        failStartup("cannot open a window: " + reason);
    }
    // The window system's complaints and the uncategorised ones (where
    // linuxfb says it found no frame buffer) are held back: one line is said
    // if start-up fails, and all are passed on if it does not.
    const bool windowSystem = fromWindowSystem(context, text);
    if (type != QtDebugMsg && (windowSystem || uncategorised(context))) {
        const std::lock_guard lock(heldMutex);
        heldStartupMessages.push_back({type, context.category, text, windowSystem});
        return;
    }
    if (previousHandler) previousHandler(type, context, text);
}

// Once Qt runs: everything goes on as before, but a thread that could not be
// made, which would leave Qt waiting for ever, and the compositor's loss.
void runningMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (threadNotMade(text)) failNoThread(text);
    // Qt finds a compositor gone on its own thread, also just after it
    // started: the same one line and exit code 1 whenever it comes.
    if (waylandConnectionLost(text)) failStartup("cannot go on: " + text);
    if (previousHandler) previousHandler(type, context, text);
}

// The heap holds no more than the program uses. A long text given up must
// give its memory back: glibc raises the size from which a block gets pages of
// its own each time such a block is freed, up to 32 MB, so the next long text
// would stay in the heap once freed; fixing the size at its start value keeps
// every large block apart and returned on free.
void keepTheHeapSmall() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // One arena for all threads: Qt's event reader and the start-up threads
    // allocate little, and each arena of their own would keep pages.
    mallopt(M_ARENA_MAX, 1);
#endif
}

// Before Qt: what ends start-up with one line, and the settings Qt reads as
// it starts.
void prepareForQt(int& argc, char** argv) {
    keepTheHeapSmall();
    programName = QCoreApplication::applicationName().toStdString();
    if (programName.empty() && argc > 0 && argv[0])
        programName = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
    if (const std::string problem = host::StartupProblem(argc, argv); !problem.empty())
        failStartup(QString::fromStdString(problem));
    std::string notice;
    if (const std::string problem = host::ReachDisplay(argc, argv, notice); !problem.empty())
        failStartup(QString::fromStdString(problem));
    if (!notice.empty()) printLine(notice.c_str());
    for (const std::string& setAside : host::SetAsideBadScaleSettings())
        printLine(setAside.c_str());
    if (host::AvoidSilentSessionBus())
        printLine("the session bus does not answer; going on without it");
    host::ChooseWindowBuffers();
}

// Qt's application on the display, with the window system's complaints held
// back until it is known whether it started.
std::unique_ptr<QApplication> openDisplay(int& argc, char** argv) {
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    auto qt = std::make_unique<QApplication>(argc, argv);
    // A platform that started without a screen (linuxfb with no frame buffer)
    // would end in qFatal at the first window.
    if (!QGuiApplication::primaryScreen())
        failStartup("cannot open a window: the " + QGuiApplication::platformName() +
                    " platform has no screen");
        // Qt 6.4 starts without the compositor's wl_compositor where the
        // connection broke before its globals came, and crashes at the first
        // window; 6.8 ends on the break itself. Said as the break is said.
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (!host::QtHasWaylandCompositor()) {
        const std::string lost = host::WaylandLostAtStart();
        failStartup(QString::fromStdString(
            "cannot open a window: " +
            (lost.empty() ? std::string("the Wayland compositor offers no wl_compositor") : lost)));
    }
#endif
    // Qt's X11 backing store has no image format for a screen of fewer than
    // 16 bits (8-bit colour maps): nothing is painted, and a focused edit's
    // cursor crashes Qt's text layout. Said before anything is painted.
    if (const int depth = QGuiApplication::primaryScreen()->depth(); host::OnX11() && depth < 16)
        failStartup("cannot open a window: the X screen is " + QString::number(depth) +
                    " bits deep; Qt paints on screens of 16 bits and more");
    qInstallMessageHandler(runningMessageHandler);
    return qt;
}

// Qt started: the messages held back go on as they came, so that the handlers
// before this one (the notices window_buffers drops) see their own category
// and type.
void passOnHeldMessages() {
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(heldMutex);
        held = std::exchange(heldStartupMessages, {});
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        if (previousHandler) previousHandler(message.type, context, message.text);
    }
}

// The error box where a new shared-memory buffer cannot be had (under X11
// with MIT-SHM, with no descriptor below the limit): Qt would ask the server
// for one as it first paints the box, and the descriptor that answer carries
// could not be taken: libxcb then closes the connection, and the program
// waits for ever. So Qt never paints this box (its updates are off from the
// start: Qt neither paints nor sizes the buffer of a window whose updates are
// off on an expose), and its picture, drawn by a twin that is never put on
// the screen, becomes the window's background, which the server keeps and
// draws itself. The keyboard and the mouse work as in any box; the picture
// stays as first drawn. Needed with Qt 6.4 and 6.8 alike: their xcb backing
// store takes shared memory for every window once the connection has it. The
// box has a fixed size, as a message box has, so no window manager resizes
// it (a resize would make Qt size its buffer anew).
class ServerDrawnBox : public QMessageBox {
  public:
    ServerDrawnBox(const QString& Title, const QString& Text, QWidget* Parent)
        : QMessageBox(QMessageBox::Critical, Title, Text, QMessageBox::Ok, Parent) {
        setUpdatesEnabled(false);
    }

  protected:
    void showEvent(QShowEvent* Event) override {
        QMessageBox::showEvent(Event);  // sizes the box to its text
        QMessageBox twin(icon(), windowTitle(), text(), standardButtons());
        twin.setAttribute(Qt::WA_DontShowOnScreen);
        twin.show();
        QImage picture(size(), QImage::Format_RGB32);
        picture.fill(palette().color(QPalette::Window));
        twin.render(&picture);
        twin.hide();
        if (!host::SetServerBackground(windowHandle(), picture)) {
            // A visual whose pixels are not laid out as Qt's: said on stderr.
            printLine(qPrintable(text()));
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        }
    }
};

std::unique_ptr<QApplication> startQt(int& argc, char** argv) {
    prepareForQt(argc, argv);
    // Fontconfig is read meanwhile, after the checks have counted descriptors.
    const host::FontConfigWarmUp fonts;
    auto qt = openDisplay(argc, argv);
    passOnHeldMessages();
    return qt;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : TComponent(nullptr),
      qt_(startQt(argc, argv)),
      fontDatabase_(std::make_unique<host::FontDatabaseWarmUp>()) {
    Application = this;
    // Errors stopped at a handler's boundary are reported here.
    SetErrorSink([this](std::exception_ptr Error) { HandleException(Error); });
    // The frame clock, made now that Qt exists: it takes what it needs of the
    // system (a timer descriptor) while that is to be had.
    frameClock_ = host::MakeScreenFrameClock();
    UseFrameClock(frameClock_.get());
    // What assistive technology is told of the components Qt does not know.
    QAccessible::installFactory(AccessibleForm);
    QAccessible::installFactory(AccessibleLineEdit);
}

TApplication::~TApplication() {
    // The thread on Qt's font database ends before Qt does.
    fontDatabase_.reset();
    // The forms hold widgets, which must go before QApplication does.
    DestroyComponents();
    // What they gave to deleteLater (a descriptor watch's notifier) goes now:
    // the event loop that would have deleted it has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Its timer and event filters go before Qt's event dispatcher does.
    if (ProgramFrameClock() == frameClock_.get()) UseFrameClock(nullptr);
    frameClock_.reset();
    translator_.reset();
    qt_.reset();
    // Last, so that a signal still ends a tear-down that hangs.
    termination_.reset();
    if (Application == this) {
        Application = nullptr;
        SetErrorSink(nullptr);
    }
}

void TApplication::setMainForm(TForm* Form) {
    mainForm_ = Form;
    QApplication::setFont(Form->Widget()->font());
}

void TApplication::Initialize() {
    // Qt's own texts (the edits' context menu, the message box's button) in
    // the user's language, where Qt's translations are installed.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale::system(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        translator_ = std::move(translator);
    }

    // SIGTERM and SIGINT close the windows, so the program ends as when the
    // user closes it, with exit code 0.
    // The request ends whatever loop runs: a box's own, at start-up too, so
    // the program remembers it and runs no loop after it.
    termination_ = std::make_unique<host::Termination>([this] {
        ending_ = true;
        QApplication::closeAllWindows();
        QApplication::quit();
    });
}

void TApplication::EndAtOnceOnSignals() { host::Termination::EndAtOnceOnSignals(); }

void TApplication::SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                               std::string_view IconName, std::string_view FallbackImages) {
    host::SetIdentity(DisplayName, DesktopEntry, IconName, FallbackImages);
}

int TApplication::Run() {
    fontDatabase_->Join();
    if (!mainForm_ || ending_) return 0;
    mainForm_->Show();
    startupDone();
    return QApplication::exec();
}

void TApplication::startupDone() {
    // The descriptors kept for a later box and window buffers, taken once
    // start-up has had what it needs, so that they cost start-up nothing.
    host::descriptors::HoldReserve();
}

void TApplication::HandleException(std::exception_ptr Error) noexcept {
    // Reading the error may need descriptors too (a sanitizer checking its
    // type reads the process's maps), not only the box.
    const host::descriptors::LendToWindows lend;
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unknown error");
    }
}

void TApplication::ShowException(std::string_view Message) noexcept {
    try {
        if (openBoxes_ > 0) {
            if (pending_.size() < kMaxPendingMessages)
                pending_.emplace_back(Message);
            else
                ++dropped_;
            return;
        }
        std::string next(Message);
        for (;;) {
            if (ending_) {
                // No box once a signal asked the program to end: the
                // messages are said on stderr instead.
                printLine(next.c_str());
                for (const std::string& waiting : std::exchange(pending_, {}))
                    printLine(waiting.c_str());
                dropped_ = 0;
                return;
            }
            showBox(next);
            if (pending_.empty()) break;
            next = std::move(pending_.front());
            pending_.pop_front();
            if (pending_.empty() && dropped_ > 0) {
                next += "\n\n(" + std::to_string(dropped_) + " more errors were not shown.)";
                dropped_ = 0;
            }
        }
    } catch (...) {
        // Out of memory while reporting: say it where it can still be seen.
        printLine("an error could not be shown");
    }
}

void TApplication::showBox(const std::string& Message) {
    const QString title = mainForm_ ? QString::fromStdString(mainForm_->Caption()) : QString();
    QWidget* parent = mainForm_ ? mainForm_->Widget() : nullptr;
    // Out of descriptors (the error may say just that), the box gets the
    // reserve's: under X11 with MIT-SHM a window with none for its buffer is
    // never drawn, and its icon and Qt's D-Bus thread take some too.
    const host::descriptors::LendToWindows lend;
    // Where the limit was lowered below the descriptors in use, giving the
    // reserve up frees no number the windows may use: the box's picture goes
    // over the connection instead of into shared memory.
    const QString text = QString::fromStdString(Message);
    std::unique_ptr<QMessageBox> box;
    if (host::WindowBuffersNeedDescriptors() && !host::descriptors::AreFree(1))
        box = std::make_unique<ServerDrawnBox>(title, text, parent);
    else
        box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok,
                                            parent);
    ++openBoxes_;
    box->exec();
    --openBoxes_;
}

}  // namespace platform
