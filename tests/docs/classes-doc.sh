#!/usr/bin/env bash
# docs/classes.md is what classdoc writes from the class registry: fails,
# with the difference and the command that writes the file again, when a
# class, property, default or event changed and the reference was not
# regenerated (or when someone edited it by hand).
#
# Usage: classes-doc.sh CLASSDOC CHECKED_IN WORK_DIR BUILD_DIR
set -euo pipefail
classdoc=$1
checked_in=$2
work=$3
build=$4

mkdir -p "$work"
fresh=$work/classes.md
"$classdoc" "$fresh"
if ! diff -u --label "$checked_in (checked in)" --label "written by classdoc" \
  "$checked_in" "$fresh"; then
  echo
  echo "FAIL: $checked_in is not what classdoc writes from the class registry."
  echo "Write it again with: cmake --build $build --target classes-doc"
  exit 1
fi
