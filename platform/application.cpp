// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Start-up, the message loop and the error boundary of every handler.
#include "platform/application.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/form.h"
#include "platform/host/display/display.h"
#include "platform/host/display/window_buffers.h"
#include "platform/host/process/after_first_frame.h"
#include "platform/host/process/descriptor_reserve.h"
#include "platform/host/process/font_warm_up.h"
#include "platform/host/process/identity.h"
#include "platform/host/process/termination.h"
#include "platform/host/refresh/screen_frame_host.h"
#include "platform/host/wayland/wayland_decorations.h"
#include "platform/host/wayland/wayland_window_close.h"
#include "platform/host/wayland/wayland_window_menu.h"
#include "platform/host/x11/server_sprite.h"
#include "platform/invoke.h"
#include "platform/line_edit_accessible.h"
#include "platform/startup.h"

namespace platform {

TApplication* Application = nullptr;

namespace {

// Waiting messages beyond this are only counted, so a handler that fails on
// every tick cannot pile up memory while a box is open.
constexpr std::size_t kMaxPendingMessages = 64;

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
            startup::SayLine(qPrintable(text()));
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        }
    }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), argc_(argc), argv_(argv) {
    Application = this;
}

// The program's start, step by step. Before Qt: what ends start-up with one
// line, and the settings Qt reads as it starts. Then Qt on the display, and
// what the program needs once Qt exists. The first window is made by the
// program (CreateForm); what waits for the first frame is in Run.
void TApplication::Initialize() {
    // Before Qt.
    startup::KeepTheHeapSmall();
    startup::NameTheProgram(argc_, argv_);
    startup::CheckWhatQtNeeds(argc_, argv_);
    startup::SetAsideBadScaleSettings();
    startup::AvoidASilentSessionBus();
    host::ChooseWindowBuffers();

    // Qt, with fontconfig's configuration read meanwhile (after the checks
    // have counted descriptors).
    {
        host::FontConfigWarmUp fonts;
        fonts.Start();
        qt_ = startup::OpenTheDisplay(argc_, argv_);
        startup::PassOnHeldMessages();
    }

    // Once Qt exists.
    fontDatabase_ = std::make_unique<host::FontDatabaseWarmUp>();
    fontDatabase_->Start();
    // Errors stopped at a handler's boundary are reported here.
    SetErrorSink([this](std::exception_ptr Error) { HandleException(Error); });
    // The frame clock: it takes what it needs of the system (a timer
    // descriptor) while that is to be had.
    frameClock_ = host::MakeScreenFrameClock();
    UseFrameClock(frameClock_.get());
    // What assistive technology is told of the components Qt does not know.
    QAccessible::installFactory(AccessibleForm);
    QAccessible::installFactory(AccessibleLineEdit);
    loadTranslations();
    endOnSignals();
}

void TApplication::beforeFirstWindow() {
    // Who draws a window's decoration under Wayland, asked of the compositor
    // with the program's identity set by now; whether it shows a window menu
    // for the program's decoration only once the window is up.
    host::SettleWaylandDecorations();
    if (host::WhoDrawsWaylandDecorations() == host::WaylandDecorations::Program &&
        host::CompositorWindowMenuCanBeAsked())
        host::AfterFirstFrame([] { host::SettleCompositorWindowMenu(); });
}

void TApplication::EndAtOnceOnSignals() { host::Termination::EndAtOnceOnSignals(); }

void TApplication::SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                               std::string_view IconName, std::string_view FallbackImages) {
    host::SetIdentity(DisplayName, DesktopEntry, IconName, FallbackImages);
}

int TApplication::Run() {
    // Before the first frame.
    if (fontDatabase_) fontDatabase_->Join();
    if (!mainForm_ || ending_) return 0;
    mainForm_->Show();
    // The descriptors kept for a later box and window buffers, taken once
    // start-up has had what it needs, so that they cost start-up nothing.
    host::descriptors::HoldReserve();
    return QApplication::exec();
}

// Qt's own texts (the edits' context menu, the message box's button) in the
// user's language, where Qt's translations are installed.
void TApplication::loadTranslations() {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale::system(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        translator_ = std::move(translator);
    }
}

// SIGTERM and SIGINT close the windows, so the program ends as when the user
// closes it, with exit code 0. The request ends whatever loop runs: a box's
// own, at start-up too, so the program remembers it and runs no loop after it.
// Under Qt 6.4's Wayland plugin the windows close once their frame callbacks
// are done (see CloseWhenQtFramesDone).
void TApplication::endOnSignals() {
    termination_ = std::make_unique<host::Termination>([this] {
        ending_ = true;
        host::CloseWhenQtFramesDone([] {
            QApplication::closeAllWindows();
            QApplication::quit();
        });
    });
    termination_->Install();
}

TApplication::~TApplication() {
    // The thread on Qt's font database ends before Qt does.
    fontDatabase_.reset();
    // The forms hold widgets, which must go before QApplication does.
    DestroyComponents();
    // What they gave to deleteLater (a descriptor watch's notifier) goes now:
    // the event loop that would have deleted it has ended.
    if (qt_) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
                startup::SayLine(next.c_str());
                for (const std::string& waiting : std::exchange(pending_, {}))
                    startup::SayLine(waiting.c_str());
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
        startup::SayLine("an error could not be shown");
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
