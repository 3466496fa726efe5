# What CI checks of the packages a build made, on whichever Debian made them. Sourced by .ci/run
# and .ci/debian13, from the checkout's top folder, with set -euo pipefail, after setting:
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
    # The listing: "- NAME" lines, each followed by where it came from.
    named=$(awk '/^- / { name = substr($0, 3); next } name != "" && /^  from: / { print name }
        { name = "" }' <<<"$notices" | LC_ALL=C sort)
    want=$(printf '%s\n' "${components[@]}" | LC_ALL=C sort)
    [ "$named" = "$want" ] ||
        { printf '%s names:\n%s\nbut %s holds:\n%s\n' "$1" "$named" "$2" "$want" >&2; return 1; }
    # The licence texts appended are those of the components named, and no others.
    local texts
    texts=$(grep -oE '^======== /usr/share/common-licenses/[^ ]+ ========' <<<"$notices" |
        sed 's|.*/||; s/ .*//' | sort | tr '\n' ' ')
    local want=""
    if grep -qxE -- "- (libgcc, GCC's runtime library|libstdc\+\+, the GNU C\+\+ Library)" <<<"$notices"; then
        want+="GPL-3 "
    fi
    if grep -qxF -- "- the GNU C Library" <<<"$notices"; then
        want+="LGPL-2.1 "
    fi
    [ "$texts" = "$want" ] ||
        { echo "$1 appends the licence texts '$texts', not '$want'" >&2; return 1; }
}

# A Linux build's packages: what they hold, for which machine, their checksums, and lintian with no
# error and no warning. (Listings are read whole first: grep -q stopping early would break the
# pipe under pipefail.)
check_linux_packages() { # BUILD_DIR DEBIAN_ARCHITECTURE MACHINE FILE_SAYS LIBC_PACKAGE TRIPLE
    local deb="$1/verstamp_${version}_$2.deb" tgz="$1/verstamp-${version}-Linux-$3.tar.gz"
    local folder="verstamp-${version}-Linux-$3" listing file built_using want_source notices
    listing=$(dpkg-deb -c "$deb")
    for file in bin/verstamp share/man/man1/verstamp.1.gz share/doc/verstamp/copyright \
        share/doc/verstamp/changelog.gz share/lintian/overrides/verstamp; do
        grep -q " ./usr/$file\$" <<<"$listing" || { echo "$deb lacks /usr/$file" >&2; return 1; }
    done
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$2" ] || { echo "$deb is not for $2" >&2; return 1; }
    # Statically linked: Built-Using names the C library's source, at the version linked, and so
    # do the notices' instructions for getting it.
    built_using=$(dpkg-deb -f "$deb" Built-Using)
    want_source=$(libc_source "$5")
    [ -n "$want_source" ] || { echo "no glibc source found for $5" >&2; return 1; }
    [ "$built_using" = "$want_source" ] ||
        { echo "$deb: Built-Using '$built_using', not '$want_source'" >&2; return 1; }
    listing=$(tar -tzf "$tgz")
    for file in bin/verstamp share/man/man1/verstamp.1.gz share/doc/verstamp/LICENSE \
        share/doc/verstamp/THIRD-PARTY-NOTICES.txt; do
        grep -q "^$folder/$file\$" <<<"$listing" || { echo "$tgz lacks $file" >&2; return 1; }
    done
    tar -xzf "$tgz" -C "$staged"
    notices="$staged/$folder/share/doc/verstamp/THIRD-PARTY-NOTICES.txt"
    check_notices "$notices" "$staged/$folder/bin/verstamp" "$1/verstamp" "$6-nm"
    # The C library's exact source, at the place that keeps every version Debian published.
    local snapshot
    snapshot=$(sed 's|^\([^ ]*\) (= \(.*\))$|https://snapshot.debian.org/package/\1/\2/|; s/+/%2B/g' \
        <<<"$want_source")
    grep -qxF "$snapshot" "$notices" ||
        { echo "$notices does not say where $want_source is kept: $snapshot" >&2; return 1; }
    # The copyright file stands on its own on the machine that installs the package: it names no
    # file but those every Debian system has in common-licenses, and holds the GCC runtime's
    # exception, which is not among them.
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/verstamp/copyright >"$staged/copyright"
    file=$(grep -oE "(^|[ \`'])/(usr|etc|var|opt|lib|home)/[^ '\`]*" "$staged/copyright" |
        sed "s/^[ \`']//" | grep -v '^/usr/share/common-licenses/' || true)
    [ -z "$file" ] || { echo "$deb: its copyright file names $file" >&2; return 1; }
    grep -qx ' GCC RUNTIME LIBRARY EXCEPTION' "$staged/copyright" ||
        { echo "$deb: its copyright file lacks the GCC Runtime Library Exception" >&2; return 1; }
    file -b "$1/verstamp" | grep -q "$4.*statically linked" ||
        { echo "$1/verstamp: $(file -b "$1/verstamp")" >&2; return 1; }
    (cd "$1" && sha256sum --check --strict ./*.sha256)
    lintian --fail-on error,warning "$deb"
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

# A distributor's dynamic build: the .deb makes no claim that only a static build may make.
check_dynamic_package() { # BUILD_DIR DEBIAN_ARCHITECTURE MACHINE
    local deb="$1/verstamp_${version}_$2.deb" tgz="$1/verstamp-${version}-Linux-$3.tar.gz" listing
    local notices="verstamp-${version}-Linux-$3/share/doc/verstamp/THIRD-PARTY-NOTICES.txt"
    file -b "$1/verstamp" | grep -q "dynamically linked" ||
        { echo "$1/verstamp: $(file -b "$1/verstamp")" >&2; return 1; }
    [ -z "$(dpkg-deb -f "$deb" Built-Using)" ] ||
        { echo "$deb: Built-Using '$(dpkg-deb -f "$deb" Built-Using)'" >&2; return 1; }
    [ -n "$(dpkg-deb -f "$deb" Depends)" ] || { echo "$deb has no Depends" >&2; return 1; }
    listing=$(dpkg-deb -c "$deb")
    if grep -q ' ./usr/share/lintian/overrides/' <<<"$listing"; then
        echo "$deb carries a lintian override for a static binary" >&2
        return 1
    fi
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/verstamp/copyright >"$staged/copyright"
    if grep -q 'statically' "$staged/copyright"; then
        echo "$deb: its copyright file says the program is linked statically" >&2
        return 1
    fi
    tar -xzf "$tgz" -C "$staged" "$notices"
    if grep -q 'statically' "$staged/$notices" || ! grep -qx -- '- the GNU C Library' "$staged/$notices"; then
        echo "$tgz: its notices do not say what the program loads at run time" >&2
        return 1
    fi
    lintian --fail-on error,warning "$deb"
}
