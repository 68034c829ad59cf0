#include "board/simulee/carte_simulee.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "board/board.h"
#include "board/simulee/propre_au_programme.h"

namespace {
constexpr int premier_descripteur = 3;
constexpr int adresse_i2c_max = 0x7F;  // 0, 1 and 2 are the console's, as in any process
propre_au_programme<carte_simulee> carte_du_fil;  // each program drives its own board
}  // namespace

carte_simulee::carte_simulee(ordonnanceur& ordo, std::string nom) : ordo_(ordo), nom_(std::move(nom)) {}

void carte_simulee::brancher_i2c(int adresse, std::shared_ptr<peripherique_i2c> peripherique) {
    bus_[adresse] = std::move(peripherique);
}

void carte_simulee::noter(entree_journal entree) {
    if (!journal_lu()) {
        return;
    }
    entree.quand = maintenant();
    if (observateur_) {
        observateur_(entree);
    }
    if (conserver_) {
        journal_.push_back(std::move(entree));
    }
}

std::vector<entree_journal> carte_simulee::entrees(genre_entree genre) const {
    std::vector<entree_journal> choisies;
    for (const auto& entree : journal_) {
        if (entree.genre == genre) {
            choisies.push_back(entree);
        }
    }
    return choisies;
}

int carte_simulee::niveau(int broche) const {
    const auto it = niveaux_.find(broche);
    return it == niveaux_.end() ? -1 : it->second;
}

int carte_simulee::mode(int broche) const {
    const auto it = modes_.find(broche);
    return it == modes_.end() ? -1 : it->second;
}

int carte_simulee::nouvelle_poignee(poignee_ouverte quoi) {
    std::size_t place = 0;
    while (place < poignees_.size() && poignees_[place].ouverte) {
        ++place;  // the lowest free number, as the kernel hands out descriptors
    }
    if (place == poignees_.size()) {
        poignees_.emplace_back();
    }
    quoi.ouverte = true;
    poignees_[place] = quoi;
    ++ouvertes_;
    if (quoi.serie) {
        ++ports_ouverts_;
    }
    return premier_descripteur + static_cast<int>(place);
}

void carte_simulee::liberer_poignee(int poignee) {
    poignee_ouverte& libre = poignees_[static_cast<std::size_t>(poignee - premier_descripteur)];
    if (libre.serie) {
        --ports_ouverts_;
    }
    --ouvertes_;
    libre = {};
}

const carte_simulee::poignee_ouverte* carte_simulee::trouver(int poignee, bool serie) const {
    const poignee_ouverte* ouverte = nullptr;
    if (poignee >= premier_descripteur) {
        const auto place = static_cast<std::size_t>(poignee - premier_descripteur);
        if (place < poignees_.size() && poignees_[place].ouverte && poignees_[place].serie == serie) {
            ouverte = &poignees_[place];
        }
    }
    if (ouverte == nullptr) {
        errno = EBADF;
    }
    return ouverte;
}

peripherique_i2c* carte_simulee::peripherique(int adresse) const {
    const auto it = bus_.find(adresse);
    if (it == bus_.end() || lectures_en_echec_.contains(adresse)) {
        return nullptr;
    }
    return it->second.get();
}

void carte_simulee::livrer(std::string_view octets) {
    if (!port_ouvert()) {
        return;
    }
    for (const char octet : octets) {  // mostly one byte: the range insert of a deque costs more
        reception_.push_back(static_cast<unsigned char>(octet));
    }
}

// --- GPIO and time ---

int carte_simulee::wiringpi_setup() {
    int resultat = 0;
    if (erreur_setup_) {
        errno = *erreur_setup_;
        resultat = -1;
    }
    noter({.genre = genre_entree::setup, .resultat = resultat});
    return resultat;
}

void carte_simulee::pin_mode(int broche, int mode) {
    modes_[broche] = mode;
    noter({.genre = genre_entree::mode_broche, .numero = broche, .valeur = mode});
}

void carte_simulee::digital_write(int broche, int niveau) {
    // The kernel drives only a line requested as an output: any other write changes nothing.
    if (mode(broche) != mode_sortie) {
        noter({.genre = genre_entree::niveau_broche, .numero = broche, .valeur = niveau,
               .resultat = -1});
        return;
    }
    niveaux_[broche] = niveau;
    noter({.genre = genre_entree::niveau_broche, .numero = broche, .valeur = niveau});
    if (module_ != nullptr) {
        module_->ligne(broche, niveau);
    }
}

void carte_simulee::pause(unsigned int millisecondes) {
    noter({.genre = genre_entree::pause, .valeur = static_cast<int>(millisecondes)});
    fin_pause_ = maintenant() + ::millisecondes(millisecondes);
    ordo_.attendre(fin_pause_, {});
    fin_pause_ = 0;
}

std::time_t carte_simulee::heure_systeme() const {
    // A board started near the end of time_t stays there rather than wrapping to a date before
    // 1901: the clock of a real system saturates the same way at the end of its range.
    std::time_t heure = 0;
    if (__builtin_add_overflow(heure_depart_, static_cast<std::time_t>(maintenant() / secondes(1)), &heure)) {
        return std::numeric_limits<std::time_t>::max();
    }
    return heure;
}

// --- UART ---

int carte_simulee::serial_open(const char* peripherique, int baud) {
    int resultat = -1;
    if (erreur_port_) {
        errno = *erreur_port_;
    } else if (std::strcmp(peripherique, port_module) != 0) {
        errno = ENOENT;
    } else {
        resultat = nouvelle_poignee({.serie = true, .adresse = -1});
    }
    if (journal_lu()) {
        noter({.genre = genre_entree::ouverture_serie, .valeur = baud, .resultat = resultat,
               .texte = peripherique});
    }
    return resultat;
}

void carte_simulee::serial_close(int poignee) {
    if (trouver(poignee, true) == nullptr) {
        return;
    }
    liberer_poignee(poignee);
    noter({.genre = genre_entree::fermeture_serie, .poignee = poignee});
    if (!port_ouvert()) {
        reception_.clear();  // the kernel drops its input buffer with the last close
    }
}

void carte_simulee::serial_puts(int poignee, const char* texte) {
    if (trouver(poignee, true) == nullptr) {
        return;
    }
    const std::string_view octets(texte);
    if (journal_lu()) {
        noter({.genre = genre_entree::envoi, .poignee = poignee, .texte = std::string(octets)});
    }
    if (module_ != nullptr) {
        module_->recu(octets);
    }
}

int carte_simulee::serial_getchar(int poignee) {
    if (trouver(poignee, true) == nullptr) {
        return -1;
    }
    ordo_.attendre(maintenant() + delai_lecture, [this] { return !reception_.empty(); });
    int resultat = -1;
    if (!reception_.empty()) {
        resultat = reception_.front();
        reception_.pop_front();
    }
    noter({.genre = genre_entree::lecture, .poignee = poignee, .resultat = resultat});
    return resultat;
}

void carte_simulee::serial_flush(int poignee) {
    if (trouver(poignee, true) == nullptr) {
        return;
    }
    const auto perdus = static_cast<int>(reception_.size());
    reception_.clear();
    noter({.genre = genre_entree::vidage, .poignee = poignee, .valeur = perdus});
}

// --- I2C ---

int carte_simulee::i2c_setup(int adresse) {
    int resultat = -1;
    if (adresse < 0 || adresse > adresse_i2c_max) {
        errno = EINVAL;  // the bus has 7-bit addresses only
    } else if (const auto it = i2c_inaccessibles_.find(adresse); it != i2c_inaccessibles_.end()) {
        errno = it->second;
    } else {
        resultat = nouvelle_poignee({.serie = false, .adresse = adresse});
    }
    noter({.genre = genre_entree::ouverture_i2c, .numero = adresse, .resultat = resultat});
    return resultat;
}

int carte_simulee::i2c_read_reg8(int poignee, int registre) {
    const auto* ouverte = trouver(poignee, false);
    int resultat = -1;
    if (ouverte != nullptr) {
        auto* appareil = peripherique(ouverte->adresse);
        resultat = appareil != nullptr ? appareil->lire_octet(registre) : -1;
        if (resultat < 0) {
            errno = EREMOTEIO;  // no acknowledge on the bus
        }
    }
    noter({.genre = genre_entree::lecture_registre, .poignee = poignee,
           .numero = ouverte != nullptr ? ouverte->adresse : -1, .registre = registre,
           .resultat = resultat});
    return resultat;
}

int carte_simulee::i2c_read_reg16(int poignee, int registre) {
    const auto* ouverte = trouver(poignee, false);
    int resultat = -1;
    if (ouverte != nullptr) {
        auto* appareil = peripherique(ouverte->adresse);
        resultat = appareil != nullptr ? appareil->lire_mot(registre) : -1;
        if (resultat < 0) {
            errno = EREMOTEIO;
        }
    }
    noter({.genre = genre_entree::lecture_mot, .poignee = poignee,
           .numero = ouverte != nullptr ? ouverte->adresse : -1, .registre = registre,
           .resultat = resultat});
    return resultat;
}

int carte_simulee::i2c_write_reg8(int poignee, int registre, int valeur) {
    const auto* ouverte = trouver(poignee, false);
    int resultat = -1;
    if (ouverte != nullptr) {
        const auto it = bus_.find(ouverte->adresse);
        if (it != bus_.end() && it->second->ecrire_octet(registre, valeur & 0xFF)) {
            resultat = 0;
        } else {
            errno = EREMOTEIO;
        }
    }
    noter({.genre = genre_entree::ecriture_registre, .poignee = poignee,
           .numero = ouverte != nullptr ? ouverte->adresse : -1, .registre = registre,
           .valeur = valeur, .resultat = resultat});
    return resultat;
}

void carte_simulee::i2c_close(int poignee) {
    const auto* ouverte = trouver(poignee, false);
    if (ouverte == nullptr) {
        return;
    }
    const int adresse = ouverte->adresse;
    liberer_poignee(poignee);
    noter({.genre = genre_entree::fermeture_i2c, .poignee = poignee, .numero = adresse});
}

// --- Selection of the calling program's board ---

carte_simulee* carte_courante() { return carte_du_fil.lire(); }

carte_selectionnee::carte_selectionnee(carte_simulee& carte) : precedente_(carte_du_fil.lire()) {
    carte_du_fil.ecrire(&carte);
}

carte_selectionnee::~carte_selectionnee() { carte_du_fil.ecrire(precedente_); }
