#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Builds each planted fault's target and expects the build to stop with the
# error that names the fault; the targets without a fault must build.
#   run.sh CMAKE BUILD_DIR
set -u
cmake=$1 build=$2
failed=0
# target, then the text its build error must hold ("" for a target that builds)
cases=(
    "layout_fault_0|"
    "layout_fault_1|SettingTheKindDoesNotTake"
    "layout_fault_2|EventTheKindDoesNotHave"
    "layout_fault_3|NameGivenTwice"
    "layout_fault_4|EventBoundToNoHandler"
    "layout_fault_5|ParentNotAnEarlierControl"
    "layout_fault_6|ParentOfAComponentThatTakesNone"
    "host_fault_0|"
    "host_fault_1|platform/form.h"
    "host_fault_2|QWidget"
    "host_fault_3|QtWidgets/QWidget: Qt Widgets is the layer above"
    "host_fault_4|QtWidgets/QtWidgets: Qt Widgets is the layer above"
    "host_fault_5|QtWidgets/qwidget.h: Qt Widgets is the layer above"
    "host_fault_6|QtWidgets"
    "host_path_fault_1|'../../platform/form.h' leaves the host layer's folder"
    "host_path_fault_2|an include named by a macro"
)
for c in "${cases[@]}"; do
    target=${c%%|*} expected=${c#*|}
    output=$("$cmake" --build "$build" --target "$target" 2>&1)
    code=$?
    # CMake wraps a long message where its words fit 80 columns, which
    # depends on the paths in it: the message is read as one line.
    flat=$(tr -s '\n ' '  ' <<<"$output")
    if [ -z "$expected" ]; then
        if [ $code -ne 0 ]; then
            echo "FAIL $target: should build, but:"; echo "$output" | tail -n 20; failed=1
        else
            echo "ok   $target builds"
        fi
    elif [ $code -eq 0 ]; then
        echo "FAIL $target: built, but should have stopped on $expected"; failed=1
    elif ! grep -q -- "$expected" <<<"$output" && ! grep -q -- "$expected" <<<"$flat"; then
        echo "FAIL $target: stopped, but not on $expected:"; echo "$output" | grep -m 5 error; failed=1
    else
        echo "ok   $target stops: $(grep -m 1 -- "$expected" <<<"$output" || grep -o -m 1 -- ".\{0,60\}$expected" <<<"$flat" | cut -c1-160)"
    fi
done
exit $failed
