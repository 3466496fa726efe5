# What the CI scripts share. Sourced from the checkout's top folder, with set -euo pipefail.

# fail WORDS...: the script stops, naming itself and saying why.
fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# configured BUILD_DIR NAME: what the build's configure handed to the scripts that link and pack
# (packaging/configured.cmake), one value a line.
configured() {
    sed -n "s/^set($2 \\[=\\[\\(.*\\)\\]=\\])\$/\\1/p" "$1/packaging/configured.cmake" | tr ';' '\n'
}
# build_version BUILD_DIR: the release's version.
build_version() {
    configured "$1" VERSION
}
# build_packages BUILD_DIR: the names of the build's packages, one a line.
build_packages() {
    configured "$1" PACKAGES
}

# os_release: the system that builds, as /etc/os-release names it: "ID VERSION_ID", the version
# empty where it has none (testing and unstable). Read here, not from the build's reading of it.
os_release() {
    (. /etc/os-release && echo "$ID ${VERSION_ID:-}")
}

# components: packaging/components.tsv's rows, without its comments, its fields separated by tabs:
# name, licence, debian, holder, source, texts, paragraph, excerpt, marker, pattern, spdx.
components() {
    grep -v '^#' packaging/components.tsv
}

# readme_machines: the README's table of machines, a row a line: the preset, what the row says of
# the tests, the packages it names besides the install line, and the Debian architecture that apt
# must know for it, separated by tabs.
readme_machines() {
    sed -n 's/^| [^|]* | [^|]* | \([^|]*\) | `\([^`]*\)`\(: `\([^`]*\)`\)\?\(; architecture `\([^`]*\)`\)\? |$/\2\t\1\t\4\t\6/p' README.md
}
# needs PRESET: the packages that the README's row for PRESET names.
needs() {
    readme_machines | awk -F'\t' -v preset="$1" '$1 == preset { print $3 }'
}
# architecture PRESET: the architecture that the README's row for PRESET has apt know, if any.
architecture() {
    readme_machines | awk -F'\t' -v preset="$1" '$1 == preset { print $4 }'
}

# readme_lines: the README's lines that a new user runs first: install_line, the first line of its
# first sh block, and commands, the two `cmake --workflow` lines of its second.
readme_lines() {
    install_line=$(sh_block 1 | head -n 1)
    commands=$(sh_block 2 | grep '^cmake --workflow')
    [ -n "$install_line" ] && [ "$(wc -l <<<"$commands")" -eq 2 ] && [ -n "$(needs windows)" ] &&
        [ -n "$(needs armhf)" ] && [ -n "$(needs release)" ] ||
        fail "the README's commands were not found"
}
sh_block() { # N: the lines of the README's Nth ```sh block, without its fences
    awk -v n="$1" '/^```sh$/ { block++; inside = 1; next } /^```$/ { inside = 0; next }
        inside && block == n' README.md
}

# What the package cases share, once the caller has set work, a scratch folder of its own.
# must_fail WHAT COMMAND...: COMMAND must fail; its output is kept for said, and shown if it does
# not fail.
must_fail() {
    if "${@:2}" >"$work/log" 2>&1; then
        cat "$work/log" >&2
        fail "$1 did not fail"
    fi
}
# said TEXT: the last failure said it (CMake wraps its messages at blanks).
said() {
    local log
    log=$(tr -s ' \n' '  ' <"$work/log")
    grep -qF -- "$1" <<<"$log" || { cat "$work/log" >&2; fail "no \"$1\""; }
}
# no_packages BUILD_DIR: none of the packages that its configure names, nor a checksum, is there.
no_packages() {
    local package
    for package in $(build_packages "$1"); do
        [ ! -e "$1/$package" ] && [ ! -e "$1/$package.sha256" ] ||
            fail "$1/$package or its checksum is left after a failure"
    done
}
# clone_and_build FOLDER PRESET [CONFIGURE ARGS...]: a clone of this commit at FOLDER, configured
# by PRESET with the args, built, without its tests and source release, which the presets' own
# runs cover.
clone_and_build() {
    git clone --quiet . "$1"
    (cd "$1" && cmake --preset "$2" --no-warn-unused-cli -DVERSTAMP_BUILD_TESTS=OFF -DVERSTAMP_SOURCE_TARBALL=OFF \
        "${@:3}" >/dev/null && cmake --build --preset "$2" >/dev/null)
}
# packed BUILD_DIR [CPACK ARGS...]: cpack in the build folder, quietly.
packed() {
    (cd "$1" && cpack "${@:2}" >/dev/null)
}
# inject FILE... -- COMMAND...: runs COMMAND with every write to each FILE failing with ENOSPC, even
# one whose error only shows at close.
inject() {
    local -a paths=()
    while [ "$1" != -- ]; do
        paths+=(-P "$1")
        shift
    done
    strace -f -o /dev/null "${paths[@]}" -e trace=write,writev,pwrite64 \
        -e inject=write,writev,pwrite64:error=ENOSPC -- "${@:2}"
}
