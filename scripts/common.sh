# Shared by ./run and ./test: installs the Debian packages that are missing.
# Sourced, not run.

TARVEX_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-qpa-plugins libqt6printsupport6 fonts-dejavu-core
    libjpeg62-turbo-dev libxml2-dev ghostscript libsane-dev
)
TARVEX_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    locales python3 python3-numpy libxml2-utils
    libtiff-tools imagemagick libjpeg-turbo-progs python3-tifffile python3-pil
    libtiff-dev python3-scipy python3-pandas sane-utils python3-sklearn
    # the system's own scanner backends and their configuration, which a
    # start-up test runs with as a lab machine has them
    libsane1 libsane-common
    # an exFAT stick, mounted and mounted again by the image replace's tests
    exfat-fuse exfatprogs e2fsprogs
)
# scripts/fuzz.sh: clang with the libFuzzer and sanitizer runtimes, and
# ImageMagick for the image readers' seeds.
TARVEX_FUZZ_PACKAGES=(
    clang libclang-rt-14-dev imagemagick
)

# ensure_packages PKG... : apt-get update, then install, only when one is missing.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
            return 1
        fi
    fi
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Two builds at once share the cores; leave one core for the system on small machines.
build_jobs() {
    local n
    # TARVEX_JOBS caps the jobs when several builds share one machine
    if [ -n "${TARVEX_JOBS:-}" ]; then echo "$TARVEX_JOBS"; return; fi
    n=$(nproc 2>/dev/null || echo 2)
    echo "$n"
}
