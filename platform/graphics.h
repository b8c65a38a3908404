// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Colours as the layout names them: fixed RGB values and system colours that
// are looked up in the running style's palette when painted.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace platform {

// 0x00BBGGRR for a fixed colour; the high byte 0xFF marks a system colour whose
// low byte is a QPalette::ColorRole.
enum class TColor : std::uint32_t {};

constexpr TColor RGBColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
    return TColor{std::uint32_t{Red} | std::uint32_t{Green} << 8 | std::uint32_t{Blue} << 16};
}

constexpr TColor SystemColor(QPalette::ColorRole Role) {
    return TColor{0xFF000000u | static_cast<std::uint32_t>(Role)};
}

inline constexpr TColor clBlack = RGBColor(0, 0, 0);
inline constexpr TColor clNavy = RGBColor(0, 0, 128);
inline constexpr TColor clAqua = RGBColor(0, 255, 255);
inline constexpr TColor clWhite = RGBColor(255, 255, 255);
inline constexpr TColor clBtnFace = SystemColor(QPalette::Button);
inline constexpr TColor clBtnHighlight = SystemColor(QPalette::Light);
inline constexpr TColor clBtnShadow = SystemColor(QPalette::Dark);
inline constexpr TColor clWindowText = SystemColor(QPalette::WindowText);

inline QColor ToQColor(TColor Color, const QPalette& Palette) {
    const auto value = static_cast<std::uint32_t>(Color);
    if ((value & 0xFF000000u) == 0xFF000000u)
        return Palette.color(QPalette::Active, static_cast<QPalette::ColorRole>(value & 0xFFu));
    return QColor(value & 0xFFu, (value >> 8) & 0xFFu, (value >> 16) & 0xFFu);
}

// A font as the layout gives it: a negative Height is the em size in pixels.
struct TFontInfo {
    const char* Name = "";
    int Height = 0;
    TColor Color = clWindowText;
};

}  // namespace platform
