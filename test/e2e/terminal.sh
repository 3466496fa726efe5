#!/bin/sh
# verstamp on a terminal, as a person at a console runs it, traced by strace: each message leaves
# in one write(2) there too, where the C library would buffer a terminal by lines and send a
# message's empty first line apart. The texts are written here as strace shows them.
#   terminal.sh VERSTAMP
set -eu
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'VSMP\056\0\0\0map data' >"$dir/map.bsp"

# script runs one shell command line: every word goes into it quoted, whatever it holds.
quote() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
failed=0
# case NAME ARGS...: the tool run with ARGS on a terminal; its writes to stdout and stderr, as
# strace shows them without their lengths, must be $dir/NAME.want's lines.
case_() {
    name=$1
    shift
    line="cd $(quote "$dir") && strace -qq -s 256 -e trace=write -o trace"
    # LeakSanitizer cannot run under ptrace; a sanitized build keeps its leak check elsewhere.
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        line="$line -E $(quote "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0")"
    fi
    line="$line -- $(quote "$tool")"
    for word in "$@"; do
        line="$line $(quote "$word")"
    done
    # script hands the line to $SHELL, which may be any login shell: this one is sh.
    SHELL=/bin/sh script -qec "$line" /dev/null >/dev/null || true
    grep -E '^write\([12],' "$dir/trace" | sed -E 's/, [0-9]+\) += .*$//' >"$dir/$name.seen" || true
    if ! cmp -s "$dir/$name.seen" "$dir/$name.want"; then
        echo "$name: the writes on a terminal were:" >&2
        cat "$dir/$name.seen" >&2
        echo "and should be:" >&2
        cat "$dir/$name.want" >&2
        failed=1
    fi
}

cat >"$dir/stamped.want" <<'WANT'
write(1, "\nBSP upgraded to version 47!\n"
WANT
case_ stamped map.bsp
cat >"$dir/cant_open.want" <<'WANT'
write(2, "Can't open missing.bsp\n"
WANT
case_ cant_open missing.bsp
cat >"$dir/usage.want" <<'WANT'
write(2, "\nThis program needs to modify your bsp file!\n"
write(2, "Use this tool as the last compilation tool!\n"
write(2, "\nUSAGE EXAMPLE: verstamp.exe \"c:\\velm\\main\\maps\\mp_mymap.bsp\"\n"
WANT
case_ usage
exit "$failed"
