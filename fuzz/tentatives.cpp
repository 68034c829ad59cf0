// Fuzz target: the central program's whole attempt loop, from the opening of the devices to the
// result line, with whatever the module sends at whatever times, the board's wall clock at any
// time at all (even one ctime cannot write), and sometimes a device that will not open.
//
// Input: one byte of faults (when its upper four bits are all set, bits 0-3 fail wiringPi, the
// clock chip, the sensor and the port), one byte of seconds the module stays silent after its
// scripted bytes, eight bytes (little-endian, the top two bits dropped) XORed into the board's
// start time, then chunks of [gap][length][bytes] (fuzz/banc_fuzz.h). At most 20 attempts run.
//
// Properties, checked on every input:
// - no crash, no sanitizer report, the loop ends in virtual time;
// - never more than 3 handles open at once, and none left open at the end, whatever the outcome;
// - a device that does not open: exit status 1, its exact message, nothing sent to the module;
// - each attempt writes into the clock chip exactly what fuzz/date_reference.h says of that
//   attempt's date text, so nothing at all when the system time gives no date;
// - every attempt but a completed last one says "Problèmes de connexion" once on standard error
//   and nothing on standard output; a completed one prints one result line (shown payload, a
//   decimal figure, the address) and closes the port.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "central/boucle_tentatives.h"
#include "central/temp.h"
#include "commun/textes_centrale.h"
#include "fuzz/banc_fuzz.h"
#include "fuzz/date_reference.h"

namespace {

constexpr std::uint64_t tentatives_max = 20;
constexpr std::size_t poignees_max = 3;  // clock chip, sensor, port
const std::string probleme = "Problèmes de connexion\n";

struct pannes {
    bool wiringpi;
    bool horloge;
    bool capteur;
    bool port;
    bool une() const { return wiringpi || horloge || capteur || port; }
};

std::string message_attendu(const pannes& p) {
    if (p.horloge || p.capteur) {
        return std::string(textes_centrale::message_i2c) + "\n";
    }
    if (p.wiringpi) {
        return std::string(textes_centrale::message_wiringpi) + std::strerror(EACCES);
    }
    return std::string(textes_centrale::message_port) + std::strerror(ENOENT);
}

// Watches the journal as the program runs: the handles open at every step, and each attempt's
// clock writes against the date text that attempt holds once it starts talking to the module.
class surveillant {
public:
    explicit surveillant(carte_simulee& carte) : carte_(carte) {
        carte_.observer([this](const entree_journal& e) { voir(e); });
    }

private:
    void voir(const entree_journal& e) {
        EXIGER(carte_.descripteurs_ouverts() <= poignees_max);
        switch (e.genre) {
            case genre_entree::ouverture_serie:
                ecritures_.clear();
                date_verifiee_ = false;
                break;
            case genre_entree::ecriture_registre:
                EXIGER(!date_verifiee_);
                EXIGER(e.numero == banc_fuzz::adresse_horloge);
                ecritures_.emplace_back(e.registre, e.valeur);
                break;
            case genre_entree::vidage:
                if (!date_verifiee_) {
                    EXIGER(ecritures_ == ecritures_attendues(temp));
                    date_verifiee_ = true;
                }
                break;
            default:
                break;
        }
    }

    carte_simulee& carte_;
    std::vector<std::pair<int, int>> ecritures_;
    bool date_verifiee_ = false;
};

bool entier_decimal(const std::string& texte) {
    const std::size_t debut = !texte.empty() && texte[0] == '-' ? 1 : 0;
    if (texte.size() == debut) {
        return false;
    }
    for (std::size_t i = debut; i < texte.size(); ++i) {
        if (texte[i] < '0' || texte[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    entree_fuzz entree(donnees, taille);
    const std::uint8_t octet_pannes = entree.octet();
    const bool avec_pannes = (octet_pannes & 0xF0) == 0xF0;
    const pannes p{avec_pannes && (octet_pannes & 1) != 0, avec_pannes && (octet_pannes & 2) != 0,
                   avec_pannes && (octet_pannes & 4) != 0, avec_pannes && (octet_pannes & 8) != 0};
    const instant silence = secondes(entree.octet());
    std::uint64_t mot = 0;
    for (int i = 0; i < 8; ++i) {
        mot |= static_cast<std::uint64_t>(entree.octet()) << (8 * i);
    }
    // Sign-extended from bit 61: times up to about 7e10 years either way, far beyond what ctime
    // can write, yet far enough from the ends of time_t that the board's clock never overflows.
    const auto decalage = static_cast<std::int64_t>(mot << 2) >> 2;

    banc_fuzz banc;
    banc.carte.regler_heure_depart(carte_simulee::heure_depart_defaut ^ decalage);
    if (p.wiringpi) {
        banc.carte.echec_wiringpi(EACCES);
    }
    if (p.horloge) {
        banc.carte.echec_ouverture_i2c(banc_fuzz::adresse_horloge, ENOENT);
    }
    if (p.capteur) {
        banc.carte.echec_ouverture_i2c(banc_fuzz::adresse_capteur, EBUSY);
    }
    if (p.port) {
        banc.carte.echec_port_serie(ENOENT);
    }
    surveillant veille(banc.carte);
    banc.scripter_module(entree, silence);

    const std::optional<int> statut = boucle_tentatives(tentatives_max);

    EXIGER(banc.carte.descripteurs_ouverts() == 0);
    const std::string sortie = banc.console.sortie();
    const std::string erreur = banc.console.erreur();
    if (p.une()) {
        EXIGER(statut == std::optional<int>(1));
        EXIGER(erreur == message_attendu(p));
        EXIGER(sortie.empty());
        EXIGER(banc.carte.entrees(genre_entree::envoi).empty());
        return 0;
    }

    const std::size_t tentatives = banc.carte.entrees(genre_entree::ouverture_serie).size();
    EXIGER(banc.carte.entrees(genre_entree::fermeture_serie).size() == tentatives);
    EXIGER(tentatives >= 1 && tentatives <= tentatives_max);
    EXIGER(statut ? *statut == 0 : tentatives == tentatives_max);
    // Attempt by attempt: set-up and scan; a report with the time-out flag (or too short to
    // hold one) ends the attempt there; the one that goes on receives and prints.
    std::vector<std::size_t> debuts;
    const auto& journal = banc.carte.journal();
    for (std::size_t i = 0; i < journal.size(); ++i) {
        if (journal[i].genre == genre_entree::ouverture_serie) {
            debuts.push_back(i);
        }
    }
    debuts.push_back(journal.size());
    for (std::size_t t = 0; t + 1 < debuts.size(); ++t) {
        trafic_serie trafic(banc.carte, debuts[t], debuts[t + 1]);
        verifier_initialisation_centrale(trafic);
        const std::string rapport = verifier_scan(trafic);
        const bool probleme_attendu = rapport.size() <= 12 || rapport[12] == '1';
        const bool derniere = t + 2 == debuts.size();
        EXIGER(probleme_attendu == !(derniere && statut));
        if (!probleme_attendu) {
            const std::string recu = verifier_reception(trafic);
            const std::string charge = recu.size() > 2 ? recu.substr(2, 4) : std::string();
            const std::string fin_ligne = "\t" + rapport.substr(0, 12) + "\n";
            EXIGER(sortie.starts_with(charge + "\t") && sortie.ends_with(fin_ligne));
            EXIGER(sortie.size() >= charge.size() + 1 + fin_ligne.size());
            EXIGER(entier_decimal(sortie.substr(
                charge.size() + 1, sortie.size() - charge.size() - 1 - fin_ligne.size())));
        }
        EXIGER(trafic.fini());
    }

    // One "Problèmes de connexion" per attempt that did not complete.
    const std::size_t problemes = statut ? tentatives - 1 : tentatives;
    std::string attendu;
    for (std::size_t i = 0; i < problemes; ++i) {
        attendu += probleme;
    }
    EXIGER(erreur == attendu);
    EXIGER(statut || sortie.empty());
    return 0;
}
