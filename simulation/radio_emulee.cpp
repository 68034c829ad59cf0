#include "simulation/radio_emulee.h"

#include <algorithm>
#include <utility>

#include "simulation/module_emule.h"
#include "simulation/temps_liaison.h"

void radio_emulee::ajouter(module_emule& module) { station nouvelle;
    nouvelle.module = &module;
    stations_.push_back(std::move(nouvelle)); }

radio_emulee::station& radio_emulee::de(const module_emule& module) {
    return *std::find_if(stations_.begin(), stations_.end(),
                         [&](const station& s) { return s.module == &module; });
}

const radio_emulee::station& radio_emulee::de(const module_emule& module) const {
    return *std::find_if(stations_.begin(), stations_.end(),
                         [&](const station& s) { return s.module == &module; });
}

bool radio_emulee::annonce(const module_emule& module) const { return de(module).annonce; }
bool radio_emulee::lie(const module_emule& module) const { return de(module).pair != nullptr; }

void radio_emulee::entendre_plus_tard(station& scanner, station& annonceur) {
    temps_.planifier(temps_.maintenant() + temps_liaison::decouverte,
                     [s = &scanner, a = &annonceur, numero = scanner.numero_scan] {
                         if (!s->scan || s->numero_scan != numero || !a->annonce ||
                             std::find(s->entendus.begin(), s->entendus.end(), a) != s->entendus.end()) {
                             return;
                         }
                         s->entendus.push_back(a);
                         s->module->pair_entendu(*a->module);
                     });
}

void radio_emulee::annoncer(module_emule& module, bool oui) {
    station& a = de(module);
    if (a.annonce == oui) {
        return;
    }
    a.annonce = oui;
    if (!oui) {
        return;
    }
    for (auto& s : stations_) {
        if (&s != &a && s.scan) {
            entendre_plus_tard(s, a);
        }
    }
}

void radio_emulee::scanner(module_emule& module, bool oui) {
    station& s = de(module);
    s.scan = oui;
    s.entendus.clear();
    ++s.numero_scan;  // what the last scan was about to hear is void
    if (!oui) {
        return;
    }
    for (auto& a : stations_) {
        if (&a != &s && a.annonce) {
            entendre_plus_tard(s, a);
        }
    }
}

void radio_emulee::connecter(module_emule& central, std::string_view adresse) {
    station& c = de(central);
    const auto cible = std::find_if(stations_.begin(), stations_.end(), [&](const station& s) {
        return &s != &c && s.annonce && s.module->adresse() == adresse;
    });
    if (cible == stations_.end()) {
        return;
    }
    temps_.planifier(temps_.maintenant() + temps_liaison::etablissement, [this, &c, p = &*cible] {
        if (c.pair != nullptr || p->pair != nullptr || !p->annonce || !c.module->disponible()) {
            return;
        }
        p->annonce = false;  // a linked peripheral stops advertising
        c.scan = false;
        c.pair = p;
        p->pair = &c;
        c.numero_liaison = p->numero_liaison = ++liaisons_;
        c.module->lie(*p->module);
        p->module->lie(*c.module);
        mettre_a_jour_canal(c);
    });
}

void radio_emulee::couper(module_emule& module, bool annoncer_fin) {
    station& a = de(module);
    station* p = a.pair;
    if (p == nullptr) {
        return;
    }
    const bool canal = a.canal;
    a.pair = p->pair = nullptr;
    a.canal = p->canal = false;
    if (canal) {
        a.module->canal_ferme();
        p->module->canal_ferme();
    }
    a.module->delie(annoncer_fin);
    p->module->delie(true);
}

void radio_emulee::mettre_a_jour_canal(station& a) {
    station* p = a.pair;
    if (p == nullptr) {
        return;
    }
    const bool ouvert = a.module->mldp() && p->module->mldp() &&
                        (a.module->ligne_donnees_haute() || p->module->ligne_donnees_haute());
    if (ouvert == a.canal) {
        return;
    }
    a.canal = p->canal = ouvert;
    for (station* s : {&a, p}) {
        if (ouvert) {
            s->module->canal_ouvert();
        } else {
            s->module->canal_ferme();
        }
    }
}

void radio_emulee::ligne_donnees_changee(module_emule& module) { mettre_a_jour_canal(de(module)); }

void radio_emulee::transmettre(module_emule& de_module, std::string octets) {
    station& a = de(de_module);
    if (!a.canal || a.pair == nullptr) {
        return;
    }
    temps_.planifier(temps_.maintenant() + temps_liaison::latence_radio,
                     [p = a.pair, numero = a.numero_liaison, octets = std::move(octets)] {
                         if (p->pair != nullptr && p->numero_liaison == numero) {
                             p->module->donnees(octets);
                         }
                     });
}
