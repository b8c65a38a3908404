// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Properties of a top-level X11 window that Qt leaves wrong or unset: the old
// title WM_NAME in UTF-8, and the desktop entry the window belongs to.
#pragma once

class QWindow;

namespace platform::host {

// Writes these properties on Window's native X11 window: WM_NAME as
// UTF8_STRING from the title Qt has given it (Qt writes it in the locale's
// encoding, which garbles a non-Latin title under LANG=C or a locale that is
// not installed), and the application's desktop file name as
// _KDE_NET_WM_DESKTOP_FILE and _GTK_APPLICATION_ID, which desktops use to find
// the window's entry and icon. Does nothing off X11 or before the native
// window exists, and nothing on Qt 6.8, which writes WM_NAME as COMPOUND_TEXT
// that reads right in any locale and names the desktop entry itself (Qt 6.4
// does neither).
void WriteX11Properties(const QWindow* Window);

}  // namespace platform::host
