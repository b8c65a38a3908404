#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The packages the README's "Building by hand" installs are exactly those
# scripts/test installs before it builds on a fresh Debian (BUILD_PACKAGES in
# scripts/common.sh), so the list a reader follows is the one proved whole;
# and each is named in the paragraph that says what it is for.
import re
import sys

top = sys.argv[1]
readme = open(f"{top}/README.md", encoding="utf-8").read()
common = open(f"{top}/scripts/common.sh", encoding="utf-8").read()

section = readme.split("## Building by hand", 1)[1].split("\n## ", 1)[0]
block = section.split("```sh", 1)[1].split("```", 1)[0].replace("\\\n", " ")
line = next((l for l in block.splitlines() if "apt-get install" in l), None)
if line is None:
    sys.exit("FAIL: the README's Building by hand installs nothing")
readme_list = line.split("apt-get install", 1)[1].split()

match = re.search(r"^BUILD_PACKAGES=\(([^)]*)\)", common, re.M)
if not match:
    sys.exit("FAIL: no BUILD_PACKAGES in scripts/common.sh")
build_list = match.group(1).split()

failures = []
if sorted(readme_list) != sorted(build_list):
    failures.append("the README installs %s; scripts/common.sh builds with %s (missing in the README: %s; "
                    "not in BUILD_PACKAGES: %s)" % (
                        " ".join(readme_list), " ".join(build_list),
                        " ".join(sorted(set(build_list) - set(readme_list))) or "none",
                        " ".join(sorted(set(readme_list) - set(build_list))) or "none"))
prose = section.split("```", 2)[2]
unnamed = [p for p in build_list if f"`{p}`" not in prose]
if unnamed:
    failures.append("the paragraph does not say what these are for: " + " ".join(unnamed))
if failures:
    sys.exit("FAIL: " + "; ".join(failures))
print("Building by hand installs the %d packages scripts/test builds with" % len(build_list))
