# shellcheck shell=bash
# The build of the Debian packages, shared by the user's command (paquets/construire) and the
# CI's (.ci/paquets): what it needs from Debian, the flags, the static MQTT libraries, one package
# build. Sourced from the source tree's top, under set -euo pipefail.

# What a build needs, whatever checks follow it.
# shellcheck disable=SC2034 # read by the scripts that source this one
paquets_construction=(
    cmake ninja-build g++ make perl
    g++-aarch64-linux-gnu   # 64-bit Raspberry Pi OS
    g++-arm-linux-gnueabi   # 32-bit Raspberry Pi OS, ARMv6 included: see cmake/arm-linux-gnueabi-armv6.cmake
    dpkg-dev                # dpkg-shlibdeps, dpkg-buildflags, dpkg-source
    debian-archive-keyring  # the signatures of the sources of OpenSSL and libmosquitto
    git                     # the last commit's time
    file                    # cpack, to find the programs dpkg-shlibdeps reads
)

# The packages of the list given that this machine lacks, one a line.
paquets_manquants() {
    local paquet
    for paquet in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$paquet"
        fi
    done
}

# Installs them, through sudo unless root.
installer_paquets() {
    ((${#} > 0)) || return 0
    local superutilisateur=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "Sans sudo, installez-les en root : apt-get install --no-install-recommends $*" >&2
            return 1
        fi
        superutilisateur=(sudo)
    fi
    "${superutilisateur[@]}" apt-get -o DPkg::Lock::Timeout=600 update
    DEBIAN_FRONTEND=noninteractive "${superutilisateur[@]}" apt-get -o DPkg::Lock::Timeout=600 \
        install -y --no-install-recommends "$@"
}

# Debian's hardening flags of one kind (CFLAGS, CXXFLAGS, CPPFLAGS, LDFLAGS) for the Debian
# architecture given, its compiler's: each architecture has its own (Debian 13 adds
# -fcf-protection on amd64 only, -mbranch-protection on arm64 only). Debian's even on an Ubuntu
# PC: the packages are for Raspberry Pi OS, a Debian, and Ubuntu's own add link-time
# optimisation and -Bsymbolic-functions, which no Debian build of these programs has.
# Without -g: the programs are stripped as Debian strips its own (paquets/depouiller.cmake) and no
# debug package is made, so the debugging data would be compiled, OpenSSL's included, only to be
# thrown away: a third of the compile time.
drapeaux_debian() {
    local architecture=$1 sorte=$2 compilateur=gcc
    if [[ $architecture != "$(dpkg --print-architecture)" ]]; then
        compilateur=$(dpkg-architecture -a "$architecture" -q DEB_HOST_GNU_TYPE 2>/dev/null)-gcc
    fi
    CC=$compilateur DEB_VENDOR=Debian DEB_BUILD_MAINT_OPTIONS=hardening=+all \
        dpkg-architecture -a "$architecture" -c dpkg-buildflags --get "$sorte" |
        awk '{ sep = ""; for (i = 1; i <= NF; i++) if ($i != "-g") { printf "%s%s", sep, $i; sep = " " }; print "" }'
}

# The time every file of the packages carries (the last commit's: two builds of it are the same
# bytes), and the static MQTT libraries for the packages given (arm64, armhf).
preparer_construction() {
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
    # The MQTT client library of quento-publication, static with TLS, for each board: built
    # from Debian's newest sources, cached under build/mosquitto. The armhf package's is armel.
    local paquet
    for paquet in "$@"; do
        case $paquet in
            arm64) bash .ci/mosquitto_statique arm64 ;;
            armhf) bash .ci/mosquitto_statique armel ;;
        esac
    done
}

# One build: build tree, architecture, toolchain file (none for this machine), link flags,
# components, and the static libmosquitto (none for the PC's package), which is also the
# architecture of the compiler (the armhf package's is armel). The packages land in the build
# tree's paquets/. Debian's flags come through the environment, so that CMake adds the toolchain
# file's own (the ARMv6 processor) to them.
construire() {
    local dossier=$1 architecture=$2 chaine=$3 liens=$4 composants=$5 mosquitto=${6:-}
    local compilateur=${mosquitto:-$architecture}
    local drapeaux_cxx drapeaux_liens
    drapeaux_cxx="$(drapeaux_debian "$compilateur" CPPFLAGS) $(drapeaux_debian "$compilateur" CXXFLAGS)"
    drapeaux_liens=$(drapeaux_debian "$compilateur" LDFLAGS)
    local options=(--fresh -G Ninja -S . -B "$dossier"
        -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DQUENTO_TESTS=OFF
        -DQUENTO_ARCHITECTURE_DEB="$architecture" -DQUENTO_COMPOSANTS_PAQUETS="$composants")
    if [[ -n $mosquitto ]]; then
        options+=(-DQUENTO_MOSQUITTO_STATIQUE="$PWD/build/mosquitto/$mosquitto")
    fi
    if [[ -n $chaine ]]; then
        options+=(--toolchain "cmake/$chaine")
    fi
    echo "== $architecture"
    # The build tree's path, which differs from build to build, out of the debugging data (and so
    # out of the build ID the stripped programs keep), as dpkg-buildflags does for the source's.
    CXXFLAGS="$drapeaux_cxx -ffile-prefix-map=$dossier=." LDFLAGS="$drapeaux_liens $liens" \
        cmake "${options[@]}" >/dev/null
    cmake --build "$dossier"
    rm -f "$dossier"/paquets/*.deb
    (cd "$dossier" && cpack -G DEB >/dev/null)
}

# The Pis' programs are static: nothing on the board's system to match, whatever its release.
# Static PIE on arm64; Debian's armel C library has no static PIE (no rcrt1.o): plain static.
construire_arm64() { construire "$1/arm64" arm64 aarch64-linux-gnu.cmake -static-pie carte arm64; }
construire_armhf() { construire "$1/armhf" armhf arm-linux-gnueabi-armv6.cmake -static carte armel; }
construire_amd64() { construire "$1/amd64" amd64 "" "" simulation; }
