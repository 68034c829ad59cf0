#include "vues/capture_vcd.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "emulation/cablage_module.h"
#include "emulation/temps_liaison.h"

namespace {

struct voie_decrite {
    std::string_view nom;
    std::string_view suffixe;  // of the identifier
    bool chaine;               // the state, by name
};
// In the order of capture_vcd::voie.
constexpr std::array<voie_decrite, 6> voies{{
    {"broche0", "0", false},
    {"broche2", "2", false},
    {"broche3", "3", false},
    {"uart_tx", "t", false},
    {"uart_rx", "r", false},
    {"etat_module", "s", true},
}};

// Identifiers start with a letter no reader takes for a value ("b", "r", "x", "z", "s" are):
// sigrok's reader skips the state's changes word by word, and must not swallow the next one.
constexpr std::string_view prefixes = "cpghijklmn";

std::string niveau(int valeur) { return valeur != 0 ? "1" : "0"; }

}  // namespace

capture_vcd::capture_vcd(std::ostream& sortie, std::vector<poste_suivi> cartes, instant retenue)
    : sortie_(sortie), cartes_(std::move(cartes)), retenue_(retenue * tics_par_microseconde) {
    sortie_ << "$version quento-simulation $end\n"
            << "$comment virtual time, 1 ms ahead (timezero); UART lines 8N1, idle high, least significant bit first $end\n"
            << "$timescale 100 ns $end\n"
            << "$timezero -" << avance << " $end\n";
    for (std::size_t c = 0; c < cartes_.size(); ++c) {
        for (std::size_t v = 0; v < voies.size(); ++v) {
            const voie_decrite& d = voies[v];
            const bool present = !d.chaine || cartes_[c].module;
            // The board's name in the signal's own, no scopes: sigrok's reader (PulseView's too)
            // drops scopes, and two "broche0" could not be told apart there, nor chosen for a
            // decoder. GTKWave lists such a name as an escaped one: \centrale.broche0.
            std::string identifiant = present ? std::string(1, prefixes[c % prefixes.size()]).append(d.suffixe) : "";
            if (present) {
                sortie_ << "$var " << (d.chaine ? "string" : "wire") << " 1 " << identifiant << ' '
                        << cartes_[c].nom << '.' << d.nom << " $end\n";
            }
            // GPIO lines float until the program drives them; the UART idles high; the module sleeps.
            const std::string depart = d.chaine                    ? std::string("s").append(nom(etat_module::endormi))
                                       : d.suffixe == "t" || d.suffixe == "r" ? "1"
                                                                             : "z";
            signaux_.push_back({identifiant, depart});
        }
    }
    sortie_ << "$enddefinitions $end\n#0\n$dumpvars\n";
    for (const auto& s : signaux_) {
        if (!s.identifiant.empty()) {
            sortie_ << s.valeur << (s.valeur.size() > 1 ? " " : "") << s.identifiant << '\n';
        }
    }
    sortie_ << "$end\n";
}

std::size_t capture_vcd::indice(std::string_view carte, voie v) const {
    for (std::size_t c = 0; c < cartes_.size(); ++c) {
        if (cartes_[c].nom == carte) {
            return c * voies.size() + static_cast<std::size_t>(v);
        }
    }
    return signaux_.size();
}

void capture_vcd::changer(std::int64_t quand, std::size_t signal, std::string valeur) {
    if (signal < signaux_.size() && !signaux_[signal].identifiant.empty()) {
        en_attente_.push({std::max(quand, plancher_), rang_++, signal, std::move(valeur)});
    }
}

void capture_vcd::octets(std::size_t signal, std::string_view texte, const octets_en_ligne& ligne) {
    if (ligne.bauds <= 0) {
        return;
    }
    const std::int64_t tics_par_seconde = tics_par_microseconde * secondes(1);
    caractere_ = std::max(caractere_, (temps_liaison::bits_par_octet * tics_par_seconde + ligne.bauds / 2) / ligne.bauds);
    // An event later than its retenue moves its bytes on whole, so that they still read back.
    const std::int64_t decalage = std::max<std::int64_t>(0, plancher_ - tics(ligne.debut));
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const std::int64_t debut = decalage + tics(ligne.debut + static_cast<instant>(i) * ligne.duree_octet);
        const auto octet = static_cast<unsigned char>(texte[i]);
        for (int bit = 0; bit < temps_liaison::bits_par_octet; ++bit) {
            // Start bit low, data bits least significant first, stop bit high.
            const int valeur = bit == 0 ? 0 : bit == temps_liaison::bits_par_octet - 1 ? 1 : (octet >> (bit - 1)) & 1;
            const std::int64_t bord = debut + (bit * tics_par_seconde + ligne.bauds / 2) / ligne.bauds;
            changer(bord, signal, niveau(valeur));
        }
    }
}

void capture_vcd::recevoir(const evenement_installation& e) {
    using genre = evenement_installation::genre;
    if (e.quoi_genre == genre::console) {
        return;  // not on the header; and stamped with its start, out of order
    }
    // Nothing that comes later changes anything before now.
    const std::int64_t maintenant = tics(e.quand);
    ecrire_jusqu_a(maintenant - retenue_);
    if (e.quoi_genre == genre::programme) {
        const entree_journal& entree = *e.entree;
        if (entree.genre == genre_entree::niveau_broche) {
            const voie v = entree.numero == broche_module::reveil          ? voie::broche0
                           : entree.numero == broche_module::mode_donnees  ? voie::broche2
                           : entree.numero == broche_module::reveil_materiel ? voie::broche3
                                                                           : voie::nombre;
            if (v != voie::nombre) {
                changer(maintenant, indice(e.carte, v), niveau(entree.valeur));
            }
        } else if (entree.genre == genre_entree::envoi) {
            octets(indice(e.carte, voie::uart_tx), entree.texte, e.ligne);
        }
    } else if (e.quoi_genre == genre::ligne) {
        octets(indice(e.carte, voie::uart_tx), e.texte, e.ligne);
    } else if (e.quoi_genre == genre::module) {
        if (e.module->quoi == activite_module::genre::emet) {
            octets(indice(e.carte, voie::uart_rx), e.module->texte, e.ligne);
        } else if (e.module->quoi == activite_module::genre::etat) {
            changer(maintenant, indice(e.carte, voie::etat_module), std::string("s").append(nom(e.module->etat)));
        }
    }
}

void capture_vcd::ecrire_jusqu_a(std::int64_t limite) {
    plancher_ = std::max(plancher_, limite);
    while (!en_attente_.empty() && en_attente_.top().quand < limite) {
        const changement& c = en_attente_.top();
        signal& s = signaux_[c.signal];
        if (s.valeur != c.valeur) {
            if (c.quand != ecrit_) {
                sortie_ << '#' << c.quand << '\n';
                ecrit_ = c.quand;
            }
            s.valeur = c.valeur;
            sortie_ << s.valeur << (s.valeur.size() > 1 ? " " : "") << s.identifiant << '\n';
        }
        en_attente_.pop();
    }
}

void capture_vcd::terminer(instant fin) {
    ecrire_jusqu_a(INT64_MAX);
    // A decoder reads a stop bit in its middle: the file lasts a character past its last edge, or
    // the last byte's stop bit would have no length and count as missing.
    const std::int64_t dernier = std::max(tics(fin), ecrit_ + caractere_);
    if (dernier > ecrit_) {
        sortie_ << '#' << dernier << '\n';
    }
    sortie_.flush();
}

std::string capture_vcd::ligne_coupure(std::uint64_t taille) {
    return "$comment taille maximale atteinte (" + std::to_string(taille) + " octets) : la suite n'est pas écrite $end\n";
}
