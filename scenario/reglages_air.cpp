#include "scenario/reglages_air.h"

void regler_radio(radio_emulee& radio, const scenario& s) {
    radio.regler_decouverte(s.decouverte);
    if (s.graine) {
        radio.agiter(*s.graine);
    }
    if (s.intervalle_annonce) {
        radio.rythmer_annonces(*s.intervalle_annonce);
    }
    radio.regler_etablissement(s.etablissement);
    radio.regler_latence(s.latence);
}

void regler_module(module_emule& module, const scenario& s, role_module role) {
    module.regler_redemarrage(s.redemarrage);
    if (s.reveil_materiel) {
        module.emuler_reveil_materiel();
    }
    if (s.cts_flottant && role == role_module::central) {
        module.laisser_cts_flottant();
    }
}
