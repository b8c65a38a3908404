// The main window with both steps already set, for the tests that watch the
// circle move where nobody can type (a headless compositor). Ends after the
// number of seconds given as its argument.
#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>

#include "motion/bounce.h"
#include "platform/application.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
    platform::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(Form1);
    StepX = 5;
    StepY = 3;
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    return application.Run();
}
