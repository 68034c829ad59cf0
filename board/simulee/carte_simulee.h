// A simulated Raspberry Pi board: GPIO lines, the module's UART and the I2C bus, in virtual time.
//
// The board answers the board-layer operations (board/board.h) of the program that runs on it,
// records everything that program does in its journal, and can be told to fail the way real
// boards do. Time is the ordonnanceur's: a pause or a read time-out costs no real time.
#pragma once

#include <algorithm>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "board/simulee/journal.h"
#include "board/simulee/module_serie.h"
#include "board/simulee/ordonnanceur.h"
#include "board/simulee/peripherique_i2c.h"
#include "commun/textes_centrale.h"

class carte_simulee {
public:
    static constexpr const char* port_module = textes_centrale::port_module.data();
    static constexpr instant delai_lecture = secondes(10);  // the UART's read time-out
    // Wall clock at virtual time 0: Mon Sep  5 14:03:07 2016 UTC.
    static constexpr std::time_t heure_depart_defaut = 1473084187;

    explicit carte_simulee(ordonnanceur& ordo, std::string nom = "carte");
    carte_simulee(const carte_simulee&) = delete;
    carte_simulee& operator=(const carte_simulee&) = delete;

    const std::string& nom() const { return nom_; }
    ordonnanceur& horloge() { return ordo_; }
    instant maintenant() const { return ordo_.maintenant(); }

    // --- Wiring ---
    void brancher_module(module_serie* module) { module_ = module; }
    void brancher_i2c(int adresse, std::shared_ptr<peripherique_i2c> peripherique);
    void debrancher_i2c(int adresse) { bus_.erase(adresse); }
    void regler_heure_depart(std::time_t heure) { heure_depart_ = heure; }

    // --- Faults ---
    void echec_wiringpi(int numero_erreur) { erreur_setup_ = numero_erreur; }
    void echec_ouverture_i2c(int adresse, int numero_erreur) { i2c_inaccessibles_[adresse] = numero_erreur; }
    void echec_port_serie(int numero_erreur) { erreur_port_ = numero_erreur; }
    void echec_lectures_i2c(int adresse) { lectures_en_echec_.insert(adresse); }

    // --- The module's side: bytes that reach the board's UART now. Lost while the port is closed.
    void livrer(std::string_view octets);
    // Up to when bytes due may be handed over ahead of their time, for the price of one event:
    // while the program sleeps in a pause, nothing looks at the port or changes it before the
    // pause ends. Otherwise now.
    instant horizon_livraison() const { return std::max(fin_pause_, maintenant()); }

    // --- What the program did ---
    const std::vector<entree_journal>& journal() const { return journal_; }
    std::vector<entree_journal> entrees(genre_entree genre) const;
    void oublier_journal() { journal_.clear(); }
    // Keeping the journal costs memory on long runs; the observer still sees every entry.
    void conserver_journal(bool oui) { conserver_ = oui; }
    void observer(std::function<void(const entree_journal&)> observateur) {
        observateur_ = std::move(observateur);
    }

    int niveau(int broche) const;               // -1 if never driven
    int mode(int broche) const;                 // -1 if never set
    std::size_t descripteurs_ouverts() const { return ouvertes_; }
    std::size_t octets_en_attente() const { return reception_.size(); }
    bool port_ouvert() const { return ports_ouverts_ > 0; }

    // --- The board-layer operations, as the program calls them ---
    int wiringpi_setup();
    void pin_mode(int broche, int mode);
    void digital_write(int broche, int niveau);
    void pause(unsigned int millisecondes);
    int serial_open(const char* peripherique, int baud);
    void serial_close(int poignee);
    void serial_puts(int poignee, const char* texte);
    int serial_getchar(int poignee);
    void serial_flush(int poignee);
    int i2c_setup(int adresse);
    int i2c_read_reg8(int poignee, int registre);
    int i2c_read_reg16(int poignee, int registre);
    int i2c_write_reg8(int poignee, int registre, int valeur);
    void i2c_close(int poignee);
    std::time_t heure_systeme() const;

private:
    struct poignee_ouverte {
        bool ouverte = false;
        bool serie = false;
        int adresse = -1;  // I2C only
    };

    // Whether anybody reads the journal: if not, nothing is written in it. The entries that carry
    // a text ask first, so as not to make the text at all.
    bool journal_lu() const { return conserver_ || observateur_ != nullptr; }
    void noter(entree_journal entree);
    int nouvelle_poignee(poignee_ouverte quoi);
    void liberer_poignee(int poignee);
    const poignee_ouverte* trouver(int poignee, bool serie) const;
    peripherique_i2c* peripherique(int adresse) const;

    ordonnanceur& ordo_;
    std::string nom_;
    module_serie* module_ = nullptr;
    std::map<int, std::shared_ptr<peripherique_i2c>> bus_;
    std::time_t heure_depart_ = heure_depart_defaut;

    std::optional<int> erreur_setup_;
    std::optional<int> erreur_port_;
    std::map<int, int> i2c_inaccessibles_;
    std::set<int> lectures_en_echec_;

    std::vector<poignee_ouverte> poignees_;  // by number, from premier_descripteur on
    std::size_t ouvertes_ = 0;
    std::size_t ports_ouverts_ = 0;
    std::deque<unsigned char> reception_;
    instant fin_pause_ = 0;  // while the program sleeps in a pause: its end
    std::map<int, int> niveaux_;
    std::map<int, int> modes_;

    bool conserver_ = true;
    std::vector<entree_journal> journal_;
    std::function<void(const entree_journal&)> observateur_;
};

// The board the calling program runs on; each program selects its own (propre_au_programme).
carte_simulee* carte_courante();

class carte_selectionnee {
public:
    explicit carte_selectionnee(carte_simulee& carte);
    ~carte_selectionnee();
    carte_selectionnee(const carte_selectionnee&) = delete;
    carte_selectionnee& operator=(const carte_selectionnee&) = delete;

private:
    carte_simulee* precedente_;
};
