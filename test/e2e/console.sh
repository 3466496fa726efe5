#!/bin/sh
# verstamp.exe with a console on one standard stream and a file on the other, as a build script
# that logs one stream while its author watches the console. Each message must reach only its own
# stream: the console shows it letter for letter with its line end, the file gets it as UTF-8 with
# CR LF, and neither gets what belongs to the other. A pseudo-terminal gives the program under
# wine a console.
#   console.sh CASE EMULATOR [EMULATOR ARGS...] VERSTAMP_EXE
set -eu
case_name=$1
shift
path='Карта 地図 é.bsp'
usage='
This program needs to modify your bsp file!
Use this tool as the last compilation tool!

USAGE EXAMPLE: verstamp.exe "c:\velm\main\maps\mp_mymap.bsp"
'
upgraded='
BSP upgraded to version 47!
'

# CASE: the argument (or none), the stream that goes to a file, and the message expected.
make_map=no
case $case_name in
usage_on_the_console) args=none file_stream=1 message=$usage ;;
usage_to_a_file) args=none file_stream=2 message=$usage ;;
cant_open_on_the_console) args=$path file_stream=1 message="Can't open $path
" ;;
cant_open_to_a_file) args=$path file_stream=2 message="Can't open $path
" ;;
# wine opens Linux's /dev/full as a file that takes no byte.
cant_write_on_the_console) args='Z:\dev\full' file_stream=1 message="Can't write $args
" ;;
cant_write_to_a_file) args='Z:\dev\full' file_stream=2 message="Can't write $args
" ;;
stamped_on_the_console) args=$path file_stream=2 message=$upgraded make_map=yes ;;
stamped_to_a_file) args=$path file_stream=1 message=$upgraded make_map=yes ;;
*) echo "no such case: $case_name" >&2; exit 2 ;;
esac
# Success goes to stdout (1), every failure to stderr (2).
message_stream=2
[ "$make_map" = no ] || message_stream=1

# A folder of the case's own, so that no run sees what an earlier one left.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if [ "$make_map" = yes ]; then
    printf 'VSMP\056\0\0\0map data' >"$dir/$path"
fi

# script runs one shell command line: every word goes into it quoted, whatever it holds.
quote() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
# The terminal's own line discipline adds no CR (-onlcr): what arrives is what wine's console
# drew.
line="stty -onlcr && cd $(quote "$dir") &&"
for word in "$@"; do
    line="$line $(quote "$word")"
done
[ "$args" = none ] || line="$line $(quote "$args")"
line="$line $file_stream>file"

status=0
# script hands the line to $SHELL, which may be any login shell: this one is sh.
SHELL=/bin/sh script -qec "$line" /dev/null >"$dir/console" || status=$?

# Wine's console draws each new line as CR LF and adds its cursor and title sequences: neither is
# the tool's, so they go, and only that one CR before each line feed. Any other CR that reaches
# the screen stays and is compared. (A console shows LF and CR LF alike, on Windows as under wine:
# which of the two the tool wrote is seen in the file only.)
sed -e 's/\x1b\[[?0-9;]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' -e 's/\r$//' \
    <"$dir/console" >"$dir/shown"
if [ "$message_stream" = "$file_stream" ]; then
    printf '%s' "$message" | sed 's/$/\r/' >"$dir/file.want"
    : >"$dir/shown.want"
else
    : >"$dir/file.want"
    printf '%s' "$message" >"$dir/shown.want"
fi

failed=0
want_status=255
[ "$make_map" = no ] || want_status=0
if [ "$status" -ne "$want_status" ]; then
    echo "status $status, not $want_status" >&2
    failed=1
fi
# compare WHAT NAME: the bytes in $dir/NAME against $dir/NAME.want, shown in full when they differ.
compare() {
    cmp -s "$dir/$2" "$dir/$2.want" && return
    printf '%s (od -c):\n' "$1" >&2
    od -c "$dir/$2" >&2
    echo "and should be:" >&2
    od -c "$dir/$2.want" >&2
    failed=1
}
compare "the console shows" shown
compare "the file holds" file
if [ "$make_map" = yes ] && [ "$(od -An -tx1 -j4 -N1 "$dir/$path" | tr -d ' ')" != 2f ]; then
    echo "the map was not stamped" >&2
    failed=1
fi
exit "$failed"
