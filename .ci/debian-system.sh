# A fresh minimal Debian, made with debootstrap from the Debian archive that apt uses here, and in
# it a normal user with sudo who follows the README. Sourced by .ci/fresh-debian, from the
# checkout's top folder, with set -euo pipefail.

# debian_system LABEL SUITE BUNDLE SCRIPT [ARGS...]: makes SUITE, copies BUNDLE (a git bundle of the
# commit) into it as /var/tmp/source.bundle, and runs SCRIPT --inside ROOT [ARGS...] in mount and
# process namespaces of its own, so that every mount and every process it leaves, wine's server
# included, ends with it. The system is removed afterwards.
debian_system() {
    local label=$1 suite=$2 bundle mirror work status=0
    bundle=$(realpath "$3")
    shift 3
    # Debian's own archive, as this machine's apt reaches it.
    mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' |
        awk '$1 ~ /\/debian\/$/ && $2 !~ /-/ { print $1; exit }')
    [ -n "$mirror" ] || { echo "no Debian archive among apt's sources" >&2; return 1; }
    work=$(mktemp -d "/var/tmp/verstamp-$suite.XXXXXX")
    echo "ci: $label: debootstrap $suite from $mirror" >&2
    debootstrap --variant=minbase "$suite" "$work/root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -n 20 "$work/debootstrap.log" >&2; rm -rf --one-file-system "$work"; return 1; }
    cp /etc/resolv.conf /etc/hosts "$work/root/etc/"
    cp "$bundle" "$work/root/var/tmp/source.bundle"
    chmod 0644 "$work/root/var/tmp/source.bundle"
    unshare --mount --pid --fork --propagation private -- "$1" --inside "$work/root" "${@:2}" ||
        status=$?
    # The system's mounts lived in the namespace, gone with it, so this never meets them.
    rm -rf --one-file-system "$work"
    return "$status"
}

# reader_system ROOT CLONE: inside the namespace, mounts what the system needs and makes the user
# "reader", with sudo; defines in_root COMMAND... (as root in the system) and as_reader LINE (a
# command line run by bash as reader, in CLONE once it exists).
reader_system() {
    root=$1 clone=$2
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    in_root() {
        chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
    }
    as_reader() {
        in_root runuser -u reader -- env -i HOME=/home/reader PATH=/usr/local/bin:/usr/bin:/bin \
            bash -c 'if [ -d "$0" ]; then cd "$0"; fi; set -e; eval "$1"' "$clone" "$1"
    }
    in_root apt-get install -y --no-install-recommends sudo >/dev/null
    in_root useradd --create-home --shell /bin/bash reader
    echo 'reader ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/reader"
    chmod 0440 "$root/etc/sudoers.d/reader"
}
