#!/usr/bin/env bash
# The layer check itself: it passes on the tree as it is, and fails on an
# include planted against the layers in a copy of the tree, naming it. Each
# case plants one line in a fresh copy.
#
# Usage: check-layers-test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
work=$2
check=$src/scripts/check-layers.sh

bash "$check" "$src" || { echo "FAIL: the tree itself breaks the layers"; exit 1; }

# file to plant in | include planted | expected: pass or fail
cases=(
  "src/graphics/Canvas.cpp|classlib/Form.h|fail"         # graphics reaching up to the class library
  "src/base/SysUtils.cpp|graphics/Bitmap.h|fail"         # the base on a layer above it
  "src/formstream/TextForm.cpp|classlib/Component.h|fail" # the stored-form format knowing components
  "src/backend/Backend.cpp|classlib/Application.h|fail"  # the contract calling up
  "src/classlib/Form.cpp|alpanel/AlPanel.h|fail"         # the class library on the panel
  "src/classlib/Form.cpp|controls/Button.h|fail"         # the class library naming a standard control
  "src/alpanel/AlPanel.cpp|controls/CustomPanel.h|pass"  # the panel on the controls
  "src/alpanel/AlPanel.cpp|backends/headless/HeadlessBackend.h|fail"  # the panel on a backend
  "src/backends/headless/HeadlessBackend.cpp|classlib/Form.h|fail"    # a backend on the class library
  "src/backends/sdl/X11Frame.cpp|classlib/Application.h|fail"  # the SDL exception is one file's
  "tools/formconv.cpp|classlib/FormReader.h|fail"        # formconv needing components
  "src/demo/Main.cpp|backends/sdl/SdlBackend.h|fail"     # the program choosing its backend in code
  "tools/formview/Render.cpp|classlib/Form.h|pass"       # formview stands above the program's unit
  "tools/formview/Show.cpp|backends/sdl/SdlBackend.h|pass"  # and picks its backend per command
  "src/demo/TestUnit.cpp|formview/Render.h|fail"         # the program on the tool above it
  "src/text/TextEditModel.cpp|classlib/Control.h|fail"  # the text layer knowing controls
  "src/text/Utf8.cpp|formstream/TextForm.h|fail"        # or the stored forms
  "src/backend/Backend.cpp|text/TextEditModel.h|fail"    # the contract stays off the text layer
  "src/classlib/Control.cpp|text/TextEditModel.h|pass"   # the class library may use it
  "src/classlib/Form.cpp|backend/Backend.h|pass"         # down the layers
  "src/alpanel/AlPanel.cpp|formstream/TextForm.h|pass"   # down more than one layer
)

status=0
for c in "${cases[@]}"; do
  IFS='|' read -r file inc expect <<<"$c"
  copy=$work/tree
  rm -rf "$copy"
  mkdir -p "$copy"
  cp -r "$src/src" "$src/tools" "$copy/"
  # Planted after the first line, where an include may stand in any file.
  sed -i "1a #include \"$inc\"" "$copy/$file"
  if out=$(bash "$check" "$copy" 2>&1); then got=pass; else got=fail; fi
  if [ "$got" != "$expect" ]; then
    echo "FAIL: $file including $inc: expected $expect, got $got"
    echo "$out"
    status=1
  elif [ "$got" = fail ] && ! grep -qF "$file:2: includes $inc" <<<"$out"; then
    echo "FAIL: $file including $inc failed without naming the line:"
    echo "$out"
    status=1
  fi
done

# A folder the layers do not know fails too.
rm -rf "$copy" && mkdir -p "$copy" && cp -r "$src/src" "$src/tools" "$copy/"
mkdir -p "$copy/src/newlayer" && echo '#include "base/SysUtils.h"' >"$copy/src/newlayer/New.cpp"
if bash "$check" "$copy" >/dev/null 2>&1; then
  echo "FAIL: a folder outside the layers passed"
  status=1
fi
rm -rf "$copy"
exit $status
