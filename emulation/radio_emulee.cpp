#include "emulation/radio_emulee.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "emulation/temps_liaison.h"

namespace {

// A whole number in [0, n], every one as likely. By hand: the standard distributions may draw
// differently from one library to the next, the engine's own output may not.
std::uint64_t tirage(std::mt19937& moteur, std::uint64_t n) {
    const auto mot = [&] {
        const std::uint64_t haut = static_cast<std::uint32_t>(moteur());
        const std::uint64_t bas = static_cast<std::uint32_t>(moteur());
        return haut << 32 | bas;
    };
    if (n == UINT64_MAX) {
        return mot();
    }
    const std::uint64_t etendue = n + 1;
    const std::uint64_t rebut = (0 - etendue) % etendue;  // 2^64 mod etendue: the uneven tail
    for (;;) {
        const std::uint64_t x = mot();
        if (x >= rebut) {
            return x % etendue;
        }
    }
}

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

void radio_emulee::agiter(std::uint32_t graine) { alea_.emplace(graine); }

instant radio_emulee::delai(instant nominal) {
    if (!alea_ || nominal <= 0) {
        return nominal;
    }
    const instant plus_court = part(nominal, temps_liaison::alea_min_pourcent);
    const instant plus_long = part(nominal, temps_liaison::alea_max_pourcent);
    return plus_court + static_cast<instant>(tirage(*alea_, static_cast<std::uint64_t>(plus_long - plus_court)));
}

void radio_emulee::ajouter(abonne_radio& module) { station nouvelle;
    nouvelle.module = &module;
    stations_.push_back(std::move(nouvelle)); }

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

void radio_emulee::entendre_plus_tard(station& scanner, station& annonceur) {
    temps_.planifier(plus_tard(temps_.maintenant(), delai(decouverte_)),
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

void radio_emulee::connecter(abonne_radio& central, std::string_view adresse) {
    station& c = de(central);
    const auto cible = std::find_if(stations_.begin(), stations_.end(), [&](const station& s) {
        return &s != &c && s.annonce && s.module->adresse() == adresse;
    });
    if (cible == stations_.end()) {
        return;
    }
    temps_.planifier(plus_tard(temps_.maintenant(), delai(temps_liaison::etablissement)), [this, &c, p = &*cible] {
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
    a.derniere_arrivee =
        std::max(a.derniere_arrivee, plus_tard(temps_.maintenant(), delai(temps_liaison::latence_radio)));
    temps_.planifier(a.derniere_arrivee,
                     [p = a.pair, numero = a.numero_liaison, octets = std::move(octets)] {
                         if (p->pair != nullptr && p->numero_liaison == numero) {
                             p->module->donnees(octets);
                         }
                     });
}
