// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The program's desktop identity and window icon, set application-wide.
#include "identity.h"

#include <sys/stat.h>

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <array>
#include <string>
#include <vector>

#include "after_first_frame.h"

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

// The window icon: the theme's where the icon is installed in one, else the
// images compiled in.
void setIcon(const QString& IconName, const QString& FallbackImages) {
    // The images are read as PNG by Qt's own reader: letting Qt guess the
    // format loads every image-format plugin installed to ask it, which costs
    // time and memory for nothing.
    QIcon fallback;
    // (A name filter would compile a regular expression: 0.4 MB of PCRE.)
    const QDir images(FallbackImages);
    for (const QString& file : images.entryList(QDir::Files, QDir::Name)) {
        if (!file.endsWith(QLatin1String(".png"))) continue;
        QImageReader reader(images.filePath(file), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) fallback.addPixmap(QPixmap::fromImage(image));
    }
    QGuiApplication::setWindowIcon(installedInATheme(IconName.toStdString())
                                       ? QIcon::fromTheme(IconName, fallback)
                                       : fallback);
}

}  // namespace

void SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                 std::string_view IconName, std::string_view FallbackImages) {
    QGuiApplication::setApplicationDisplayName(toQString(DisplayName));
    QGuiApplication::setDesktopFileName(toQString(DesktopEntry));
    // Reading and converting the images is no part of start-up.
    AfterFirstFrame([Name = toQString(IconName), Images = toQString(FallbackImages)] {
        setIcon(Name, Images);
    });
}

}  // namespace platform::host
