// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The atoms remembered for Qt's connection belong to the application that
// asked them: one application on a display, then another on a second display
// whose atoms are numbered otherwise, each gets its own server's atoms. Run by
// atoms_test.sh with the two displays in ATOMS_DISPLAY_A and ATOMS_DISPLAY_B.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host/display/display.h"

using platform::host::X11Atom;
using platform::host::X11Connection;

namespace {

char** savedArgv = nullptr;
constexpr const char* kName = "TIVOLAN_ATOMS_TEST";

std::uint32_t internOn(xcb_connection_t* Connection, const std::string& Name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection,
        xcb_intern_atom(Connection, 0, static_cast<std::uint16_t>(Name.size()), Name.c_str()),
        nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// The atom of kName as Qt's connection to Display gets it, through the
// program's own cache, by an application that lives for this call.
std::uint32_t askedByAnApplicationOn(const char* Display) {
    char platform[] = "-platform", xcb[] = "xcb", display[] = "-display";
    std::string name(Display);
    char* argv[] = {savedArgv[0], platform, xcb, display, name.data(), nullptr};
    int argc = 5;
    QGuiApplication application(argc, argv);
    EXPECT_NE(X11Connection(), nullptr);
    // Asked twice: the second answer is the remembered one.
    const std::uint32_t first = X11Atom(X11Connection(), kName);
    EXPECT_EQ(X11Atom(X11Connection(), kName), first);
    return first;
}

TEST(X11Atoms, BelongToTheApplicationThatAskedThem) {
    const char* a = std::getenv("ATOMS_DISPLAY_A");
    const char* b = std::getenv("ATOMS_DISPLAY_B");
    ASSERT_TRUE(a && b) << "run by atoms_test.sh";
    // Before Qt exists there is no connection of Qt's to remember atoms for.
    EXPECT_EQ(X11Connection(), nullptr);
    // The second server numbers new atoms further on than the first.
    xcb_connection_t* other = xcb_connect(b, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    for (int i = 0; i < 8; ++i) internOn(other, "TIVOLAN_ATOMS_SHIFT_" + std::to_string(i));

    const std::uint32_t onA = askedByAnApplicationOn(a);
    const std::uint32_t onB = askedByAnApplicationOn(b);
    const std::uint32_t truth = internOn(other, kName);
    ASSERT_NE(onA, truth) << "the two servers number the atom alike: the test proves nothing";
    EXPECT_EQ(onB, truth);
    xcb_disconnect(other);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    savedArgv = argv;
    return RUN_ALL_TESTS();
}
