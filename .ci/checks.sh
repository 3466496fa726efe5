# What CI checks of the packages a build made, on whichever Debian made them. Sourced after
# .ci/common.sh, from the checkout's top folder, with set -euo pipefail, after setting:
#   version  the release's version
#   staged   an empty folder to unpack into

# These checks read the facts they expect on their own, from the link map, dpkg, apt and
# /etc/os-release: a check that took them from what the build's statements wrote could not fail
# when the statements are wrong. Where a reading is the build's too, it stays written here again
# on purpose. One fact comes from the statements: which component each source brings, as the
# notices list them, for the licences expected of each source in the SBOM and the sources expected
# in Built-Using; check_notices judges those notices first, against the markers in the binary.

# A Debian version as a package URL spells it: its + and : as %2B and %3A.
url_encoded() { # VERSION
    local version=${1//+/%2B}
    echo "${version//:/%3A}"
}

# The Debian source packages whose code the program that BUILD_DIR linked holds, with their
# versions, "SOURCE<tab>VERSION" a line: each archive and start-up object that its link map names
# from outside the build's own objects, the package that installed it (in the build's system root,
# with its dpkg database, where it came from there), and that package's source; a cross toolchain's
# package, versioned VERSIONcrossN, holds the code of the source its Built-Using names at VERSION.
linked_sources() { # BUILD_DIR
    local dir=$1 sysroot file name owner package version source built_using entry
    local -a dpkg_query
    sysroot=$(configured "$dir" SYSROOT)
    sed -n 's|^\(/[^(]*\.a\)(.*|\1|p; s|^LOAD \(/.*\.o\)$|\1|p' "$dir/verstamp.map" | sort -u |
        while IFS= read -r file; do
            # Link-time optimisation's objects, the program's own code, are gone by now.
            [ -e "$file" ] || continue
            name=$(realpath "$file") dpkg_query=(dpkg-query)
            if [ -n "$sysroot" ] && [ "${name#"$sysroot"/}" != "$name" ]; then
                name=/${name#"$sysroot"/} dpkg_query+=("--root=$sysroot")
            fi
            owner=$("${dpkg_query[@]}" --search "$name" 2>/dev/null ||
                "${dpkg_query[@]}" --search "${name#/usr}" 2>/dev/null) ||
                fail "$dir/verstamp.map names $file, which no Debian package installed"
            package=${owner%%: *}
            IFS=$'\t' read -r version source built_using < <("${dpkg_query[@]}" --show \
                --showformat='${Version}\t${source:Package} ${source:Version}\t${Built-Using}\n' "$package")
            if [[ $version =~ ^(.+)cross[0-9]+$ ]]; then
                entry=$(tr ',' '\n' <<<"$built_using" | grep -F "(= ${BASH_REMATCH[1]})" | head -n 1)
                [ -n "$entry" ] || fail "$package $version names no source at ${BASH_REMATCH[1]} in its Built-Using"
                source=$(sed -E 's/^ *([^ ]+) \(= (.*)\)$/\1 \2/' <<<"$entry")
            fi
            printf '%s\t%s\n' "${source% *}" "${source#* }"
        done | LC_ALL=C sort -u
}

# The C library that Debian serves for ARCHITECTURE on this machine now, as glibc's source and
# version, or nothing where apt knows no package of it.
served_libc_source() { # ARCHITECTURE
    { apt-cache show --no-all-versions "libc6-dev:$1" 2>/dev/null || true; } | awk '
        /^Source: / { source = $2; if (NF > 2) { version = $3; gsub(/[()]/, "", version) } }
        /^Version: / { binary = $2 }
        END { if (binary != "") printf "%s (= %s)\n", source, version ? version : binary }'
}

# held_listing NOTICES: the notices' listing of what the program holds, a line for each component:
# its NAME, and the "from:" line that names the packages it came from, tab-separated.
held_listing() {
    tr -d '\r' <"$1" | awk '/libraries of the system it runs on/ { done = 1 } done { next }
        /^- / { name = substr($0, 3); next }
        name != "" && /^  from: / { print name "\t" $0 }
        { name = "" }'
}
# held_sources NOTICES: the source each component the notices list was built from, a line each:
# NAME and SOURCE, tab-separated, read from "(Debian source package SOURCE VERSION)" or from the
# ", built from SOURCE VERSION" after it.
held_sources() {
    held_listing "$1" | awk -F'\t' '{
        line = $2
        while (match(line, /\(Debian source package [^ ]+ [^)]+\)(, built from [^ ]+ [^ ,]+)?/)) {
            origin = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
            if (origin ~ /built from /) { sub(/.*built from /, "", origin) }
            else { sub(/^\(Debian source package /, "", origin) }
            split(origin, part, " "); print $1 "\t" part[1]
        } }'
}

# The Debian packages, with their versions, that installed the programs whose versions shape a
# build's bytes besides the compiler, "PACKAGE<tab>VERSION" a line: the linker that the compiler
# runs, the build's strip, the CMake that configured it, and the packers of its packages.
build_tools() { # BUILD_DIR
    local program path owner linker
    local -a programs
    linker=$("$(configured "$1" COMPILER)" -print-prog-name=ld) || fail "$1: its compiler names no linker"
    programs=("$linker" "$(configured "$1" STRIP)" "$(cache "$1" CMAKE_COMMAND)")
    if [ -n "$(configured "$1" WINDOWS)" ]; then
        programs+=(zip)
    else
        programs+=(dpkg-deb dpkg-gencontrol tar gzip)
    fi
    for program in "${programs[@]}"; do
        path=$(command -v "$program") || fail "$program is not installed"
        owner=$(dpkg-query --search "$(realpath "$path")" 2>/dev/null || dpkg-query --search "$path" 2>/dev/null ||
            dpkg-query --search "$(realpath "$path" | sed 's|^/usr||')") || fail "no Debian package installed $path"
        dpkg-query --show --showformat='${Package}\t${Version}\n' "${owner%%: *}"
    done
}

# The SBOM that a package ships, against its build: CycloneDX's own validator passes it, strictly
# (.ci/sbom, which npm ci installs from its lockfile); it gives the hashes of the program as
# shipped; its components are the sources that the link holds, at their versions, under the
# licences that packaging/components.tsv gives the components the notices list of each, with the
# package URLs of those sources on this system, and the program depends on each; it names this
# system, where it has a version, as the operating system; and every scanner, by its own reading
# of an SBOM (.ci/sbom/check.mjs), matches exactly those sources under this system's release. On
# Linux the compiler it names is the GCC whose version the program's own objects record. A .deb's
# Built-Using names exactly those sources whose rows name a source notice.
check_sbom() { # SBOM SHIPPED_PROGRAM NOTICES BUILD_DIR [BUILT_USING]
    local listing alg sum got want id version_id linked source version distro="" scanner gcc
    local sysroot deb name arch
    listing=$(node .ci/sbom/check.mjs "$1") || fail "$1 is not a valid CycloneDX 1.6 document"
    for alg in 256 512; do
        sum=$("sha${alg}sum" <"$2" | cut -d' ' -f1)
        grep -qxF "hash	SHA-$alg	$sum" <<<"$listing" || fail "$1 does not give $2's SHA-$alg, $sum"
    done
    read -r id version_id <<<"$(os_release)"
    linked=$(linked_sources "$4")
    [ -n "$linked" ] || fail "$4 links no source from outside the build"
    # Each source with its licences in one order.
    local canonical='BEGIN { FS = OFS = "\t" }
        { n = split($3, parts, / AND /)
          for (i = 2; i <= n; i++) {
              v = parts[i]; for (j = i - 1; j > 0 && parts[j] > v; j--) parts[j + 1] = parts[j]
              parts[j + 1] = v }
          $3 = parts[1]
          for (i = 2; i <= n; i++) if (parts[i] != parts[i - 1]) $3 = $3 " AND " parts[i]
          print }'
    [ -z "$version_id" ] || distro="&distro=$id-$version_id"
    got=$(sed -n 's/^component\t//p' <<<"$listing" | awk "$canonical" | LC_ALL=C sort)
    want=$(while IFS=$'\t' read -r source version; do
        printf '%s\t%s\t%s\tpkg:deb/%s/%s@%s?arch=source%s\n' "$source" "$version" \
            "$(held_sources "$3" | awk -F'\t' -v source="$source" '$2 == source { print $1 }' |
                while IFS= read -r name; do components | awk -F'\t' -v name="$name" '$1 == name { print $11 }'
                done | LC_ALL=C sort -u | paste -sd'\t' | sed 's/\t/ AND /g')" \
            "$id" "$source" "$(url_encoded "$version")" "$distro"
    done <<<"$linked" | awk "$canonical" | LC_ALL=C sort)
    [ "$got" = "$want" ] || fail "$(printf '%s names:\n%s\nbut its link holds:\n%s' "$1" "$got" "$want")"
    got=$(grep -E '^(os|depends)	' <<<"$listing" | LC_ALL=C sort)
    want=$({ [ -z "$version_id" ] || printf 'os\t%s\t%s\n' "$id" "$version_id"
        cut -f4 <<<"$(sed -n 's/^component\t//p' <<<"$listing")" | sed 's/^/depends\tverstamp\t/'; } |
        LC_ALL=C sort)
    [ "$got" = "$want" ] || fail "$(printf '%s says:\n%s\nnot:\n%s' "$1" "$got" "$want")"
    got=$(sed -n 's/^sees\t//p' <<<"$listing" | LC_ALL=C sort)
    want=$(for scanner in trivy osv-scanner grype dependency-track; do
        while IFS=$'\t' read -r source version; do
            case $scanner:$version_id in
            trivy:) continue ;;
            trivy:*) printf 'trivy\t%s:%s' "$id" "$version_id" ;;
            osv-scanner:) printf 'osv-scanner\tDebian' ;;
            osv-scanner:*) printf 'osv-scanner\tDebian:%s' "$version_id" ;;
            *:) printf '%s\t-' "$scanner" ;;
            grype:*) printf 'grype\t%s:%s' "$id" "$version_id" ;;
            *) printf '%s\t%s-%s' "$scanner" "$id" "$version_id" ;;
            esac
            printf '\t%s\t%s\n' "$source" "$version"
        done <<<"$linked"
    done | LC_ALL=C sort)
    [ "$got" = "$want" ] ||
        fail "$(printf 'what the scanners would match in %s:\n%s\nnot what its link holds:\n%s' "$1" "$got" "$want")"
    [ "$(grep -c '^compiler	' <<<"$listing")" -eq 1 ] || fail "$1 names no one compiler"
    # An ELF object's record of its compiler; a Windows one has none that readelf reads.
    gcc=$({ readelf -p .comment "$4"/CMakeFiles/verstamp.dir/src/main.cpp.o 2>/dev/null || true; } |
        sed -n 's/.*GCC: (Debian \([^)]*\)).*/\1/p')
    if [ -n "$gcc" ]; then
        grep -qE "^compiler	.*	verstamp:(debian-source-package=gcc-[0-9]+ |built-using=(.*, )?gcc-[0-9]+ \(= )${gcc//+/\\+}(\)|$|	)" <<<"$listing" ||
            fail "$1 does not name the compiler of GCC $gcc, which compiled the program: $(grep '^compiler' <<<"$listing")"
    fi
    # The other tools whose versions shape the bytes: the Debian package of the linker and strip
    # that the build used, of the CMake that configured it, and of the packers, at the version
    # dpkg names on this system.
    got=$(sed -n 's/^tool\t//p' <<<"$listing" | LC_ALL=C sort)
    want=$(build_tools "$4" | LC_ALL=C sort -u)
    [ "$got" = "$want" ] || fail "$(printf '%s names the tools:\n%s\nnot:\n%s' "$1" "$got" "$want")"
    # A system root's record: each .deb it was made of, as dpkg reads the file, with its SHA-256,
    # and each unpacked there.
    sysroot=$(configured "$4" SYSROOT)
    got=$(sed -n 's/^input\t//p' <<<"$listing" | LC_ALL=C sort)
    want=""
    if [ -n "$sysroot" ]; then
        want=$(for deb in "$sysroot"/debs/*.deb; do
            IFS=$'\t' read -r name version arch < <(dpkg-deb --show --showformat='${Package}\t${Version}\t${Architecture}\n' "$deb")
            printf '%s\t%s\tpkg:deb/%s/%s@%s?arch=%s%s\tSHA-256=%s\n' "$name" "$version" "$id" "$name" \
                "$(url_encoded "$version")" "$arch" "$distro" "$(sha256sum <"$deb" | cut -d' ' -f1)"
        done | LC_ALL=C sort)
        [ "$(cut -f1,2 <<<"$want")" = "$(dpkg-query "--root=$sysroot" --show --showformat='${Package}\t${Version}\n' | LC_ALL=C sort)" ] ||
            fail "$sysroot holds other packages than the .deb files it keeps"
    fi
    [ "$got" = "$want" ] || fail "$(printf '%s names the system root:\n%s\nnot:\n%s' "$1" "$got" "$want")"
    [ $# -eq 5 ] || return 0
    want=$(components | awk -F'\t' 'FNR == NR { if ($5 != "-") kept[$1] = 1; next }
        kept[$1] { print $2 }' - <(held_sources "$3") | LC_ALL=C sort -u |
        while IFS= read -r source; do awk -F'\t' -v source="$source" '$1 == source { print $1 " (= " $2 ")" }' <<<"$linked"; done)
    got=$(sed 's/, /\n/g' <<<"$5" | LC_ALL=C sort)
    [ "$got" = "$want" ] ||
        fail "$1: the .deb's Built-Using is '$5', and the sources under a source notice are '$want'"
}

# The third-party notices that ship with a binary name exactly the components whose code the
# binary shows, none missing and none besides, each told by its marker in packaging/components.tsv:
# a string that only that component's code holds, in the binary as shipped, or a symbol it defines,
# in the build's unstripped copy. The licence texts appended are those that the table names for
# them, and no others.
check_notices() { # NOTICES SHIPPED_BINARY UNSTRIPPED_BINARY NM
    local notices shown symbols named want name texts marker
    notices=$(tr -d '\r' <"$1")
    shown=$(strings -a "$2")
    symbols=$("$4" --defined-only "$3")
    want="" texts=""
    while IFS=$'\t' read -r name _ _ _ _ text _ _ marker _; do
        case $marker in
        string:*) grep -qF -- "${marker#string:}" <<<"$shown" || continue ;;
        symbol:*) grep -qE -- " ${marker#symbol:}\$" <<<"$symbols" || continue ;;
        *) fail "packaging/components.tsv: $name has no marker" ;;
        esac
        want+="$name"$'\n'
        [ "$text" = - ] || texts+="${text//,/$'\n'}"$'\n'
    done < <(components)
    want=$(LC_ALL=C sort <<<"$want" | sed '/^$/d')
    # The listing of what it holds: "- NAME" lines, each followed by where it came from, up to
    # the listing of the libraries it loads at run time, if any.
    named=$(held_listing "$1" | cut -f1 | LC_ALL=C sort)
    [ "$named" = "$want" ] || fail "$1 names: $named; but $2 holds: $want"
    texts=$(LC_ALL=C sort -u <<<"$texts" | sed '/^$/d')
    named=$({ grep -oE '^======== /usr/share/common-licenses/[^ ]+ ========' <<<"$notices" || true; } |
        sed 's|.*/||; s/ .*//' | LC_ALL=C sort)
    [ "$named" = "$texts" ] || fail "$1 appends the licence texts '$named', not '$texts'"
}

# The notices that cmake --install puts beside a program of any build, one that loads libraries at
# run time too: what it holds, as check_notices has it, and the C library among what it loads.
check_installed_notices() { # NOTICES PROGRAM NM
    local kind loads
    kind=$(file -b "$2")
    if grep -q "dynamically linked" <<<"$kind"; then
        loads=$(sed -n '/libraries of the system it runs on/,$p' "$1")
        grep -qx -- '- the GNU C Library' <<<"$loads" || fail "$1 does not name the C library that $2 loads"
    fi
    check_notices "$1" "$2" "$2" "$3"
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
# list of machines nor as the build works them out: the C library that the linker's map of the
# program names, the Debian package and architecture that installed that, and the processor its
# configure found; and the C library that apt serves for that machine. What they hold, for which
# machine, their checksums, and lintian with no error and no warning. (Listings are
# read whole first: grep -q stopping early would break the pipe under pipefail.)
check_linux_packages() { # BUILD_DIR
    local dir=$1 program=$1/verstamp crt1 name owner architecture processor libc_package sysroot
    local deb tgz folder listing file
    local built_using want_source served notices linked want
    local -a dpkg_query=(dpkg-query)
    processor=$(sed -n 's/^set(CMAKE_SYSTEM_PROCESSOR "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeSystem.cmake)
    # The C library's start-up object, as the linker's map of the program names it: from the
    # system, or from the system root of Debian's packages that a cross build unpacks, which has
    # a dpkg database of its own.
    crt1=$(sed -n 's|^LOAD \(/.*/crt1\.o\)$|\1|p' "$dir/verstamp.map")
    [ -f "$crt1" ] || fail "$dir/verstamp.map names no start-up object crt1.o"
    name=$(realpath "$crt1")
    sysroot=$(configured "$dir" SYSROOT)
    if [ -n "$sysroot" ] && [ "${crt1#"$sysroot"/}" != "$crt1" ]; then
        dpkg_query+=("--root=$sysroot")
        name=/${crt1#"$sysroot"/}
    fi
    # The package that installed the C library, and the architecture dpkg installed it for
    # (libc6-dev:amd64), or that Debian names its cross package by (libc6-dev-armhf-cross).
    owner=$("${dpkg_query[@]}" --search "$name" | head -n 1)
    owner=${owner%%: *}
    libc_package=${owner%%:*}
    case $owner in
    *:*) architecture=${owner#*:} ;;
    *-cross) architecture=$(sed -E 's/^.*-([a-z0-9]+)-cross$/\1/' <<<"$owner") ;;
    *) architecture="" ;;
    esac
    [ -n "$architecture" ] && [ -n "$processor" ] && [ -n "$libc_package" ] ||
        fail "$dir: no machine facts ($architecture, $processor, $libc_package)"
    deb="$dir/verstamp_${version}_$architecture.deb"
    tgz="$dir/verstamp-${version}-Linux-$processor.tar.gz"
    folder="verstamp-${version}-Linux-$processor"
    echo "ci: $dir: $architecture, $processor, $(elf_label "$program"), C library from $libc_package" >&2
    # Where ELF records the processor a program needs (ARM's Tag_CPU_arch), it is the one its C
    # library was built for: nothing in it asks for a newer one than the machine's oldest.
    local needs want_needs
    needs=$(readelf -A "$program" | grep -m1 'Tag_CPU_arch:' || true)
    want_needs=$(readelf -A "$crt1" | grep -m1 'Tag_CPU_arch:' || true)
    [ "$needs" = "$want_needs" ] ||
        fail "$program: needs '$needs', its C library '$want_needs'"
    file -b "$program" | grep -qE "static(ally|-pie) linked" ||
        fail "$program: $(file -b "$program")"
    listing=$(dpkg-deb -c "$deb")
    for file in bin/verstamp share/man/man1/verstamp.1.gz share/doc/verstamp/copyright \
        share/doc/verstamp/changelog.gz share/doc/verstamp/verstamp.cdx.json \
        share/lintian/overrides/verstamp; do
        grep -q " ./usr/$file\$" <<<"$listing" || fail "$deb lacks /usr/$file"
    done
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] ||
        fail "$deb is not for $architecture"
    # Statically linked: no Depends; Built-Using names the C library's source, at the version
    # linked, and so do the notices' instructions for getting it; Static-Built-Using names every
    # source whose code the program holds.
    [ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "$deb has a Depends"
    built_using=$(dpkg-deb -f "$deb" Built-Using)
    linked=$(linked_sources "$dir")
    want_source=$(awk -F'\t' '$1 == "glibc" { print $1 " (= " $2 ")" }' <<<"$linked")
    [ -n "$want_source" ] || fail "$dir links no glibc"
    [ "$built_using" = "$want_source" ] ||
        fail "$deb: Built-Using '$built_using', not '$want_source'"
    want=$(awk -F'\t' '{ print $1 " (= " $2 ")" }' <<<"$linked" | paste -sd, | sed 's/,/, /g')
    [ "$(dpkg-deb -f "$deb" Static-Built-Using)" = "$want" ] ||
        fail "$deb: Static-Built-Using '$(dpkg-deb -f "$deb" Static-Built-Using)', not '$want'"
    # It is the C library that Debian serves for the machine now. Only where apt knows none for it
    # (riscv64 on Debian 12) is it the cross toolchain's, and only where the preset says so.
    served=$(served_libc_source "$architecture")
    if [ -n "$served" ]; then
        [ "$want_source" = "$served" ] ||
            fail "$deb holds $want_source, and Debian serves $architecture $served"
    elif [ "$(cache "$dir" VERSTAMP_UNPUBLISHED_ON)" != "$(os_release | tr ' ' -)" ]; then
        fail "$deb holds $want_source, and apt knows no C library for $architecture"
    fi
    listing=$(tar -tzf "$tgz")
    for file in bin/verstamp share/man/man1/verstamp.1.gz share/doc/verstamp/LICENSE \
        share/doc/verstamp/THIRD-PARTY-NOTICES.txt share/doc/verstamp/verstamp.cdx.json; do
        grep -q "^$folder/$file\$" <<<"$listing" || fail "$tgz lacks $file"
    done
    tar -xzf "$tgz" -C "$staged"
    check_stripped "$staged/$folder/bin/verstamp"
    notices="$staged/$folder/share/doc/verstamp/THIRD-PARTY-NOTICES.txt"
    check_notices "$notices" "$staged/$folder/bin/verstamp" "$program" "$(cache "$dir" CMAKE_NM)"
    # Each package's SBOM, against the notices and the program it ships, and the .deb's against
    # its Built-Using too.
    check_sbom "$staged/$folder/share/doc/verstamp/verstamp.cdx.json" "$staged/$folder/bin/verstamp" \
        "$notices" "$dir"
    dpkg-deb -x "$deb" "$staged/deb-$architecture"
    check_sbom "$staged/deb-$architecture/usr/share/doc/verstamp/verstamp.cdx.json" \
        "$staged/deb-$architecture/usr/bin/verstamp" "$notices" "$dir" "$built_using"
    # The C library's exact source, at the place that keeps every version Debian published.
    local snapshot
    snapshot="https://snapshot.debian.org/package/glibc/$(url_encoded "${want_source#glibc (= }")"
    snapshot="${snapshot%)}/"
    grep -qxF "$snapshot" "$notices" ||
        fail "$notices does not say where $want_source is kept: $snapshot"
    check_copyright "$deb"
    check_changelog "$deb"
    check_copyright_names "$deb" "$notices"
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
    [ "$got" = "$want" ] || fail "$1: its changelog is not CHANGELOG.md's words:" \
        "$(diff <(echo "$want") <(echo "$got"))"
}

# The program a package ships is stripped, as docs/building.md says: read from the file shipped.
check_stripped() { # PROGRAM
    local sections
    sections=$(LC_ALL=C readelf -S -W "$1")
    if grep -q ' \.symtab ' <<<"$sections"; then
        fail "$1 is shipped with its symbol table"
    fi
}

# The copyright file stands on its own on the machine that installs the package: it names no file
# but those every Debian system has in common-licenses. Leaves it in $staged/copyright.
check_copyright() { # DEB
    local file
    dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/verstamp/copyright >"$staged/copyright"
    file=$(grep -oE "(^|[ \`'])/(usr|etc|var|opt|lib|home)/[^ '\`]*" "$staged/copyright" |
        sed "s/^[ \`']//" | grep -v '^/usr/share/common-licenses/' || true)
    [ -z "$file" ] || fail "$1: its copyright file names $file"
}

# The copyright file names each component that the notices say the program holds, with the holder
# and the License paragraph that packaging/components.tsv gives it, where a .deb holds it at all.
# Reads $staged/copyright, as check_copyright leaves it.
check_copyright_names() { # DEB NOTICES
    local name debian holder
    while IFS=$'\t' read -r name _ debian holder _; do
        grep -qxF -- "- $name" "$2" && [ "$debian" != - ] || continue
        grep -qF -- " $holder: $name, from " "$staged/copyright" ||
            fail "$1: its copyright file does not name $holder as the holder of $name"
        grep -qxF -- "License: $debian" "$staged/copyright" ||
            fail "$1: its copyright file has no License paragraph for $debian ($name)"
    done < <(components)
}

# Every machine that a preset cross-builds for has its row in the README's table of machines, and
# every row that is tested under qemu has its preset.
check_machine_rows() {
    local presets rows
    presets=$(cmake -P .ci/machines.cmake | sort)
    rows=$(readme_machines | awk -F'\t' '$2 ~ /^every test, under qemu/ { print $1 }' | sort)
    [ -n "$presets" ] && [ "$presets" = "$rows" ] ||
        fail "$(printf 'presets:\n%s\nREADME rows:\n%s\n' "$presets" "$rows")"
}

# Each Linux machine's tests run as the processor that its README row names in brackets, and as
# qemu's default where the row names none: read back from the tests that its build registered,
# every run under qemu included, never from the presets.
check_processor_rows() { # PRESET...
    local preset tested named tests ran bare
    for preset; do
        tested=$(readme_machines | awk -F'\t' -v preset="$preset" '$1 == preset { print $2 }')
        [ -n "$tested" ] && [ "$(wc -l <<<"$tested")" -eq 1 ] ||
            fail "README.md has no one row for the $preset preset"
        named=$(grep -oE '\(`[^`]+`\)' <<<"$tested" | tr -d '()`' || true)
        tests=$(ctest --test-dir "build/$preset" -N -V)
        ran=$(grep -oE 'QEMU_CPU=[^ ]+|"-cpu" "[^"]+"' <<<"$tests" |
            sed -E 's/^QEMU_CPU=//; s/^"-cpu" "(.*)"$/\1/' | sort -u || true)
        [ "$ran" = "$named" ] ||
            fail "$preset: the README row names the processor \"$named\", its tests run as \"$(tr '\n' ' ' <<<"$ran")\""
        bare=$(grep -E '^[0-9]+: Test command: [^ ]*/qemu-[^ ]+ ' <<<"$tests" | grep -vF '"-cpu"' || true)
        [ -z "$named" ] || [ -z "$bare" ] ||
            fail "$(printf '%s: tests run under qemu as its default processor:\n%s\n' "$preset" "$bare")"
        echo "ci: $preset: its tests run as ${named:-the default processor of qemu}, as its README row says" >&2
    done
}

# The Windows build's ZIP: exactly the five files the README promises, in one folder, the text
# files with Windows line ends, and notices and an SBOM that name what verstamp.exe holds.
check_windows_zip() { # BUILD_DIR
    local zip="$1/verstamp-${version}-win64.zip" folder="verstamp-${version}-win64" listing text
    (cd "$1" && sha256sum --check --strict ./*.sha256)
    listing=$(unzip -Z1 "$zip" | sort)
    [ "$listing" = "$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.md" \
        "$folder/THIRD-PARTY-NOTICES.txt" "$folder/verstamp.cdx.json" "$folder/verstamp.exe")" ] ||
        fail "$(printf '%s holds:\n%s\n' "$zip" "$listing")"
    unzip -q "$zip" -d "$staged"
    local header
    header=$(x86_64-w64-mingw32-objdump -f "$staged/$folder/verstamp.exe")
    if grep -q HAS_SYMS <<<"$header"; then
        fail "$zip: verstamp.exe is shipped with its symbol table"
    fi
    # The README and the licence are the sources' own texts, with CR LF.
    cmp <(tr -d '\r' <"$staged/$folder/README.md") README.md
    cmp <(tr -d '\r' <"$staged/$folder/LICENSE.txt") LICENSE
    for text in LICENSE.txt README.md THIRD-PARTY-NOTICES.txt; do
        # Every line feed comes after a carriage return.
        if [ "$(tr -cd '\n' <"$staged/$folder/$text" | wc -c)" -ne \
            "$(grep -c $'\r$' "$staged/$folder/$text")" ]; then
            fail "$zip: $text has a line that does not end in CR LF"
        fi
    done
    check_notices "$staged/$folder/THIRD-PARTY-NOTICES.txt" "$staged/$folder/verstamp.exe" \
        "$1/verstamp.exe" x86_64-w64-mingw32-nm
    check_sbom "$staged/$folder/verstamp.cdx.json" "$staged/$folder/verstamp.exe" \
        "$staged/$folder/THIRD-PARTY-NOTICES.txt" "$1"
    grep -qF 'MIT licence (LICENSE.txt)' "$staged/$folder/THIRD-PARTY-NOTICES.txt" ||
        fail "$zip: its notices do not name LICENSE.txt"
}
