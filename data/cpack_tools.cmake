# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Read by cpack before it makes a package. Without file and dpkg-shlibdeps,
# cpack's DEB generator stops late (file) or quietly makes a package whose
# dependencies are not computed (dpkg-shlibdeps): its only dependency would be
# the font. Both are looked for as cpack looks for them, and a missing one
# stops it here with one line that names its Debian package.
cmake_policy(SET CMP0109 NEW)  # a tool must be executable to count
if(CPACK_GENERATOR STREQUAL "DEB")
    set(missing)
    set(packages)
    find_program(TIVOLAN_FILE_TOOL file)
    if(NOT TIVOLAN_FILE_TOOL)
        list(APPEND missing file)
        list(APPEND packages file)
    endif()
    find_program(TIVOLAN_SHLIBDEPS_TOOL dpkg-shlibdeps)
    if(NOT TIVOLAN_SHLIBDEPS_TOOL)
        list(APPEND missing dpkg-shlibdeps)
        list(APPEND packages dpkg-dev)
    endif()
    if(missing)
        list(JOIN missing " and " tools)
        list(JOIN packages " " names)
        message(FATAL_ERROR "the Debian package needs ${tools}: apt-get install ${names}")
    endif()
endif()
