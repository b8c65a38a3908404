// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The program's desktop identity and window icon, set application-wide.
#include "identity.h"

#include <sys/stat.h>

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QWindow>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace platform::host {

namespace {

QString toQString(std::string_view Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

bool isFile(const std::string& Path) {
    struct stat info {};
    return ::stat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether an icon called Name is installed where icon themes find it (the
// hicolor theme every theme falls back to, in the user's and the system's
// data folders), looked up by the few paths a package installs it under, so
// that Qt's theme lookup, which reads the themes' indexes, runs only then.
bool installedInATheme(const std::string& Name) {
    std::vector<std::string> roots;
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (!dataHome.isEmpty())
        roots.push_back(dataHome.toStdString());
    else if (!home.isEmpty())
        roots.push_back(home.toStdString() + "/.local/share");
    QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = "/usr/local/share:/usr/share";
    for (const QByteArray& dir : dataDirs.split(':'))
        if (!dir.isEmpty()) roots.push_back(dir.toStdString());
    static constexpr std::array kPlaces = {"48x48/apps/", "64x64/apps/", "128x128/apps/",
                                           "256x256/apps/"};
    for (const std::string& root : roots) {
        const std::string hicolor = root + "/icons/hicolor/";
        if (isFile(hicolor + "scalable/apps/" + Name + ".svg")) return true;
        for (const char* place : kPlaces)
            if (isFile(hicolor + place + Name + ".png")) return true;
    }
    return false;
}

// Sets the window icon once the first window has been exposed, after its
// first frame: reading and converting the images is no part of start-up.
class IconAfterFirstFrame final : public QObject {
  public:
    IconAfterFirstFrame(QString IconName, QString FallbackImages)
        : QObject(qGuiApp),  // goes with the application if no window ever shows
          iconName_(std::move(IconName)),
          fallbackImages_(std::move(FallbackImages)) {
        qGuiApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        if (Event->type() == QEvent::Expose && Object->isWindowType() &&
            static_cast<QWindow*>(Object)->isExposed()) {
            qGuiApp->removeEventFilter(this);
            // Queued: the exposure paints the first frame before it comes.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    setIcon();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void setIcon() const {
        QIcon fallback;
        const QDir images(fallbackImages_);
        for (const QString& file : images.entryList(QDir::Files, QDir::Name))
            fallback.addFile(images.filePath(file));
        QGuiApplication::setWindowIcon(installedInATheme(iconName_.toStdString())
                                           ? QIcon::fromTheme(iconName_, fallback)
                                           : fallback);
    }

    QString iconName_, fallbackImages_;
};

}  // namespace

void SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                 std::string_view IconName, std::string_view FallbackImages) {
    QGuiApplication::setApplicationDisplayName(toQString(DisplayName));
    QGuiApplication::setDesktopFileName(toQString(DesktopEntry));
    new IconAfterFirstFrame(toQString(IconName), toQString(FallbackImages));
}

}  // namespace platform::host
