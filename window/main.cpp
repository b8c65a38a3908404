// The entry point: name the program, start the application object, create the
// main window from its layout, run the message loop until the window closes.
#include <QCoreApplication>

#include "platform/application.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName("tivolan");
    platform::TApplication application(argc, argv);
    application.Initialize();
    application.CreateForm(Form1);
    return application.Run();
}
