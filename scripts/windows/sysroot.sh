#!/usr/bin/env bash
# Prints the folder of the Windows cross-build sysroot (mingw-w64 DLLs, headers, import libraries,
# CMake toolchain file), after making sure it is there:
#   - TRAMORA_WIN_SYSROOT, when set, names a ready one;
#   - else the prebuilt archive beside the repository (../shared/windows, or
#     TRAMORA_WIN_SYSROOT_ARCHIVE) is unpacked into the cache folder, once per archive;
#   - else the recipe build-sysroot.sh builds it into the cache folder (about 25 minutes on two
#     cores; it needs root for apt-get, through sudo when not root).
# The cache folder is TRAMORA_WIN_SYSROOT_CACHE, by default ~/.cache/tramora. Messages go to
# standard error, so that "S=$(scripts/windows/sysroot.sh)" works.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
shared="$(realpath -m "$root/../shared/windows")"
name=x86_64-w64-mingw32-sysroot-debian12
cache="${TRAMORA_WIN_SYSROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tramora}"
archive="${TRAMORA_WIN_SYSROOT_ARCHIVE:-$shared/$name.tar.xz}"
sysroot="$cache/$name"
toolchain=toolchain-x86_64-w64-mingw32.cmake

# qtsvg's Debian source package is missing from some mirrors; the recipe then builds Qt's own
# release of the same version. Its hash is pinned here.
qtsvg_url=https://download.qt.io/archive/qt/6.4/6.4.2/submodules/qtsvg-everywhere-src-6.4.2.tar.xz
qtsvg_sha256=b746af3cb1793621d8ed7eae38d9ad5a15541dc2742031069f2ae3fe87590314

say() { echo "sysroot: $*" >&2; }

if [ -n "${TRAMORA_WIN_SYSROOT:-}" ]; then
    [ -f "$TRAMORA_WIN_SYSROOT/$toolchain" ] || { say "no $toolchain in $TRAMORA_WIN_SYSROOT"; exit 1; }
    echo "$TRAMORA_WIN_SYSROOT"
    exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.sysroot.lock"
flock 9

# Unpacks ARCHIVE (.tar.xz or .tar.gz of one folder) into the cache; prints that folder.
unpack_into_cache() {
    local scratch
    scratch=$(mktemp -d "$cache/.unpack.XXXXXX")
    tar -C "$scratch" -xf "$1"
    find "$scratch" -mindepth 1 -maxdepth 1 -type d -print -quit
}

# Prints a folder holding qtsvg's source, for the recipe when apt-get source fails.
qtsvg_source() {
    if [ -n "${QTSVG_SRC:-}" ]; then echo "$QTSVG_SRC"; return; fi
    local tarball="$cache/qtsvg-6.4.2.tar.xz"
    if [ -f "$shared/qtsvg-6.4.2.tar.xz" ]; then
        tarball="$shared/qtsvg-6.4.2.tar.xz"
    elif ! echo "$qtsvg_sha256  $tarball" | sha256sum -c --status 2>/dev/null; then
        say "downloading $qtsvg_url"
        curl -fsSL -o "$tarball.part" "$qtsvg_url" || return 1
        echo "$qtsvg_sha256  $tarball.part" | sha256sum -c --status \
            || { say "the qtsvg archive does not match its pinned hash"; return 1; }
        mv "$tarball.part" "$tarball"
    fi
    local folder
    folder=$(unpack_into_cache "$tarball") || return 1
    rm -rf "$cache/qtsvg-src"
    mv "$folder" "$cache/qtsvg-src"
    rmdir "$(dirname "$folder")"
    echo "$cache/qtsvg-src"
}

if [ -f "$archive" ]; then
    sum=$(sha256sum "$archive" | cut -d' ' -f1)
    if [ -f "$sysroot/$toolchain" ] && [ "$(cat "$sysroot.archive-sha256" 2>/dev/null)" = "$sum" ]; then
        echo "$sysroot"
        exit 0
    fi
    say "unpacking $archive into $cache"
    folder=$(unpack_into_cache "$archive")
    [ "$(basename "$folder")" = "$name" ] || { say "unexpected folder $(basename "$folder") in the archive"; exit 1; }
    rm -rf "$sysroot" "$sysroot.archive-sha256"
    mv "$folder" "$sysroot"
    rmdir "$(dirname "$folder")"
    echo "$sum" >"$sysroot.archive-sha256"
    echo "$sysroot"
    exit 0
fi

if [ -f "$sysroot/$toolchain" ] && [ -f "$sysroot/share/win-sysroot/stamps/runtime" ]; then
    echo "$sysroot"
    exit 0
fi

say "no prebuilt archive at $archive: building the sysroot with the recipe into $sysroot"
recipe=("$root/scripts/windows/build-sysroot.sh")
export WORK="$cache/sysroot-work" PREFIX="$sysroot"
export QTSVG_SRC
QTSVG_SRC=$(qtsvg_source) || { say "no qtsvg source at hand: relying on apt-get source"; QTSVG_SRC=""; }
components=(zlib openssl libxml2 libzip curl sqlcipher nlohmann-json qtbase qtsvg runtime)
if [ "$(id -u)" -eq 0 ]; then
    "${recipe[@]}" host "${components[@]}" >&2
else
    # Only the first step (host packages, deb-src entry) needs root.
    sudo --preserve-env=WORK,PREFIX "${recipe[@]}" host >&2
    sudo chown -R "$(id -u):$(id -g)" "$WORK" "$PREFIX"
    "${recipe[@]}" "${components[@]}" >&2
fi
echo "$sysroot"
