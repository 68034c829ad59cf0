// Fuzz target: whatever the module sends, at whatever times, while the node sets it up, scans,
// connects and exchanges, in each of the four dialogues the node knows: the central's set-up,
// scan and payload; the peripheral's set-up, wait for the link, payload and stop; the central's
// and the peripheral's side of the date transfer.
//
// Input: one byte choosing the dialogue, one byte of seconds the module stays silent after its
// scripted bytes, then (for the peripheral's payload) one byte of payload length and the payload,
// then chunks of [gap][length][bytes] (fuzz/banc_fuzz.h). Once the chunks are over, the module
// repeats every status text the node waits for, so that every dialogue comes to its end.
//
// Properties, checked on every input against the board's journal:
// - no crash, no sanitizer report, no wait that goes on while its text keeps arriving;
// - the node sends exactly its commands, in order; the connect command carries scan reply bytes
//   5-16 and stops at a zero byte among them, as a C string does;
// - the scan reads exactly 23 bytes; the connection report is those address bytes, the time-out
//   flag ('1' exactly when an address byte is 0xFF) and bytes 20-22, cut at a zero byte, never
//   longer than 16;
// - each wait ends exactly where a plain reading of its hunt-and-match rule says, and reads
//   nothing more; then exactly 6 (payload) or 24 (date) bytes are read, a time-out as 0xFF;
// - the payload returned is those 6 bytes cut at a zero; the date returned is the 24 bytes whole;
// - the date the peripheral receives sets the clock chip exactly as fuzz/date_reference.h says
//   (nothing at all for a non-date); the peripheral's own clock handle is given back;
// - the console shows exactly the dialogue's messages, and the data-mode and wake lines move as
//   they must.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/banc_fuzz.h"
#include "fuzz/date_reference.h"
#include "node/link/broches_module.h"
#include "node/quento.h"

namespace {

constexpr std::size_t taille_date = 24;
const std::string date_centrale = "Mon Sep  5 14:03:07 2016\n";

enum class dialogue : std::uint8_t { centrale, peripherique, synchronisation_c, synchronisation_p };
constexpr std::uint8_t nombre_dialogues = 4;

// The levels driven, (pin, level), in order; each on a line the node made an output.
std::vector<std::pair<int, int>> niveaux(const carte_simulee& carte) {
    std::vector<std::pair<int, int>> resultat;
    for (const auto& e : carte.entrees(genre_entree::niveau_broche)) {
        EXIGER(e.resultat == 0);
        resultat.emplace_back(e.numero, e.valeur);
    }
    return resultat;
}

void centrale(banc_fuzz& banc, int serie) {
    Quento quento;
    EXIGER(quento.initialisation_centrale(serie) == 1);
    const std::string rapport = quento.connexion_centrale(serie);
    const std::string recu = quento.recevoir_data(serie, date_centrale);

    trafic_serie trafic(banc.carte);
    verifier_initialisation_centrale(trafic);
    EXIGER(rapport == verifier_scan(trafic));
    EXIGER(recu == verifier_reception(trafic));
    EXIGER(trafic.fini());
    EXIGER(banc.console.sortie().empty() && banc.console.erreur().empty());
    EXIGER(niveaux(banc.carte).empty());
}

void peripherique(banc_fuzz& banc, int serie, const std::string& charge) {
    Quento quento;
    EXIGER(quento.initialisation_p(serie) == 1);
    EXIGER(quento.connexion_p(serie) == 1);
    quento.envoie_data(serie, charge);
    quento.deconnexion_p(serie);

    trafic_serie trafic(banc.carte);
    EXIGER(trafic.prendre_vidage());
    for (const char* c : {"sf,1\r", "ss,00000000\r", "sr,32000000\r", "r,1\r"}) {
        EXIGER(trafic.prendre_envoi(c));
    }
    EXIGER(trafic.prendre_vidage());
    const auto avant_charge = trafic.prendre_lectures();
    const std::size_t connecte = fin_attente(avant_charge, 0, "Connected");
    EXIGER(connecte != std::string::npos);
    EXIGER(fin_attente(avant_charge, connecte, "MLDP") == avant_charge.size());
    EXIGER(trafic.prendre_envoi(jusqu_au_premier_zero(charge)));
    const auto apres_charge = trafic.prendre_lectures();
    const std::size_t marqueur = fin_attente(apres_charge, 0, "deco");
    EXIGER(marqueur != std::string::npos && marqueur + taille_date == apres_charge.size());
    const std::string date = octets_lus(apres_charge, marqueur, taille_date);
    EXIGER(trafic.prendre_envoi("k\r\n"));
    EXIGER(trafic.prendre_vidage());
    EXIGER(trafic.fini());

    EXIGER(banc.ecritures(banc_fuzz::adresse_horloge) ==
           ecritures_attendues(date));
    const auto ouvertures = banc.carte.entrees(genre_entree::ouverture_i2c);
    const auto fermetures = banc.carte.entrees(genre_entree::fermeture_i2c);
    EXIGER(ouvertures.size() == 1 && ouvertures[0].numero == banc_fuzz::adresse_horloge);
    EXIGER(fermetures.size() == 1 && fermetures[0].poignee == ouvertures[0].resultat);
    EXIGER(banc.carte.descripteurs_ouverts() == 1);
    EXIGER(banc.console.sortie() ==
           "reboot\nreboot effectuer\nattente de la connexion au module centrale\n"
           "Connecté au module centrale\nMLDP actif\n" +
               date + "\nMLDP désactivé\nArret du module\nTerminer\n");
    EXIGER(niveaux(banc.carte) ==
           (std::vector<std::pair<int, int>>{{2, 1}, {2, 0}, {0, 0}, {0, 1}}));
}

void synchronisation_c(banc_fuzz& banc, int serie) {
    Quento().synchronisation_C(serie, date_centrale);

    trafic_serie trafic(banc.carte);
    verifier_scan(trafic);
    const auto lues = trafic.prendre_lectures();
    EXIGER(fin_attente(lues, 0, "MLDP") == lues.size());
    EXIGER(trafic.prendre_envoi(date_centrale.substr(0, taille_date)));
    EXIGER(trafic.fini());
    EXIGER(banc.console.sortie() == "Synchronisation en cour\nSyncronisation terminée\n");
    EXIGER(niveaux(banc.carte).empty());
}

void synchronisation_p(banc_fuzz& banc, int serie) {
    const int horloge = wiringPiI2CSetup(banc_fuzz::adresse_horloge);
    EXIGER(horloge >= 0);
    const std::string recue = Quento().synchronisation_P(serie, horloge);

    trafic_serie trafic(banc.carte);
    const auto lues = trafic.prendre_lectures();
    const std::size_t connecte = fin_attente(lues, 0, "Connected");
    EXIGER(connecte != std::string::npos);
    const std::size_t donnees = fin_attente(lues, connecte, "MLDP");
    EXIGER(donnees != std::string::npos && donnees + taille_date == lues.size());
    EXIGER(recue == octets_lus(lues, donnees, taille_date));
    EXIGER(trafic.prendre_envoi("k\r\n"));
    EXIGER(trafic.prendre_vidage());
    EXIGER(trafic.fini());

    EXIGER(banc.ecritures(banc_fuzz::adresse_horloge) ==
           ecritures_attendues(recue));
    EXIGER(banc.console.sortie() == "Synchronisation en cour\n");
    EXIGER(niveaux(banc.carte) == (std::vector<std::pair<int, int>>{{2, 1}, {2, 0}}));
    EXIGER(banc.carte.descripteurs_ouverts() == 2);
    liberation_i2c(horloge);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    entree_fuzz entree(donnees, taille);
    const auto choix = static_cast<dialogue>(entree.octet() % nombre_dialogues);
    const instant silence = secondes(entree.octet());
    std::string charge;
    if (choix == dialogue::peripherique) {
        charge = entree.octets(entree.octet() % 16);
    }

    banc_fuzz banc;
    // The lines a node makes outputs at its start: both wake lines and the data-mode line.
    for (const int broche : {broche::reveil, broche::reveil_materiel, broche::mode_donnees}) {
        pinMode(broche, mode_sortie);
    }
    const int serie = banc.ouvrir_port();
    EXIGER(serie >= 0);
    banc.scripter_module(entree, silence);

    switch (choix) {
        case dialogue::centrale:
            centrale(banc, serie);
            break;
        case dialogue::peripherique:
            peripherique(banc, serie, charge);
            break;
        case dialogue::synchronisation_c:
            synchronisation_c(banc, serie);
            break;
        case dialogue::synchronisation_p:
            synchronisation_p(banc, serie);
            break;
    }
    serialClose(serie);
    EXIGER(banc.carte.descripteurs_ouverts() == 0);
    return 0;
}
