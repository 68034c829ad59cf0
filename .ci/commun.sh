# shellcheck shell=bash
# What the CI scripts share, sourced by them (bash): the packages they install, their failure,
# their bounded waits. Copied into the units' test machine beside its own scripts, so it assumes
# nothing of the tree and defines no name a script has not asked for.
#
#   commun_nom: the script's name, in front of its failure messages (default: the script's file).

commun_nom=${commun_nom:-$(basename "$0")}

# The script's failure: one line on standard error, status 1. A script may define its own
# afterwards (the test machine counts its failures instead of stopping).
echec() {
    echo "$commun_nom : $*" >&2
    exit 1
}

# The script cannot run here: under the test runner (ctest gives QUENTO_SAUTE, the status it
# counts as skipped) it says why and ends with that status; run alone or in CI, it fails.
sauter() {
    [[ -n ${QUENTO_SAUTE:-} && -z ${CI:-} ]] || echec "$@"
    echo "$commun_nom : sauté : $*" >&2
    exit "$QUENTO_SAUTE"
}

# Installs those of the named Debian packages that are not installed. apt-get waits for the
# package system's lock rather than failing at once: the other lane may be installing too (under
# .ci/run an envelope on PATH also takes one lock for both lanes, whose apt-get update does not
# wait for the lists' lock). Under the test runner only root, CI or QUENTO_INSTALLER=oui may
# install (through sudo when not root): a developer's ctest asks no password, it skips.
installer_paquets() {
    local paquet manquants=() superutilisateur=()
    for paquet in "$@"; do
        dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null | grep -q 'install ok installed' ||
            manquants+=("$paquet")
    done
    ((${#manquants[@]} > 0)) || return 0
    if [[ -n ${QUENTO_SAUTE:-} && $(id -u) -ne 0 && -z ${CI:-} && ${QUENTO_INSTALLER:-} != oui ]]; then
        sauter "paquets absents : ${manquants[*]} (installés en root, ou avec QUENTO_INSTALLER=oui)"
    fi
    [[ $(id -u) -eq 0 ]] || superutilisateur=(sudo)
    "${superutilisateur[@]}" apt-get -o DPkg::Lock::Timeout=900 update
    DEBIAN_FRONTEND=noninteractive "${superutilisateur[@]}" apt-get -o DPkg::Lock::Timeout=900 \
        install -y --no-install-recommends "${manquants[@]}"
}

# Waits up to $1 seconds of the wall clock for the shell condition $2, evaluated afresh every
# fifth of a second; status 1 once the bound has passed with the condition still false. The
# condition sees the caller's variables, not its positional parameters ($1 here is the bound).
attendre() {
    local commun_fin=$((SECONDS + $1))
    until eval "$2"; do
        ((SECONDS < commun_fin)) || return 1
        sleep 0.2
    done
}

# attendre, then the caller's echec with the remaining words when the bound has passed.
attendre_sinon() {
    local commun_limite=$1 commun_condition=$2
    shift 2
    attendre "$commun_limite" "$commun_condition" || echec "$@"
}
