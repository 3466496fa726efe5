#!/bin/sh
# verstamp.exe writing to a console, not a pipe or a file: the path must still show letter for
# letter. A pseudo-terminal gives the program under wine a console.
#   console.sh EMULATOR [EMULATOR ARGS...] VERSTAMP_EXE
set -eu
path='Карта 地図 é.bsp'

# script runs one shell command line: every word goes into it quoted, whatever it holds.
quote() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
line=''
for word in "$@" "$path"; do
    line="$line $(quote "$word")"
done

status=0
shown=$(script -qec "$line" /dev/null) || status=$?
# The terminal's own line ends and wine's cursor sequences are not the tool's.
shown=$(printf '%s' "$shown" | tr -d '\r' | sed 's/\x1b\[[?0-9;]*[A-Za-z]//g')
if [ "$shown" != "Can't open $path" ] || [ "$status" -ne 255 ]; then
    printf 'status %s, shown:\n%s\n' "$status" "$shown" >&2
    exit 1
fi
