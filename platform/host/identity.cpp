// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The program's desktop identity and window icon, set application-wide.
#include "identity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

namespace platform::host {

namespace {

QString toQString(std::string_view Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

}  // namespace

void SetIdentity(std::string_view DisplayName, std::string_view DesktopEntry,
                 std::string_view IconName, std::string_view FallbackImages) {
    QGuiApplication::setApplicationDisplayName(toQString(DisplayName));
    QGuiApplication::setDesktopFileName(toQString(DesktopEntry));
    QIcon fallback;
    const QDir images(toQString(FallbackImages));
    for (const QString& file : images.entryList(QDir::Files, QDir::Name))
        fallback.addFile(images.filePath(file));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(toQString(IconName), fallback));
}

}  // namespace platform::host
