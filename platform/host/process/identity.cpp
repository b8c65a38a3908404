// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The program's desktop identity and window icon, set application-wide.
#include "process/identity.h"

#include <sys/stat.h>

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "process/after_first_frame.h"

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

// The images compiled in: square, raw RGBA pixels (8 bits a channel, not
// premultiplied), read where they lie in the program's resources when they are
// stored uncompressed, as the build stores them, so that nothing is decoded
// and no image library is touched.
QIcon compiledInIcon(const QString& Folder) {
    QIcon icon;
    const QDir images(Folder);
    for (const QString& file : images.entryList(QDir::Files, QDir::Name)) {
        const QResource resource(images.filePath(file));
        const QByteArray pixels = resource.uncompressedData();
        const auto bytes = pixels.size();
        const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(bytes) / 4)));
        if (side <= 0 || qint64{side} * side * 4 != bytes) continue;
        const auto* data = reinterpret_cast<const uchar*>(pixels.constData());
        QImage image(data, side, side, side * 4, QImage::Format_RGBA8888);
        // Qt reads the pixels a word at a time.
        if (reinterpret_cast<std::uintptr_t>(data) % alignof(quint32) != 0) image = image.copy();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The window icon: the theme's where the icon is installed in one, else the
// images compiled in.
void setIcon(const QString& IconName, const QString& Images) {
    const QIcon compiledIn = compiledInIcon(Images);
    QGuiApplication::setWindowIcon(installedInATheme(IconName.toStdString())
                                       ? QIcon::fromTheme(IconName, compiledIn)
                                       : compiledIn);
}

}  // namespace

void SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                 std::string_view IconName, std::string_view FallbackImages) {
    QGuiApplication::setApplicationDisplayName(toQString(DisplayName));
    QGuiApplication::setDesktopFileName(toQString(DesktopEntry));
    // Reading and converting the images waits until the first frame is shown.
    AfterFirstFrame([Name = toQString(IconName), Images = toQString(FallbackImages)] {
        setIcon(Name, Images);
    });
}

}  // namespace platform::host
