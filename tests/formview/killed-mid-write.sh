#!/usr/bin/env bash
# A tool killed while it writes its output leaves the output's folder as it
# was: for each of SIGTERM, SIGINT, SIGHUP and SIGKILL, formconv and
# `formview replay --out` are started on an input large enough to write
# for seconds, signalled once their temporary file holds some of the
# output, and then the folder must hold exactly its old files, the old
# output byte for byte, and no other name, hidden ones included. While they
# write, nothing of the new output may be seen in the folder either.
#
# Usage: killed-mid-write.sh FORMCONV FORMVIEW FORM WORK_DIR
set -euo pipefail
formconv=$1
formview=$2
form=$3
work=$4

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
# No core files from anything started here.
ulimit -c 0

running=""
cleanup() {
  if [ -n "$running" ] && kill -0 "$running" 2>/dev/null; then
    kill -KILL "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A binary stream of one list of 60 million one-byte values: its text is
# some 600 MB, written over a second or more.
{
  printf 'TPF0\001A\001A\001P\001'
  head -c 60000000 /dev/zero | tr '\000' '\010'
  printf '\000\000\000'
} >"$work/big.bin"
printf 'the old output\n' >"$work/expected"

# Waits until process $1 holds a file in folder $2 open for writing with
# some bytes in it: the temporary file, mid-write.
wait_mid_write() {
  local pid=$1 dir=$2 deadline=$((SECONDS + 60)) fd target
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    for fd in /proc/"$pid"/fd/*; do
      target=$(readlink "$fd" 2>/dev/null) || continue
      case $target in
        "$dir"/*)
          [ "$(stat -L -c %s "$fd" 2>/dev/null || echo 0)" -gt 0 ] && return 0
          ;;
      esac
    done
    sleep 0.01
  done
  return 1
}

checked=0
for signal in TERM INT HUP KILL; do
  for tool in formconv formview; do
    dir="$work/$tool-$signal"
    mkdir "$dir"
    cp "$work/expected" "$dir/out"
    printf 'a neighbour\n' >"$dir/.neighbour"
    before=$(ls -A "$dir")
    # A command started in the background of a script ignores SIGINT (and
    # the test may have been started with signals ignored): env gives the
    # tool the default actions, as a shell's foreground gives them.
    launch=(env --default-signal=HUP,INT,TERM)
    if [ "$tool" = formconv ]; then
      "${launch[@]}" "$formconv" "$work/big.bin" "$dir/out" 2>"$dir.err" &
    else
      "${launch[@]}" "$formview" replay "$form" --random 5000000 --seed 1 --out "$dir/out" \
        2>"$dir.err" &
    fi
    running=$!
    wait_mid_write "$running" "$dir" || fail "$tool did not start writing $dir/out: $(cat "$dir.err")"
    [ "$(ls -A "$dir")" = "$before" ] ||
      fail "$tool shows its output while writing it: $(ls -A "$dir" | tr '\n' ' ')"
    kill -"$signal" "$running"
    status=0
    wait "$running" || status=$?
    running=""
    expected_status=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected_status" ] ||
      fail "$tool after SIG$signal: exit status $status, expected $expected_status"
    after=$(ls -A "$dir")
    [ "$after" = "$before" ] ||
      fail "$tool after SIG$signal left: $(echo "$after" | tr '\n' ' ') (had: $(echo "$before" | tr '\n' ' '))"
    cmp -s "$work/expected" "$dir/out" || fail "$tool after SIG$signal changed the old output"
    checked=$((checked + 1))
  done
done
echo "$checked kills checked: each left its folder as it was"
rm -rf "$work"
