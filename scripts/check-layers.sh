#!/usr/bin/env bash
# Checks that every include in src/ and tools/ points down the layers (the
# README's tour of the tree shows them) and fails, naming file, line and
# include, on each one that does not.
#
# Usage: scripts/check-layers.sh [ROOT]   (ROOT: the tree to check, default
# the one this script is in)
#
# The build already refuses most such includes, since a target sees only the
# headers of the targets it links; this check also catches an include whose
# header happens to be visible anyway (a target that links more than its
# layer may use), and says which rule it breaks.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# What each folder may include besides itself. A folder missing here fails
# the check, so that a new folder gets its place in the layers.
declare -A allowed=(
  [base]=""
  [graphics]="base"
  [formstream]="base"
  # The text layer: UTF-8, boundaries and the edit model. The backend
  # contract stays off it for now; the class library and what stands on it
  # may use it.
  [text]="base graphics"
  [backend]="base graphics"
  [classlib]="base graphics formstream text backend"
  [controls]="base graphics formstream text backend classlib"
  [alpanel]="base graphics formstream text backend classlib controls"
  [backends/headless]="base graphics backend"
  [backends/sdl]="base graphics backend"
  # The accessibility bridges read the model through the contract alone.
  [a11y/atspi]="base graphics backend"
  [demo]="base graphics formstream text backend classlib controls alpanel a11y/atspi"
  # formconv converts stored forms and must run without the class library.
  [tools]="base formstream"
  # formview shows any stored form as the program would, TForm1 among them,
  # on either backend: it stands above the program's unit and both backends.
  [tools/formview]="base graphics formstream text backend classlib controls alpanel demo backends/headless backends/sdl"
  # classdoc reads the class registry of the library, the controls and the
  # panel, and needs no window.
  [tools/classdoc]="base classlib controls alpanel"
)

# Known exceptions, as "file include"; there are none. An entry needs a
# comment that says why the layers cannot hold there, and when it goes.
allowlist=()

# Sets `folder` to the layer folder that a path below src/ (or an include
# path) names: its first component, or two for a backend or a bridge.
folder_of() {
  case "$1" in
    backends/*/*) folder=${1#backends/} && folder="backends/${folder%%/*}" ;;
    a11y/*/*) folder=${1#a11y/} && folder="a11y/${folder%%/*}" ;;
    */*) folder=${1%%/*} ;;
    *) folder="" ;;
  esac
}

failures=0
mapfile -d '' files < <(find src tools -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
for file in "${files[@]}"; do
  case "$file" in
    src/*) folder_of "${file#src/}" ;;
    tools/formview/*) folder=tools/formview ;;
    tools/classdoc/*) folder=tools/classdoc ;;
    tools/*) folder=tools ;;
  esac
  if [ -z "$folder" ] || [ -z "${allowed[$folder]+set}" ]; then
    echo "$file: folder '${folder:-src}' has no place in the layers (scripts/check-layers.sh)"
    failures=$((failures + 1))
  fi
done

# One pass of grep over all files; then each project include is looked at.
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  lineno=${rest%%:*}
  line=${rest#*:}
  [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
  inc=${BASH_REMATCH[1]}
  case "$file" in
    src/*) folder_of "${file#src/}" ;;
    tools/formview/*) folder=tools/formview ;;
    tools/classdoc/*) folder=tools/classdoc ;;
    tools/*) folder=tools ;;
  esac
  own=$folder
  [ -n "${allowed[$own]+set}" ] || continue
  folder_of "$inc"
  target=$folder
  # formview's headers are included from the tools folder, as "formview/X.h".
  [[ "$inc" == formview/* ]] && target=tools/formview
  # System headers, and the project's own only where their folder is a layer.
  [ -n "$target" ] && [ -n "${allowed[$target]+set}" ] || continue
  [ "$target" = "$own" ] && continue
  [[ " ${allowed[$own]} " == *" $target "* ]] && continue
  [[ " ${allowlist[*]/%/|} " == *" $file $inc|"* ]] && continue
  echo "$file:$lineno: includes $inc: $own may not use $target (it may use: ${allowed[$own]:-nothing else})"
  failures=$((failures + 1))
done < <(grep -Hn -E '^[[:space:]]*#[[:space:]]*include' "${files[@]}" || true)

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) against the layers"
  exit 1
fi
