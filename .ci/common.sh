# What the CI scripts share. Sourced from the checkout's top folder, with set -euo pipefail.

# fail WORDS...: the script stops, naming itself and saying why.
fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# build_version BUILD_DIR: the release's version, as the build's configure wrote it for cpack.
build_version() {
    sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"
}
# build_packages BUILD_DIR: the names of the build's packages, one a line, as its configure gave
# them.
build_packages() {
    sed -n 's/^set(CPACK_VERSTAMP_PACKAGE_NAMES "\(.*\)")$/\1/p' "$1/CPackConfig.cmake" | tr ';' '\n'
}

# readme_machines: the README's table of machines, a row a line: the preset, what the row says of
# the tests, and the packages it names besides the install line, separated by tabs.
readme_machines() {
    sed -n 's/^| [^|]* | [^|]* | \([^|]*\) | `\([^`]*\)`\(: `\([^`]*\)`\)\? |$/\2\t\1\t\4/p' README.md
}
# needs PRESET: the packages that the README's row for PRESET names.
needs() {
    readme_machines | awk -F'\t' -v preset="$1" '$1 == preset { print $3 }'
}

# readme_lines: the README's lines that a new user runs first: install_line, the first line of its
# first sh block, and commands, the two `cmake --workflow` lines of its second.
readme_lines() {
    install_line=$(sh_block 1 | head -n 1)
    commands=$(sh_block 2 | grep '^cmake --workflow')
    [ -n "$install_line" ] && [ "$(wc -l <<<"$commands")" -eq 2 ] && [ -n "$(needs windows)" ] &&
        [ -n "$(needs armhf)" ] && [ -n "$(needs release)" ] ||
        { echo "the README's commands were not found" >&2; return 1; }
}
sh_block() { # N: the lines of the README's Nth ```sh block, without its fences
    awk -v n="$1" '/^```sh$/ { block++; inside = 1; next } /^```$/ { inside = 0; next }
        inside && block == n' README.md
}
