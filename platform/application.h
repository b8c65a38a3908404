// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The application object: starts Qt, owns the forms, runs the message loop, and
// reports any error that escapes a handler in the standard message box.
#pragma once

#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/invoke.h"

class QApplication;
class QTranslator;

namespace platform {

class TForm;
namespace host {
class FontDatabaseWarmUp;
class FrameClock;
class Termination;
}  // namespace host

class TApplication : public TComponent {
  public:
    // Creates the Qt application; there is one per process, reachable as Application.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // First thing in main, before the application object exists: from then
    // on, whenever no application object handles them (before Initialize
    // and after the object is gone), SIGTERM and SIGINT end the program at
    // once with exit code 0.
    static void EndAtOnceOnSignals();

    void Initialize();

    // How the desktop recognises the program's windows: the program's name
    // as people read it, its desktop entry (without ".desktop"), the icon's
    // name in the icon theme and the Qt resource folder of the images used
    // where the theme has none. Before the first form is shown.
    void SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                     std::string_view IconName, std::string_view FallbackImages);

    // Creates a form owned by the application; the first one created is the
    // main form, whose font then serves the whole program (message boxes
    // match the window, and Qt loads one face instead of two).
    template <class Form>
    void CreateForm(Form*& Reference) {
        Reference = nullptr;
        try {
            Reference = CreateComponent<Form>();
            if (!mainForm_) setMainForm(Reference);
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    // Shows the main form and runs the message loop until it closes; the exit
    // code. Returns 0 at once where SIGTERM or SIGINT came before (while a
    // start-up box ran its own loop, say): the program was asked to end.
    int Run();

    // Reports the exception in the standard message box and returns. Never throws.
    void HandleException(std::exception_ptr Error) noexcept;
    // Shows Message with an error icon and one button. While a box is open, further
    // messages wait and are shown one after another when it closes. Once a
    // signal has asked the program to end, no box is shown.
    void ShowException(std::string_view Message) noexcept;

    // How many boxes are open right now (0 or 1) and how many messages wait.
    int OpenMessageBoxes() const { return openBoxes_; }
    std::size_t PendingMessages() const { return pending_.size() + dropped_; }

  private:
    void setMainForm(TForm* Form);
    // Start-up is over: what the program holds for later is taken now.
    void startupDone();
    void showBox(const std::string& Message);

    std::unique_ptr<QApplication> qt_;
    // Qt's font database, filled meanwhile; waited for before the first frame.
    std::unique_ptr<host::FontDatabaseWarmUp> fontDatabase_;
    std::unique_ptr<QTranslator> translator_;
    std::unique_ptr<host::Termination> termination_;
    std::unique_ptr<host::FrameClock> frameClock_;
    TForm* mainForm_ = nullptr;
    int openBoxes_ = 0;
    bool ending_ = false;  // a signal asked the program to end
    std::deque<std::string> pending_;
    std::size_t dropped_ = 0;  // messages beyond pending_'s bound, counted only
};

// The one application object, or null before it exists and after it is gone.
extern TApplication* Application;

}  // namespace platform
