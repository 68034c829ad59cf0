// An emulated Bluetooth Low Energy module of the RN4020 family, on a simulated board's UART and
// GPIO lines, talking to the other modules through an emulated radio.
//
// - Asleep while the wake line is low: what arrives on the UART is lost. Waking prints "CMD",
//   falling asleep prints "END" (and drops the link). With the hardware wake line emulated, as
//   the module's manual has it: the wake line low prints "END", and the module sleeps only while
//   the hardware wake line is low too; asleep it keeps its link and goes on advertising.
// - Commands end with "\r" ("\n" is ignored) and are answered "AOK" or "ERR". Settings ("sb",
//   "sf", "ss", "sr") take effect at the next reboot ("r,1": "Reboot" at once, "CMD" a second
//   later; what arrives meanwhile is lost).
// - A peripheral with auto-advertise advertises whenever it is ready and not linked. A central
//   scans ("f", "x"), reporting each advertiser heard on a line of its own (see scan_module in
//   jeu_commandes.h), and connects ("E,0,..." or "E,1,..." for a random address).
//   Both ends of a new link print "Connected"; "k" ends it, both print "Connection End".
// - While linked, either end's data-mode line high opens the MLDP data channel: the module whose
//   own line is high prints "MLDP" and its peer's data follows at once; the other prints
//   "MLDP\r\n". In data mode the bytes go over the radio untouched and nothing is a command.
// - Bytes on the UART take their time at the module's line speed, both ways. With UART flow
//   control on (feature 0x02000000) the module sends only while its CTS input is asserted: with
//   that input left floating it sends nothing from its first reboot on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "board/simulee/carte_simulee.h"
#include "board/simulee/module_serie.h"
#include "emulation/jeu_commandes.h"
#include "emulation/ligne_serie.h"
#include "emulation/radio_emulee.h"
#include "emulation/temps_liaison.h"

// What the module is doing, as a logic analyzer's user would name it.
enum class etat_module {
    endormi,      // wake line low: deaf and silent
    redemarrage,  // "Reboot" printed, "CMD" not yet
    commande,     // awake, commands heard, not linked
    lie,          // linked to a peer, still in command mode
    donnees,      // the MLDP data channel is open: bytes go over the radio
};
std::string_view nom(etat_module etat);

// What the module did, for the views of the installation.
struct activite_module {
    enum class genre {
        emet,         // bytes it prints on its UART, the first start bit at `debut`
        relaie,       // bytes from its board sent to its peer in data mode
        perdu,        // bytes from its board lost, asleep or rebooting
        radio,        // what happened on the air, in words
        recu_radio,   // bytes its peer relayed, arriving over the air
        etat,         // its state changed
        ecoute,       // a scan began (`texte` "debut") or ended ("fin")
        entendu,      // a scan heard a peer advertise: `texte` its address ("voisin ..." for a neighbour)
        retenu,       // bytes it would print, held back by its CTS input (flow control on)
    };
    genre quoi = genre::emet;
    std::string_view texte{};  // the raw bytes, or the words of `radio`
    instant debut = 0;       // emet: when the first byte goes on the line
    instant duree_octet = 0; // emet: one byte on the line
    int bauds = 0;           // emet: the line's speed
    etat_module etat = etat_module::endormi;
};

class module_emule final : public module_serie, public abonne_radio {
public:
    using observateur = std::function<void(const activite_module&)>;

    // `signal_dbm`: the strength at which the other modules hear this one (e.g. -79).
    module_emule(carte_simulee& carte, radio_emulee& radio, std::string adresse, int signal_dbm);
    ~module_emule() override;
    module_emule(const module_emule&) = delete;
    module_emule& operator=(const module_emule&) = delete;

    void recu(std::string_view octets) override;
    void ligne(int broche, int niveau) override;
    void observer(observateur o) { observateur_ = std::move(o); }

    // What the emulation leaves out unless asked, set before the run:
    // the hardware wake line (GPIO 3) counts, as the module's manual has it,
    void emuler_reveil_materiel() { reveil_materiel_emule_ = true; }
    // its CTS input floats: with flow control on, nothing it prints reaches the board,
    void laisser_cts_flottant() { cts_flottant_ = true; }
    // a reboot takes this long ("Reboot" ... "CMD"; temps_liaison::redemarrage unless set).
    void regler_redemarrage(instant duree) { duree_redemarrage_ = duree; }

    const std::string& adresse() const override { return adresse_; }
    int signal() const override { return signal_; }
    bool disponible() const override { return eveille_ && !redemarrage_; }
    bool central() const;
    bool mldp() const override;
    bool ligne_donnees_haute() const override { return ligne_donnees_ != 0; }
    bool adresse_aleatoire() const override { return false; }  // a module has its public address
    bool accepte_liaison() const override { return true; }
    // Set up with "ss,00000000" and no name of its own: it advertises its address alone.
    std::string_view nom_annonce() const override { return {}; }
    std::string_view services_annonces() const override { return {}; }
    std::string_view genre() const override { return {}; }
    etat_module etat() const;

    // --- From the radio ---
    void pair_entendu(const abonne_radio& pair) override;
    void lie(const abonne_radio& pair) override;
    void delie(bool annoncer_fin) override;
    void canal_ouvert() override;
    void canal_ferme() override;
    void donnees(std::string_view octets) override;

private:
    struct reglages {
        int vitesse = vitesse_usine;
        std::uint32_t fonctions = 0;
        std::uint32_t services = 0;
    };

    using traitement = void (module_emule::*)(std::string_view argument);
    struct entree_commande {
        std::string_view mot;
        traitement traiter;
    };
    static const entree_commande commandes[];

    void arrivee(std::string_view octets);  // bytes from the board, once they are through the line
    void interpreter(const std::string& commande);
    void regler_vitesse(std::string_view argument);
    void regler_usine(std::string_view argument);
    void regler_services(std::string_view argument);
    void regler_fonctions(std::string_view argument);
    void ordre_redemarrage(std::string_view argument);
    static bool parametres_scan_valides(std::string_view argument);
    void debut_scan(std::string_view argument);
    void fin_scan(std::string_view argument);
    void connexion(std::string_view argument);
    void fin_liaison(std::string_view argument);
    void informations(std::string_view argument);
    void repondre(bool accepte);
    void emettre(std::string_view texte);
    void emettre_ligne(std::string_view texte);
    void redemarrer();
    void pret();
    void endormir();
    void reveil_logiciel(int niveau);   // the wake line, with the hardware wake line emulated
    void reveil_materiel(int niveau);
    void dormir();                      // the manual's deep sleep: deaf and silent, its radio on
    static std::string nom_pair(const abonne_radio& pair);
    bool alimente() const;  // awake, or asleep with its radio going on (hardware wake line emulated)
    void annoncer_si_peripherique();
    void signaler(activite_module::genre quoi, std::string_view texte) const;
    void suivre_etat();
    void arreter_ecoute();
    int bauds_module() const;
    instant duree_octet_module() const;

    carte_simulee& carte_;
    radio_emulee& radio_;
    std::string adresse_;
    int signal_;
    reglages actifs_;
    reglages prevus_;
    bool eveille_ = false;
    bool redemarrage_ = false;
    std::uint64_t epoque_ = 0;  // moves on with each reboot or sleep: a reboot's end planned before is void
    bool canal_ = false;
    std::string pair_connecte_;  // its address and type ("001EC0A1B2C3,0") while linked
    int ligne_donnees_ = 0;
    std::string commande_;
    ligne_serie vers_module_;  // the board's transmit line, as the module hears it
    ligne_serie vers_carte_;   // the module's transmit line
    std::deque<std::string> en_route_vers_module_;  // pieces of the board's writes on the line
    struct texte_en_route {
        std::string octets;
        instant premier;      // when the first byte is in
        instant duree_octet;  // and each next one after it
    };
    std::deque<texte_en_route> en_route_vers_carte_;  // texts the module is sending
    etat_module etat_signale_ = etat_module::endormi;
    bool ecoute_ = false;  // scanning, as far as the views are told
    bool reveil_materiel_emule_ = false;
    int niveau_reveil_ = 0;            // the wake line (WAKE_SW)
    int niveau_reveil_materiel_ = 0;   // the hardware wake line (WAKE_HW), pulled down in the module
    bool hors_commande_ = false;       // "END" printed, yet awake: the hardware wake line is high
    bool cts_flottant_ = false;
    instant duree_redemarrage_ = temps_liaison::redemarrage;
    observateur observateur_;
};
