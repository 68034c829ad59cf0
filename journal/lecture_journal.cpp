#include "journal/lecture_journal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view champ_curseur = "__CURSOR";
constexpr std::string_view champ_temps = "__REALTIME_TIMESTAMP";
constexpr std::string_view champ_message = "MESSAGE";
constexpr std::string_view champ_invocation = "_SYSTEMD_INVOCATION_ID";
constexpr std::string_view champ_unite = "_SYSTEMD_UNIT";
constexpr std::string_view champ_demarrage = "_BOOT_ID";
// journald notes how a line ended when it was not a line feed: a zero byte, the line length
// limit, the end of the stream, another process on the stream.
constexpr std::string_view champ_coupure = "_LINE_BREAK";
constexpr std::string_view coupure_nul = "nul";
constexpr std::string_view coupure_longueur = "line-max";

// A binary field: its name, a line feed, its length as 64-bit little-endian, its bytes, a line feed.
constexpr std::size_t taille_longueur = 8;

bool commence_par(std::string_view texte, std::string_view debut) {
    return texte.substr(0, debut.size()) == debut;
}

std::optional<std::int64_t> entier(std::string_view texte) {
    std::int64_t valeur = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    if (erreur != std::errc{} || fin != texte.data() + texte.size() || texte.empty()) {
        return std::nullopt;
    }
    return valeur;
}

// The value after `cle` among the space-separated words of the end marker.
std::string_view valeur_de(std::string_view marque, std::string_view cle) {
    std::size_t debut = 0;
    while (debut < marque.size()) {
        std::size_t fin = marque.find(' ', debut);
        if (fin == std::string_view::npos) {
            fin = marque.size();
        }
        const std::string_view mot = marque.substr(debut, fin - debut);
        if (commence_par(mot, cle)) {
            return mot.substr(cle.size());
        }
        debut = fin + 1;
    }
    return {};
}

bool est_panne(std::string_view message) {
    // The I2C message is the whole line; the two others go on with the system's error text.
    return message == textes_journal::pannes[0] ||
           std::any_of(std::begin(textes_journal::pannes) + 1, std::end(textes_journal::pannes),
                       [&](std::string_view debut) { return commence_par(message, debut); });
}

bool est_pair_manque(std::string_view message) {
    return commence_par(message, textes_journal::debut_pair_manque) &&
           std::any_of(std::begin(textes_journal::fins_pair_manque), std::end(textes_journal::fins_pair_manque),
                       [&](std::string_view fin) {
                           return message.size() >= fin.size() && message.substr(message.size() - fin.size()) == fin;
                       });
}

struct ligne_resultat {
    std::string_view charge;
    int signal = 0;
    std::string_view adresse;
};

// payload \t signal figure \t address, read from the right: the payload may hold any byte.
std::optional<ligne_resultat> lire_ligne_resultat(std::string_view message) {
    const std::size_t tab2 = message.rfind('\t');
    if (tab2 == std::string_view::npos || tab2 == 0) {
        return std::nullopt;
    }
    const std::size_t tab1 = message.rfind('\t', tab2 - 1);
    if (tab1 == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view signal = message.substr(tab1 + 1, tab2 - tab1 - 1);
    const auto valeur = entier(signal);
    if (!valeur || signal.front() == '+' || *valeur < -1000000 || *valeur > 1000000) {
        return std::nullopt;
    }
    return ligne_resultat{message.substr(0, tab1), static_cast<int>(*valeur), message.substr(tab2 + 1)};
}

}  // namespace

const char* nom_resultat(resultat_execution resultat) {
    switch (resultat) {
    case resultat_execution::lecture:
        return "lecture";
    case resultat_execution::echec:
        return "échec";
    case resultat_execution::interrompue:
        return "interrompue";
    }
    return "";
}

std::optional<double> temperature_de(std::string_view charge) {
    // Digits, one point, a leading sign: nothing else ("inf", "nan", "1e3" and spaces are text).
    if (charge.empty() ||
        charge.find_first_not_of("0123456789.-+") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view chiffres = charge;
    if (chiffres.front() == '+') {
        chiffres.remove_prefix(1);
    }
    double valeur = 0;
    const auto [fin, erreur] =
        std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), valeur, std::chars_format::fixed);
    if (erreur != std::errc{} || fin != chiffres.data() + chiffres.size() || chiffres.empty() ||
        chiffres.find_first_of("0123456789") == std::string_view::npos) {
        return std::nullopt;
    }
    return valeur;
}

std::optional<ordre_journal> ordre_du_curseur(std::string_view curseur) {
    ordre_journal ordre;
    bool numero = false;
    std::size_t debut = 0;
    while (debut < curseur.size()) {
        std::size_t fin = curseur.find(';', debut);
        if (fin == std::string_view::npos) {
            fin = curseur.size();
        }
        const std::string_view partie = curseur.substr(debut, fin - debut);
        if (commence_par(partie, "s=")) {
            ordre.sequence = std::string(partie.substr(2));
        } else if (commence_par(partie, "i=")) {
            const auto chiffres = partie.substr(2);
            const auto [f, e] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), ordre.numero, 16);
            numero = e == std::errc{} && f == chiffres.data() + chiffres.size() && !chiffres.empty();
        }
        debut = fin + 1;
    }
    if (!numero || ordre.sequence.empty()) {
        return std::nullopt;
    }
    return ordre;
}

struct lecteur_executions::entree {
    std::string_view curseur, temps, message, invocation, unite, demarrage, coupure;
    bool message_vu = false;
};

void lecteur_executions::lire(std::string_view octets) {
    if (reste_.empty()) {
        analyser(octets);
        return;
    }
    reste_.append(octets);
    std::string texte = std::move(reste_);
    reste_.clear();
    analyser(texte);
}

void lecteur_executions::terminer() {
    if (reste_.empty()) {
        return;
    }
    std::string texte = std::move(reste_);
    reste_.clear();
    bool laissee = true;
    if (texte.back() == '\n') {
        // The last entry without its blank line: its fields are whole.
        texte += '\n';
        analyser(texte);
        laissee = !reste_.empty();
    }
    if (laissee) {
        ++ignorees_;
        reste_.clear();
    }
}

void lecteur_executions::analyser(std::string_view texte) {
    const char* const debut_texte = texte.data();
    const std::size_t taille = texte.size();
    std::size_t position = 0;
    while (position < taille) {
        const std::size_t debut_entree = position;
        entree e;
        bool complete = false;
        while (position < taille) {
            if (texte[position] == '\n') {  // the blank line that ends an entry
                ++position;
                complete = true;
                break;
            }
            const void* trouve = std::memchr(debut_texte + position, '\n', taille - position);
            if (trouve == nullptr) {
                break;
            }
            const std::size_t fin_ligne = static_cast<const char*>(trouve) - debut_texte;
            const std::string_view ligne = texte.substr(position, fin_ligne - position);
            const std::size_t egal = ligne.find('=');
            std::string_view nom, valeur;
            if (egal != std::string_view::npos) {
                nom = ligne.substr(0, egal);
                valeur = ligne.substr(egal + 1);
                position = fin_ligne + 1;
            } else {
                const std::size_t debut_longueur = fin_ligne + 1;
                if (taille - debut_longueur < taille_longueur) {
                    break;
                }
                std::uint64_t longueur = 0;
                for (std::size_t i = 0; i < taille_longueur; ++i) {
                    longueur |= std::uint64_t{static_cast<unsigned char>(texte[debut_longueur + i])} << (8 * i);
                }
                const std::size_t debut_valeur = debut_longueur + taille_longueur;
                if (longueur >= taille - debut_valeur) {  // its bytes and the line feed after them
                    break;
                }
                nom = ligne;
                valeur = texte.substr(debut_valeur, longueur);
                position = debut_valeur + longueur + 1;
            }
            if (nom == champ_message) {
                e.message = valeur;
                e.message_vu = true;
            } else if (nom == champ_invocation) {
                e.invocation = valeur;
            } else if (nom == champ_curseur) {
                e.curseur = valeur;
            } else if (nom == champ_temps) {
                e.temps = valeur;
            } else if (nom == champ_unite) {
                e.unite = valeur;
            } else if (nom == champ_demarrage) {
                e.demarrage = valeur;
            } else if (nom == champ_coupure) {
                e.coupure = valeur;
            }
        }
        if (!complete) {
            reste_.assign(texte.substr(debut_entree));
            return;
        }
        if (position - debut_entree > 1) {  // not a stray blank line
            prendre(e);
        }
    }
}

void lecteur_executions::clore_en_cours() {
    if (!en_cours_) {
        return;
    }
    index_terminees_.emplace(en_cours_->invocation, terminees_.size());
    terminees_.push_back(std::move(*en_cours_));
    en_cours_.reset();
    lignes_en_attente_.clear();
}

void lecteur_executions::prendre(const entree& lue) {
    ++entrees_;
    const auto temps = entier(lue.temps);
    entree e = lue;
    // The unit's end marker may come without its run's invocation: journald takes that field
    // from the process's control group, which may be gone by the time it files the last line of
    // a unit that has just ended (seen just before the namespace's journald stops when idle). The
    // stream still names the unit: the marker closes the run of that unit and boot still open.
    // With no run open, the marker is all of its run (a run stopped before it wrote anything, at
    // its bound): a run of its own, under a name made from its cursor, which no invocation has.
    std::string invocation_de_la_marque;
    if (e.invocation.empty() && e.message_vu && temps && e.unite == textes_journal::unite &&
        commence_par(e.message, textes_journal::marque_fin)) {
        if (en_cours_ && en_cours_->demarrage == e.demarrage) {
            e.invocation = en_cours_->invocation;
        } else if (!en_cours_ && !e.curseur.empty()) {
            invocation_de_la_marque = "marque:" + std::string(e.curseur);
            e.invocation = invocation_de_la_marque;
        }
    }
    if (e.invocation.empty() || !e.message_vu || !temps ||
        (!e.unite.empty() && e.unite != textes_journal::unite)) {
        ++ignorees_;
        return;
    }
    execution* run = nullptr;
    bool en_cours = false;
    if (en_cours_ && en_cours_->invocation == e.invocation) {
        run = &*en_cours_;
        en_cours = true;
    } else if (const auto trouve = index_terminees_.find(std::string(e.invocation));
               trouve != index_terminees_.end()) {
        // A late line of a run already over (its stream read after its end marker).
        run = &terminees_[trouve->second];
    } else {
        // Another run: the one before is over, whether or not its marker came.
        clore_en_cours();
        en_cours_.emplace();
        run = &*en_cours_;
        en_cours = true;
        run->invocation = std::string(e.invocation);
        run->instant_us = *temps;
        run->rang = rang_;
        run->demarrage = std::string(e.demarrage);
        if (auto ordre = ordre_du_curseur(e.curseur)) {
            run->ordre = std::move(*ordre);
        }
    }
    ++rang_;
    run->curseur = std::string(e.curseur);
    run->fin_us = *temps;

    const std::string_view message = e.message;
    bool reconnue = true;
    if (commence_par(message, textes_journal::marque_fin)) {
        run->fin_vue = true;
        run->fin_service = std::string(valeur_de(message, textes_journal::cle_resultat));
        if (en_cours) {
            clore_en_cours();
        }
        return;
    }
    if (message == textes_journal::problemes_connexion) {
        ++run->problemes_connexion;
    } else if (est_panne(message)) {
        if (run->resultat != resultat_execution::lecture) {
            run->resultat = resultat_execution::echec;
            run->message = std::string(message);
        }
    } else if (est_pair_manque(message)) {
        ++run->pairs_manques;
        run->manques.emplace_back(message);
    } else if (const auto ligne = lire_ligne_resultat(message)) {
        run->resultat = resultat_execution::lecture;
        lecture_execution lecture;
        // A line feed or a zero byte in the payload cut the line: its first pieces came just
        // before, as lines of their own.
        if (en_cours && !lignes_en_attente_.empty() &&
            lignes_en_attente_.size() + ligne->charge.size() <= textes_journal::longueur_charge) {
            lecture.charge = lignes_en_attente_;
        }
        lecture.charge.append(ligne->charge);
        lecture.temperature = temperature_de(lecture.charge);
        lecture.signal = ligne->signal;
        lecture.adresse = std::string(ligne->adresse);
        if (run->lectures.empty()) {
            run->charge = lecture.charge;
            run->temperature = lecture.temperature;
            run->signal = lecture.signal;
            run->adresse = lecture.adresse;
        }
        run->lectures.push_back(std::move(lecture));
        run->message.clear();
    } else {
        reconnue = false;
    }
    if (!en_cours) {
        return;
    }
    if (reconnue) {
        lignes_en_attente_.clear();
        return;
    }
    std::string morceau(message);
    if (e.coupure == coupure_nul) {
        morceau += '\0';
    } else if (e.coupure != coupure_longueur) {
        morceau += '\n';
    }
    if (lignes_en_attente_.size() + morceau.size() > textes_journal::longueur_charge) {
        lignes_en_attente_.clear();
    }
    if (morceau.size() <= textes_journal::longueur_charge) {
        lignes_en_attente_ += morceau;
    }
}

std::vector<execution> lecteur_executions::prendre_terminees() {
    std::vector<execution> prises = std::move(terminees_);
    terminees_.clear();
    index_terminees_.clear();
    return prises;
}

std::vector<execution> lecteur_executions::prendre_terminees_sauf(std::size_t garder) {
    if (terminees_.size() <= garder) {
        return {};
    }
    const auto fin = terminees_.end() - static_cast<std::ptrdiff_t>(garder);
    std::vector<execution> prises(std::make_move_iterator(terminees_.begin()), std::make_move_iterator(fin));
    terminees_.erase(terminees_.begin(), fin);
    index_terminees_.clear();
    for (std::size_t i = 0; i < terminees_.size(); ++i) {
        index_terminees_.emplace(terminees_[i].invocation, i);
    }
    return prises;
}

const execution* lecteur_executions::en_cours() const {
    return en_cours_ ? &*en_cours_ : nullptr;
}

executions_lues lire_executions(std::string_view texte_export) {
    lecteur_executions lecteur;
    lecteur.lire(texte_export);
    lecteur.terminer();
    executions_lues lues;
    lues.terminees = lecteur.prendre_terminees();
    if (const execution* reste = lecteur.en_cours()) {
        lues.en_cours = *reste;
    }
    return lues;
}
