# What CI checks of the packages a build made, on whichever Debian made them. Sourced after
# .ci/common.sh, from the checkout's top folder, with set -euo pipefail, after setting:
#   version  the release's version
#   staged   an empty folder to unpack into

# The source package of the C library that a build links statically: glibc's, at the version that
# LIBC_PACKAGE was built from (a -cross package says so in its Built-Using).
libc_source() { # LIBC_PACKAGE
    local built_using
    case $1 in
    *-cross)
        built_using=$(dpkg-query -W -f='${Built-Using}' "$1")
        grep -oE '(^|, )glibc \(= [^)]+\)' <<<"$built_using" | sed 's/^, //'
        ;;
    *) dpkg-query -W -f='${source:Package} (= ${source:Version})' "$1" ;;
    esac
}

# The third-party notices that ship with a binary name exactly the components whose code the
# binary shows, none missing and none besides: a string that only that component's code holds, in
# the binary as shipped, or a symbol it defines, in the build's unstripped copy.
check_notices() { # NOTICES SHIPPED_BINARY UNSTRIPPED_BINARY NM
    local notices shown symbols named want
    notices=$(tr -d '\r' <"$1")
    shown=$(strings -a "$2")
    symbols=$("$4" "$3")
    local -a components=()
    grep -q 'GLIBC_TUNABLES' <<<"$shown" && components+=("the GNU C Library")
    grep -q 'St9exception' <<<"$shown" && components+=("libstdc++, the GNU C++ Library")
    grep -q ' _Unwind_RaiseException$' <<<"$symbols" && components+=("libgcc, GCC's runtime library")
    grep -q 'Mingw-w64 runtime failure' <<<"$shown" && components+=("the mingw-w64 runtime")
    grep -q 'winpthreads' <<<"$shown" && components+=("winpthreads")
    ((${#components[@]})) || { echo "$2: no component recognised in it" >&2; return 1; }
    # The listing of what it holds: "- NAME" lines, each followed by where it came from, up to
    # the listing of the libraries it loads at run time, if any.
    named=$(awk '/libraries of the system it runs on/ { exit }
        /^- / { name = substr($0, 3); next } name != "" && /^  from: / { print name }
        { name = "" }' <<<"$notices" | LC_ALL=C sort)
    want=$(printf '%s\n' "${components[@]}" | LC_ALL=C sort)
    [ "$named" = "$want" ] ||
        { printf '%s names:\n%s\nbut %s holds:\n%s\n' "$1" "$named" "$2" "$want" >&2; return 1; }
    # The licence texts appended are those of the components named, and no others.
    local texts
    texts=$(grep -oE '^======== /usr/share/common-licenses/[^ ]+ ========' <<<"$notices" |
        sed 's|.*/||; s/ .*//' | sort | tr '\n' ' ')
    local want=""
    if grep -qxE -- "(libgcc, GCC's runtime library|libstdc\+\+, the GNU C\+\+ Library)" <<<"$named"; then
        want+="GPL-3 "
    fi
    if grep -qxF -- "the GNU C Library" <<<"$named"; then
        want+="LGPL-2.1 "
    fi
    [ "$texts" = "$want" ] ||
        { echo "$1 appends the licence texts '$texts', not '$want'" >&2; return 1; }
}

# A CMake cache entry of a build.
cache() { # BUILD_DIR NAME
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
# A file's ELF class, byte order and machine as file(1) shows them: "ELF 64-bit LSB, ARM aarch64".
elf_label() { # FILE
    file -b "$1" | sed -E 's/ (relocatable|executable|pie executable),/,/' | cut -d, -f1-2
}

# A Linux build's packages, checked against facts read back from the build itself, never from a
# list of machines nor as the build works them out: the C library its compiler links, the Debian
# package and architecture that installed that, and the processor its configure found. What they
# hold, for which machine, their checksums, and lintian with no error and no warning. (Listings are
# read whole first: grep -q stopping early would break the pipe under pipefail.)
check_linux_packages() { # BUILD_DIR [PROGRAM: where a multi-configuration build linked it]
    local dir=$1 program=${2:-$1/verstamp} cxx crt1 owner architecture processor libc_package
    local deb tgz folder listing file
    local built_using want_source notices
    local -a flags
    cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake)
    read -r -a flags <<<"$(cache "$dir" CMAKE_CXX_FLAGS) $(cache "$dir" CMAKE_EXE_LINKER_FLAGS)"
    processor=$(sed -n 's/^set(CMAKE_SYSTEM_PROCESSOR "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeSystem.cmake)
    crt1=$(realpath "$("$cxx" "${flags[@]}" -print-file-name=crt1.o)")
    # The package that installed the C library, and the architecture dpkg installed it for
    # (libc6-dev:amd64), or that Debian names its cross package by (libc6-dev-armhf-cross).
    owner=$(dpkg-query --search "$crt1" | head -n 1)
    owner=${owner%%: *}
    libc_package=${owner%%:*}
    case $owner in
    *:*) architecture=${owner#*:} ;;
    *-cross) architecture=$(sed -E 's/^.*-([a-z0-9]+)-cross$/\1/' <<<"$owner") ;;
    *) architecture="" ;;
    esac
    [ -n "$architecture" ] && [ -n "$processor" ] && [ -n "$libc_package" ] ||
        { echo "$dir: no machine facts ($architecture, $processor, $libc_package)" >&2; return 1; }
    deb="$dir/verstamp_${version}_$architecture.deb"
    tgz="$dir/verstamp-${version}-Linux-$processor.tar.gz"
    folder="verstamp-${version}-Linux-$processor"
    echo "ci: $dir: $architecture, $processor, $(elf_label "$program"), C library from $libc_package" >&2
    # The program is built for the machine of the C library it was linked with, statically.
    [ "$(elf_label "$program")" = "$(elf_label "$crt1")" ] ||
        { echo "$program: $(elf_label "$program"), not $(elf_label "$crt1")" >&2; return 1; }
    # Where ELF records the processor a program needs (ARM's Tag_CPU_arch), it is the one its C
    # library was built for: nothing in it asks for a newer one than the machine's oldest.
    local needs want_needs
    needs=$(readelf -A "$program" | grep -m1 'Tag_CPU_arch:' || true)
    want_needs=$(readelf -A "$crt1" | grep -m1 'Tag_CPU_arch:' || true)
    [ "$needs" = "$want_needs" ] ||
        { echo "$program: needs '$needs', its C library '$want_needs'" >&2; return 1; }
    file -b "$program" | grep -qE "static(ally|-pie) linked" ||
        { echo "$program: $(file -b "$program")" >&2; return 1; }
    listing=$(dpkg-deb -c "$deb")
    for file in bin/verstamp share/man/man1/verstamp.1.gz share/doc/verstamp/copyright \
        share/doc/verstamp/changelog.gz share/lintian/overrides/verstamp; do
        grep -q " ./usr/$file\$" <<<"$listing" || { echo "$deb lacks /usr/$file" >&2; return 1; }
    done
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] ||
        { echo "$deb is not for $architecture" >&2; return 1; }
    # Statically linked: no Depends; Built-Using names the C library's source, at the version
    # linked, and so do the notices' instructions for getting it.
    [ -z "$(dpkg-deb -f "$deb" Depends)" ] || { echo "$deb has a Depends" >&2; return 1; }
    built_using=$(dpkg-deb -f "$deb" Built-Using)
    want_source=$(libc_source "$libc_package")
    [ -n "$want_source" ] || { echo "no glibc source found for $libc_package" >&2; return 1; }
    [ "$built_using" = "$want_source" ] ||
        { echo "$deb: Built-Using '$built_using', not '$want_source'" >&2; return 1; }
    listing=$(tar -tzf "$tgz")
    for file in bin/verstamp share/man/man1/verstamp.1.gz share/doc/verstamp/LICENSE \
        share/doc/verstamp/THIRD-PARTY-NOTICES.txt; do
        grep -q "^$folder/$file\$" <<<"$listing" || { echo "$tgz lacks $file" >&2; return 1; }
    done
    tar -xzf "$tgz" -C "$staged"
    check_stripped "$staged/$folder/bin/verstamp"
    notices="$staged/$folder/share/doc/verstamp/THIRD-PARTY-NOTICES.txt"
    check_notices "$notices" "$staged/$folder/bin/verstamp" "$program" "$(cache "$dir" CMAKE_NM)"
    # The C library's exact source, at the place that keeps every version Debian published.
    local snapshot
    snapshot=$(sed 's|^\([^ ]*\) (= \(.*\))$|https://snapshot.debian.org/package/\1/\2/|; s/+/%2B/g' \
        <<<"$want_source")
    grep -qxF "$snapshot" "$notices" ||
        { echo "$notices does not say where $want_source is kept: $snapshot" >&2; return 1; }
    check_copyright "$deb"
    check_changelog "$deb"
    grep -qx ' GCC RUNTIME LIBRARY EXCEPTION' "$staged/copyright" ||
        { echo "$deb: its copyright file lacks the GCC Runtime Library Exception" >&2; return 1; }
    (cd "$dir" && sha256sum --check --strict ./*.sha256)
    lintian --fail-on error,warning "$deb"
}

# The .deb's changelog says what CHANGELOG.md says, word for word, in Debian's layout: a ${NAME} or
# an @NAME@ there is text, never a value of the build's.
check_changelog() { # DEB
    local want got
    want=$(sed -n 's/`//g; /^- /{s/^- /  * /p;d;}; s/^  \(.\)/    \1/p' CHANGELOG.md)
    got=$(dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/verstamp/changelog.gz | gzip -d |
        grep -E '^(  \* |    )')
    [ "$got" = "$want" ] || { echo "$1: its changelog is not CHANGELOG.md's words:" >&2
        diff <(echo "$want") <(echo "$got") >&2; return 1; }
}

# The program a package ships is stripped, as docs/building.md says: read from the file shipped.
check_stripped() { # PROGRAM
    local sections
    sections=$(LC_ALL=C readelf -S -W "$1")
    if grep -q ' \.symtab ' <<<"$sections"; then
        echo "$1 is shipped with its symbol table" >&2
        return 1
    fi
}

# The copyright file stands on its own on the machine that installs the package: it names no file
# but those every Debian system has in common-licenses. Leaves it in $staged/copyright.
check_copyright() { # DEB
    local file
    dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/verstamp/copyright >"$staged/copyright"
    file=$(grep -oE "(^|[ \`'])/(usr|etc|var|opt|lib|home)/[^ '\`]*" "$staged/copyright" |
        sed "s/^[ \`']//" | grep -v '^/usr/share/common-licenses/' || true)
    [ -z "$file" ] || { echo "$1: its copyright file names $file" >&2; return 1; }
}

# Every machine that a preset cross-builds for has its row in the README's table of machines, and
# every row that is tested under qemu has its preset.
check_machine_rows() {
    local presets rows
    presets=$(cmake -P .ci/machines.cmake | sort)
    rows=$(readme_machines | awk -F'\t' '$2 ~ /^every test, under qemu/ { print $1 }' | sort)
    [ -n "$presets" ] && [ "$presets" = "$rows" ] ||
        { printf 'presets:\n%s\nREADME rows:\n%s\n' "$presets" "$rows" >&2; return 1; }
}

# Each Linux machine's tests run as the processor that its README row names in brackets, and as
# qemu's default where the row names none: read back from the tests that its build registered,
# every run under qemu included, never from the presets.
check_processor_rows() { # PRESET...
    local preset tested named tests ran bare
    for preset; do
        tested=$(readme_machines | awk -F'\t' -v preset="$preset" '$1 == preset { print $2 }')
        [ -n "$tested" ] && [ "$(wc -l <<<"$tested")" -eq 1 ] ||
            { echo "README.md has no one row for the $preset preset" >&2; return 1; }
        named=$(grep -oE '\(`[^`]+`\)' <<<"$tested" | tr -d '()`' || true)
        tests=$(ctest --test-dir "build/$preset" -N -V)
        ran=$(grep -oE 'QEMU_CPU=[^ ]+|"-cpu" "[^"]+"' <<<"$tests" |
            sed -E 's/^QEMU_CPU=//; s/^"-cpu" "(.*)"$/\1/' | sort -u || true)
        [ "$ran" = "$named" ] || { printf '%s: the README row names the processor "%s", its tests run as "%s"\n' \
            "$preset" "$named" "$(tr '\n' ' ' <<<"$ran")" >&2; return 1; }
        bare=$(grep -E '^[0-9]+: Test command: [^ ]*/qemu-[^ ]+ ' <<<"$tests" | grep -vF '"-cpu"' || true)
        [ -z "$named" ] || [ -z "$bare" ] ||
            { printf '%s: tests run under qemu as its default processor:\n%s\n' "$preset" "$bare" >&2; return 1; }
        echo "ci: $preset: its tests run as ${named:-the default processor of qemu}, as its README row says" >&2
    done
}

# The Windows build's ZIP: exactly the four files the README promises, in one folder, the text
# files with Windows line ends, and notices that name what verstamp.exe holds.
check_windows_zip() { # BUILD_DIR
    local zip="$1/verstamp-${version}-win64.zip" folder="verstamp-${version}-win64" listing text
    (cd "$1" && sha256sum --check --strict ./*.sha256)
    listing=$(unzip -Z1 "$zip" | sort)
    [ "$listing" = "$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.md" \
        "$folder/THIRD-PARTY-NOTICES.txt" "$folder/verstamp.exe")" ] ||
        { printf '%s holds:\n%s\n' "$zip" "$listing" >&2; return 1; }
    unzip -q "$zip" -d "$staged"
    local header
    header=$(x86_64-w64-mingw32-objdump -f "$staged/$folder/verstamp.exe")
    if grep -q HAS_SYMS <<<"$header"; then
        echo "$zip: verstamp.exe is shipped with its symbol table" >&2
        return 1
    fi
    # The README and the licence are the sources' own texts, with CR LF.
    cmp <(tr -d '\r' <"$staged/$folder/README.md") README.md
    cmp <(tr -d '\r' <"$staged/$folder/LICENSE.txt") LICENSE
    for text in LICENSE.txt README.md THIRD-PARTY-NOTICES.txt; do
        # Every line feed comes after a carriage return.
        if [ "$(tr -cd '\n' <"$staged/$folder/$text" | wc -c)" -ne \
            "$(grep -c $'\r$' "$staged/$folder/$text")" ]; then
            echo "$zip: $text has a line that does not end in CR LF" >&2
            return 1
        fi
    done
    check_notices "$staged/$folder/THIRD-PARTY-NOTICES.txt" "$staged/$folder/verstamp.exe" \
        "$1/verstamp.exe" x86_64-w64-mingw32-nm
    grep -qF 'MIT licence (LICENSE.txt)' "$staged/$folder/THIRD-PARTY-NOTICES.txt" ||
        { echo "$zip: its notices do not name LICENSE.txt" >&2; return 1; }
}

# A build that loads some of its libraries at run time: the .deb depends on them, holds and says
# nothing that only a static build may, and the notices name exactly what the binary holds.
check_loading_package() { # BUILD_DIR HOLDS (yes where it holds some components, as well) [PROGRAM]
    local dir=$1 program=${3:-$1/verstamp} deb tgz folder listing
    deb=$(echo "$dir"/verstamp_"${version}"_*.deb)
    tgz=$(echo "$dir"/verstamp-"${version}"-Linux-*.tar.gz)
    folder=$(basename "$tgz" .tar.gz)
    file -b "$program" | grep -q "dynamically linked" ||
        { echo "$program: $(file -b "$program")" >&2; return 1; }
    [ -n "$(dpkg-deb -f "$deb" Depends)" ] || { echo "$deb has no Depends" >&2; return 1; }
    [ -z "$(dpkg-deb -f "$deb" Built-Using)" ] ||
        { echo "$deb: Built-Using '$(dpkg-deb -f "$deb" Built-Using)'" >&2; return 1; }
    listing=$(dpkg-deb -c "$deb")
    if grep -q ' ./usr/share/lintian/overrides/' <<<"$listing"; then
        echo "$deb carries a lintian override for a static binary" >&2
        return 1
    fi
    check_copyright "$deb"
    if grep -q 'statically' "$staged/copyright"; then
        echo "$deb: its copyright file says the program is linked statically" >&2
        return 1
    fi
    tar -xzf "$tgz" -C "$staged"
    check_stripped "$staged/$folder/bin/verstamp"
    local notices="$staged/$folder/share/doc/verstamp/THIRD-PARTY-NOTICES.txt"
    if grep -q 'statically' "$notices" || ! grep -qx -- '- the GNU C Library' "$notices"; then
        echo "$tgz: its notices do not say what the program loads at run time" >&2
        return 1
    fi
    if [ "$2" = yes ]; then
        grep -q '^ Free Software Foundation, Inc. and others: libstdc++' "$staged/copyright" ||
            { echo "$deb: its copyright file does not name libstdc++" >&2; return 1; }
        check_notices "$notices" "$staged/$folder/bin/verstamp" "$program" "$(cache "$dir" CMAKE_NM)"
    elif ! grep -q '^linked dynamically: it holds no other' "$notices"; then
        echo "$notices: says the program holds some components" >&2
        return 1
    fi
    (cd "$dir" && sha256sum --check --strict ./*.sha256)
    lintian --fail-on error,warning "$deb"
}
