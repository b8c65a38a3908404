# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Stops the build where a file of the host layer includes a file by a path
# that leaves its folder (a ".." in it), starts at the root, or is made by a
# macro: the layer above is out of reach of its includes only so.
#   cmake -DFILES=a|b|... -DSTAMP=file -P layer_guard.cmake
string(REPLACE "|" ";" files "${FILES}")
set(faults "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<[^>]*>|\"[^\"]*\")")
            string(APPEND faults "${file}: '${line}': an include named by a macro can reach "
                   "the layer above\n")
            continue()
        endif()
        string(REGEX REPLACE "^.(.*).$" "\\1" path "${CMAKE_MATCH_1}")
        if(path MATCHES "(^|/)\\.\\.(/|$)" OR path MATCHES "^/")
            string(APPEND faults "${file}: '${path}' leaves the host layer's folder: the host "
                   "includes its own files only\n")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "${faults}")
endif()
file(TOUCH "${STAMP}")
