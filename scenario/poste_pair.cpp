#include "scenario/poste_pair.h"

#include "emulation/capteur_emule.h"
#include "node/devices/adresses_i2c.h"
#include "scenario/reglages_air.h"

namespace {
conduite_peripherique conduite_du_scenario(const scenario& s) {
    if (s.echange == echange_installation::synchronisation) {
        return conduite_peripherique::synchronisation;
    }
    return s.pair_muet ? conduite_peripherique::muet : conduite_peripherique::donnees;
}
}  // namespace

poste_pair::poste_pair(ordonnanceur& ordo, radio_emulee& radio, const scenario& s, std::size_t numero)
    : profil_(profil_du_peripherique(s, numero)),
      carte_(ordo, profil_.nom),
      horloge_(std::make_shared<horloge_en_marche>(ordo, depart_horloge)),
      module_(carte_, radio, profil_.adresse, profil_.signal_dbm),
      conduite_(conduite_du_scenario(s)) {
    carte_.brancher_i2c(adresse_i2c::horloge, horloge_);
    carte_.brancher_i2c(adresse_i2c::capteur, std::make_shared<capteur_emule>(profil_.temperature));
    carte_.conserver_journal(s.conserver);
    regler_module(module_, s, role_module::peripherique);
}

int poste_pair::executer(console_carte& console) {
    const carte_selectionnee choisie(carte_);
    const console_selectionnee selectionnee(console);
    return programme_peripherique(conduite_);
}
