#include "emulation/radio_emulee.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "emulation/temps_liaison.h"
#include "emulation/tirage.h"

namespace {

// `pourcent` percent of `d`, the longest instant when that is longer: a discovery of 285 000
// years drawn at 150 % would otherwise go round to the past.
instant part(instant d, int pourcent) {
    constexpr instant jamais = std::numeric_limits<instant>::max();
    if (d / 100 > jamais / pourcent) {
        return jamais;
    }
    return d / 100 * pourcent + d % 100 * pourcent / 100;
}

// `d` from now, the longest instant at most: never heard, never linked, never arrived.
instant plus_tard(instant maintenant, instant d) {
    constexpr instant jamais = std::numeric_limits<instant>::max();
    return d > jamais - maintenant ? jamais : maintenant + d;
}

}  // namespace

void radio_emulee::agiter(std::uint32_t graine) {
    alea_.emplace(graine);
    graine_ = graine;
}

instant radio_emulee::delai(instant nominal) {
    if (!alea_ || nominal <= 0) {
        return nominal;
    }
    const instant plus_court = part(nominal, temps_liaison::alea_min_pourcent);
    const instant plus_long = part(nominal, temps_liaison::alea_max_pourcent);
    return plus_court + static_cast<instant>(tirage(*alea_, static_cast<std::uint64_t>(plus_long - plus_court)));
}

void radio_emulee::ajouter(abonne_radio& module, allure_radio allure) {
    station nouvelle;
    nouvelle.module = &module;
    nouvelle.allure = allure;
    nouvelle.numero = static_cast<std::uint32_t>(stations_.size());
    stations_.push_back(std::move(nouvelle));
}

radio_emulee::station& radio_emulee::de(const abonne_radio& module) {
    return *std::find_if(stations_.begin(), stations_.end(),
                         [&](const station& s) { return s.module == &module; });
}

const radio_emulee::station& radio_emulee::de(const abonne_radio& module) const {
    return *std::find_if(stations_.begin(), stations_.end(),
                         [&](const station& s) { return s.module == &module; });
}

bool radio_emulee::annonce(const abonne_radio& module) const { return de(module).annonce; }
bool radio_emulee::lie(const abonne_radio& module) const { return de(module).pair != nullptr; }

instant radio_emulee::prochaine_annonce(station& annonceur) {
    return annonceur.calendrier
               ? annonceur.calendrier->prochaine(temps_.maintenant())
               : plus_tard(temps_.maintenant(), delai(annonceur.allure.decouverte.value_or(decouverte_)));
}

void radio_emulee::entendre_plus_tard(station& scanner, station& annonceur) {
    temps_.planifier(prochaine_annonce(annonceur),
                     [s = &scanner, a = &annonceur, numero = scanner.numero_scan] {
                         if (!s->scan || s->numero_scan != numero || !a->annonce ||
                             std::find(s->entendus.begin(), s->entendus.end(), a) != s->entendus.end()) {
                             return;
                         }
                         s->entendus.push_back(a);
                         s->module->pair_entendu(*a->module);
                     });
}

void radio_emulee::annoncer(abonne_radio& module, bool oui) {
    station& a = de(module);
    if (a.annonce == oui) {
        return;
    }
    a.annonce = oui;
    if (!oui) {
        return;
    }
    if (intervalle_annonce_) {
        if (!a.calendrier) {
            // Each advertiser draws from its own engine, numbered by its place on the radio.
            a.calendrier.emplace(a.allure.intervalle.value_or(*intervalle_annonce_), graine_, a.numero);
        }
        // Under a seed the first event falls anywhere in the first step: the boards of a house
        // are not in step with each other, nor the neighbours with them.
        a.calendrier->reprendre(temps_.maintenant(), a.allure.decalage);
    }
    for (auto& s : stations_) {
        if (&s != &a && s.scan) {
            entendre_plus_tard(s, a);
        }
    }
}

void radio_emulee::scanner(abonne_radio& module, bool oui) {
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

void radio_emulee::connecter(abonne_radio& central, bool aleatoire, std::string_view adresse) {
    station& c = de(central);
    const auto cible = std::find_if(stations_.begin(), stations_.end(), [&](const station& s) {
        return &s != &c && s.annonce && s.module->accepte_liaison() && s.module->adresse() == adresse &&
               s.module->adresse_aleatoire() == aleatoire;
    });
    if (cible == stations_.end()) {
        return;
    }
    instant quand = plus_tard(temps_.maintenant(), delai(etablissement_));
    if (cible->calendrier) {
        // The connect request answers one of the peer's advertising events.
        quand = std::max(quand, cible->calendrier->prochaine(temps_.maintenant()));
    }
    temps_.planifier(quand, [this, &c, p = &*cible] {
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

void radio_emulee::couper(abonne_radio& module, bool annoncer_fin) {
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

void radio_emulee::ligne_donnees_changee(abonne_radio& module) { mettre_a_jour_canal(de(module)); }

void radio_emulee::transmettre(abonne_radio& de_module, std::string octets) {
    station& a = de(de_module);
    if (!a.canal || a.pair == nullptr) {
        return;
    }
    a.derniere_arrivee = std::max(a.derniere_arrivee, plus_tard(temps_.maintenant(), delai(latence_)));
    temps_.planifier(a.derniere_arrivee,
                     [p = a.pair, numero = a.numero_liaison, octets = std::move(octets)] {
                         if (p->pair != nullptr && p->numero_liaison == numero) {
                             p->module->donnees(octets);
                         }
                     });
}
