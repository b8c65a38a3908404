// Start-up, the message loop and the error boundary of every handler.
#include "platform/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/form.h"
#include "platform/frame_clock.h"
#include "platform/wayland_buffers.h"

namespace platform {

TApplication* Application = nullptr;

namespace {

// The write end of the pipe through which a termination signal reaches the loop.
int signalPipeWrite = -1;

void onTerminationSignal(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already says it.
    [[maybe_unused]] const auto written = ::write(signalPipeWrite, &byte, 1);
}

// Waiting messages beyond this are only counted, so a handler that fails on
// every tick cannot pile up memory while a box is open.
constexpr std::size_t kMaxPendingMessages = 64;

QtMessageHandler previousHandler = nullptr;
QString lastStartupWarning;

// While Qt starts, a failure to reach the window system ends in qFatal and an
// abort with a long text; say it in one line and exit instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QString reason =
            lastStartupWarning.isEmpty() ? text.section('\n', 0, 0) : lastStartupWarning;
        std::fprintf(stderr, "tivolan: cannot open a window: %s\n", qPrintable(reason));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    // The window system's own complaints are held back: the first one is the
    // reason given if start-up fails, and is passed on if it does not.
    if (type != QtDebugMsg && context.category &&
        std::strncmp(context.category, "qt.qpa", 6) == 0) {
        if (lastStartupWarning.isEmpty()) lastStartupWarning = text;
        return;
    }
    if (previousHandler) previousHandler(type, context, text);
}

std::unique_ptr<QApplication> startQt(int& argc, char** argv) {
    PreferSharedMemoryBuffers();
    previousHandler = qInstallMessageHandler(startupMessageHandler);
    auto qt = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    if (!lastStartupWarning.isEmpty()) qWarning("%s", qPrintable(lastStartupWarning));
    lastStartupWarning.clear();
    return qt;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), qt_(startQt(argc, argv)) {
    Application = this;
}

TApplication::~TApplication() {
    // The forms hold widgets, which must go before QApplication does.
    DestroyComponents();
    if (signalNotifier_) {
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signalNotifier_.reset();
        ::close(signalPipeRead_);
        ::close(signalPipeWrite);
        signalPipeWrite = -1;
    }
    if (Application == this) Application = nullptr;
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
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        signalPipeWrite = fds[1];
        signalPipeRead_ = fds[0];
        signalNotifier_ = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
            char buffer[16];
            while (::read(signalPipeRead_, buffer, sizeof buffer) > 0) {
            }
            QApplication::closeAllWindows();
            QApplication::quit();
        });
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
}

int TApplication::Run() {
    if (!mainForm_) return 0;
    mainForm_->Show();
    return QApplication::exec();
}

void TApplication::HandleException(std::exception_ptr Error) noexcept {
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
        std::fputs("tivolan: an error could not be shown\n", stderr);
    }
}

void TApplication::showBox(const std::string& Message) {
    const QString title = mainForm_ ? QString::fromStdString(mainForm_->Caption()) : QString();
    QWidget* parent = mainForm_ ? mainForm_->Widget() : nullptr;
    QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(Message), QMessageBox::Ok,
                    parent);
    ++openBoxes_;
    box.exec();
    --openBoxes_;
}

void Invoke(const TNotifyEvent& Handler, TObject* Sender) noexcept {
    if (!Handler) return;
    std::exception_ptr error;
    {
        // What the handler changed is painted when the outermost handler returns.
        const FrameClock::HandlerRun run(FrameClock::Program());
        try {
            Handler(Sender);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The box is shown after that frame, and frames go on while it is open.
    if (!error) return;
    if (Application) {
        Application->HandleException(error);
    } else {
        std::fputs("tivolan: a handler failed with no application to report it\n", stderr);
    }
}

}  // namespace platform
