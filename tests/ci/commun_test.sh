#!/usr/bin/env bash
# .ci/commun.sh's installation and skip, on a machine of stubs: id gives the user, dpkg-query
# knows the installed packages, sudo and apt-get write down what they were asked.
#   bash tests/ci/commun_test.sh .ci/commun.sh
set -euo pipefail
commun=$(realpath "$1")
bancs=$(mktemp -d)
trap 'rm -rf "$bancs"' EXIT
mkdir "$bancs/bin"
cat >"$bancs/bin/id" <<'STUB'
#!/bin/sh
echo "$ESSAI_UID"
STUB
cat >"$bancs/bin/dpkg-query" <<'STUB'
#!/bin/sh
for paquet in $ESSAI_INSTALLES; do
    [ "$paquet" = "$3" ] && { printf 'install ok installed'; exit 0; }
done
exit 1
STUB
for commande in sudo apt-get; do
    # shellcheck disable=SC2016 # the stub's own $*, $ESSAI_APPELS and $@
    printf '#!/bin/sh\necho "%s $*" >>"$ESSAI_APPELS"\n[ "%s" = sudo ] && exec "$@"\nexit 0\n' \
        "$commande" "$commande" >"$bancs/bin/$commande"
done
chmod +x "$bancs/bin/"*

fautes=0
# name | environment (words) | the call | status | standard error | commands run
while IFS='|' read -r nom environnement appel statut erreur appels; do
    [[ -n $nom ]] || continue
    : >"$bancs/appels"
    statut_lu=0
    # shellcheck disable=SC2086,SC2016 # the environment's words are assignments; $1 is the inner shell's
    erreur_lue=$(env -i PATH="$bancs/bin:/usr/bin:/bin" ESSAI_APPELS="$bancs/appels" $environnement \
        bash -c 'commun_nom=essai; . "$1"; '"$appel" essai "$commun" 2>&1 >/dev/null) || statut_lu=$?
    appels_lus=$(paste -sd ';' "$bancs/appels")
    if [[ $statut_lu != "$statut" || $erreur_lue != "$erreur" || $appels_lus != "$appels" ]]; then
        echo "ÉCHEC $nom : statut $statut_lu, erreur « $erreur_lue », appels « $appels_lus »"
        fautes=$((fautes + 1))
    fi
done <<'CAS'
tout_installe|QUENTO_SAUTE=77 ESSAI_UID=1000 ESSAI_INSTALLES=a|installer_paquets a|0||
developpeur_saute|QUENTO_SAUTE=77 ESSAI_UID=1000 ESSAI_INSTALLES=a|installer_paquets a b c|77|essai : sauté : paquets absents : b c (installés en root, ou avec QUENTO_INSTALLER=oui)|
developpeur_installe|QUENTO_SAUTE=77 ESSAI_UID=1000 QUENTO_INSTALLER=oui|installer_paquets b|0||sudo apt-get -o DPkg::Lock::Timeout=900 update;apt-get -o DPkg::Lock::Timeout=900 update;sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends b;apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends b
ci_installe|QUENTO_SAUTE=77 ESSAI_UID=1000 CI=oui|installer_paquets b|0||sudo apt-get -o DPkg::Lock::Timeout=900 update;apt-get -o DPkg::Lock::Timeout=900 update;sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends b;apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends b
root_installe|QUENTO_SAUTE=77 ESSAI_UID=0|installer_paquets b c|0||apt-get -o DPkg::Lock::Timeout=900 update;apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends b c
seul_installe|ESSAI_UID=1000|installer_paquets b|0||sudo apt-get -o DPkg::Lock::Timeout=900 update;apt-get -o DPkg::Lock::Timeout=900 update;sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends b;apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends b
sauter_sous_ctest|QUENTO_SAUTE=77|sauter "il manque x"|77|essai : sauté : il manque x|
sauter_seul|ESSAI_UID=1000|sauter "il manque x"|1|essai : il manque x|
sauter_en_ci|QUENTO_SAUTE=77 CI=oui|sauter "il manque x"|1|essai : il manque x|
CAS
((fautes == 0)) || exit 1
echo "commun.sh : ok"
