#include "releves/sorties.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "commun/json.h"
#include "commun/utf8.h"
#include "journal/lecture_journal.h"
#include "releves/temps_local.h"

namespace {

std::string nombre_court(double valeur) {
    char texte[32];
    const auto [fin, erreur] = std::to_chars(texte, texte + sizeof texte, valeur);
    return erreur == std::errc{} ? std::string(texte, fin) : std::string();
}

std::string une_decimale(double valeur) {
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.1f", valeur);
    return texte;
}

// Characters on screen of a UTF-8 text: its bytes less the continuation bytes.
std::size_t largeur(std::string_view texte) {
    return static_cast<std::size_t>(std::count_if(texte.begin(), texte.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// RFC 4180: a field with a comma, a quote or a line end goes in quotes, its quotes doubled.
std::string champ_csv(std::string_view texte) {
    if (texte.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(texte);
    }
    std::string champ = "\"";
    for (const char c : texte) {
        if (c == '"') {
            champ += '"';
        }
        champ += c;
    }
    champ += '"';
    return champ;
}

// How long ago, or how far ahead when the clock has been set back since.
std::string il_y_a(std::int64_t age_us) {
    return age_us >= 0 ? "il y a " + duree_lisible(age_us) : "dans " + duree_lisible(-age_us);
}

std::string pluriel(std::size_t n, const char* singulier, const char* pluriel_) {
    return std::to_string(n) + " " + (n > 1 ? pluriel_ : singulier);
}

}  // namespace

std::string texte_echappe(std::string_view octets) {
    std::string texte;
    texte.reserve(octets.size());
    std::size_t i = 0;
    while (i < octets.size()) {
        const auto octet = static_cast<unsigned char>(octets[i]);
        const std::size_t n = sequence_utf8(octets.substr(i));
        if (n == 0 || (n == 1 && (octet < 0x20 || octet == 0x7f))) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", octet);
            texte += hex;
            ++i;
            continue;
        }
        if (octet == '\\') {
            texte += "\\\\";
        } else {
            texte.append(octets.substr(i, n));
        }
        i += n;
    }
    return texte;
}

std::string adresse_manquee(std::string_view ligne) {
    ligne.remove_prefix(std::min(ligne.size(), textes_journal::debut_pair_manque.size()));
    return std::string(ligne.substr(0, std::min(ligne.find(' '), ligne.size())));
}

namespace {

void prendre_lecture(execution& run, const lecture_execution& lecture) {
    run.charge = lecture.charge;
    run.temperature = lecture.temperature;
    run.signal = lecture.signal;
    run.adresse = lecture.adresse;
}

// The row of a peer not heard: a failure at that peer's address, the central's line its message.
void prendre_manque(execution& run, const std::string& manque) {
    run.resultat = resultat_execution::echec;
    run.charge.clear();
    run.temperature.reset();
    run.signal.reset();
    run.adresse = adresse_manquee(manque);
    run.message = manque;
}

}  // namespace

std::optional<execution> lignes_du_pair(const execution& run, const std::string& adresse) {
    if (run.lectures.empty() && run.manques.empty()) {
        return run;  // a failure or an interrupted run, which belongs to no peer
    }
    execution choisi = run;
    std::erase_if(choisi.lectures, [&](const lecture_execution& l) { return l.adresse != adresse; });
    std::erase_if(choisi.manques, [&](const std::string& m) { return adresse_manquee(m) != adresse; });
    choisi.pairs_manques = static_cast<unsigned>(choisi.manques.size());
    if (choisi.lectures.empty() && choisi.manques.empty()) {
        return std::nullopt;
    }
    if (!choisi.lectures.empty()) {
        prendre_lecture(choisi, choisi.lectures.front());
    } else {
        prendre_manque(choisi, choisi.manques.front());  // its line kept: counted against it
    }
    return choisi;
}

void pour_chaque_ligne(const execution& run, const std::function<void(const execution&)>& ligne) {
    if (run.lectures.size() <= 1 && run.manques.empty()) {
        ligne(run);
        return;
    }
    execution une = run;
    une.lectures.clear();
    une.manques.clear();
    for (const lecture_execution& lecture : run.lectures) {
        prendre_lecture(une, lecture);
        ligne(une);
    }
    for (const std::string& manque : run.manques) {
        prendre_manque(une, manque);
        ligne(une);
    }
}

void ecrire_entete_csv(std::string& texte) {
    texte += entete_csv;
    texte += "\r\n";
}

void ajouter_csv(const execution& run, std::string& texte) {
    texte += champ_csv(date_iso(run.instant_us));
    texte += ',';
    texte += nom_resultat(run.resultat);
    texte += ',';
    texte += std::to_string(run.problemes_connexion);
    texte += ',';
    texte += champ_csv(texte_echappe(run.charge));
    texte += ',';
    if (run.temperature) {
        texte += nombre_court(*run.temperature);
    }
    texte += ',';
    if (run.signal) {
        texte += std::to_string(*run.signal);
    }
    texte += ',';
    texte += champ_csv(texte_echappe(run.adresse));
    texte += ',';
    texte += champ_csv(texte_echappe(run.message));
    texte += "\r\n";
}

void ajouter_json(const execution& run, std::string& texte) {
    texte += "{\"date\":" + chaine_json(date_iso(run.instant_us));
    texte += ",\"resultat\":" + chaine_json(nom_resultat(run.resultat));
    texte += ",\"problemes_connexion\":" + std::to_string(run.problemes_connexion);
    texte += ",\"charge\":" + chaine_json(run.charge);
    texte += ",\"temperature\":" + (run.temperature ? nombre_court(*run.temperature) : std::string("null"));
    texte += ",\"signal\":" + (run.signal ? std::to_string(*run.signal) : std::string("null"));
    texte += ",\"adresse\":" + chaine_json(run.adresse);
    texte += ",\"message\":" + chaine_json(run.message);
    texte += "}\n";
}

void bilan_releves::ajouter(const execution& run) {
    ++executions_;
    switch (run.resultat) {
    case resultat_execution::lecture:
        ++lectures_;
        derniere_ = run.instant_us;
        break;
    case resultat_execution::echec:
        ++echecs_;
        break;
    case resultat_execution::interrompue:
        ++interrompues_;
        break;
    }
    if (run.resultat == resultat_execution::lecture) {
        if (run.lectures.empty()) {
            lecture_execution seule{run.charge, run.temperature, run.signal.value_or(0), run.adresse};
            compter(seule, run.instant_us);
        }
        for (const lecture_execution& lecture : run.lectures) {
            compter(lecture, run.instant_us);
        }
    }
    for (const std::string& manque : run.manques) {
        ++pair_de(adresse_manquee(manque)).non_entendu;
    }
}

bilan_releves::par_pair& bilan_releves::pair_de(const std::string& adresse) {
    auto pair = std::find_if(pairs_.begin(), pairs_.end(), [&](const par_pair& p) { return p.adresse == adresse; });
    if (pair == pairs_.end()) {
        par_pair nouveau;
        nouveau.adresse = adresse;
        pair = pairs_.insert(pairs_.end(), std::move(nouveau));
    }
    return *pair;
}

void bilan_releves::compter(const lecture_execution& lecture, std::int64_t instant_us) {
    par_pair& pair = pair_de(lecture.adresse);
    ++pair.lectures;
    pair.derniere = instant_us;
    if (lecture.temperature) {
        ++pair.temperatures;
        pair.mini = std::min(pair.mini, *lecture.temperature);
        pair.maxi = std::max(pair.maxi, *lecture.temperature);
        pair.somme += *lecture.temperature;
    }
}

std::string bilan_releves::texte(std::int64_t maintenant_us, const pairs_nommes& noms) const {
    std::string texte = pluriel(executions_, "exécution", "exécutions") + " : " +
                        pluriel(lectures_, "lecture", "lectures") + ", " + pluriel(echecs_, "échec", "échecs") +
                        ", " + pluriel(interrompues_, "interrompue", "interrompues");
    if (derniere_) {
        texte += " ; dernière lecture " + date_lisible(*derniere_) + ", " + il_y_a(maintenant_us - *derniere_);
    } else {
        texte += " ; aucune lecture";
    }
    texte += '\n';
    // The configuration's order, then the others as they came.
    std::vector<const par_pair*> ordre;
    for (const par_pair& pair : pairs_) {
        ordre.push_back(&pair);
    }
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](const par_pair* x, const par_pair* y) { return noms.rang(x->adresse) < noms.rang(y->adresse); });
    for (const par_pair* pair : ordre) {
        texte += "  " + noms.affiche(texte_echappe(pair->adresse)) + " : " +
                 pluriel(pair->lectures, "lecture", "lectures");
        if (pair->temperatures > 0) {
            texte += ", température mini " + une_decimale(pair->mini) + " °C, moyenne " +
                     une_decimale(pair->somme / static_cast<double>(pair->temperatures)) + " °C, maxi " +
                     une_decimale(pair->maxi) + " °C";
        } else {
            texte += ", aucune température";
        }
        if (pair->non_entendu > 0) {
            texte += ", " + std::to_string(pair->non_entendu) + " fois non entendu";
        }
        texte += '\n';
    }
    return texte;
}

tableau_releves::tableau_releves(const pairs_nommes& noms) : noms_(noms) {
    for (std::size_t c = 0; c < colonnes; ++c) {
        largeurs_[c] = largeur(titres[c]);
    }
}

std::uint32_t tableau_releves::indice(std::vector<std::string>& textes, const std::string& texte) {
    // Few distinct texts (an address a peer, a message a fault): the last ones come first.
    for (std::size_t i = textes.size(); i-- > 0;) {
        if (textes[i] == texte) {
            return static_cast<std::uint32_t>(i);
        }
    }
    textes.push_back(texte);
    return static_cast<std::uint32_t>(textes.size() - 1);
}

void tableau_releves::ajouter(const execution& run) {
    ligne l;
    l.instant_us = run.instant_us;
    l.resultat = run.resultat;
    l.problemes = run.problemes_connexion;
    l.charge = texte_echappe(run.charge);
    l.temperature = run.temperature.has_value();
    l.signal = run.signal;
    const std::string adresse = run.adresse.empty() ? std::string() : noms_.affiche(texte_echappe(run.adresse));
    l.adresse = indice(textes_, adresse);
    l.message = indice(textes_, texte_echappe(run.message));
    const std::string champs[colonnes] = {date_lisible(l.instant_us),
                                          nom_resultat(l.resultat),
                                          std::to_string(l.problemes),
                                          l.charge,
                                          l.temperature ? l.charge : std::string(),
                                          l.signal ? std::to_string(*l.signal) : std::string(),
                                          adresse,
                                          textes_[l.message]};
    for (std::size_t c = 0; c < colonnes; ++c) {
        largeurs_[c] = std::max(largeurs_[c], largeur(champs[c]));
    }
    lignes_.push_back(std::move(l));
}

void tableau_releves::ecrire(std::ostream& sortie) const {
    std::string texte;
    const auto ajouter_ligne = [&](const std::string_view (&champs)[colonnes]) {
        const std::size_t debut = texte.size();
        for (std::size_t c = 0; c < colonnes; ++c) {
            texte.append(champs[c]);
            if (c + 1 < colonnes) {
                texte.append(largeurs_[c] - largeur(champs[c]) + 2, ' ');
            }
        }
        while (texte.size() > debut && texte.back() == ' ') {
            texte.pop_back();
        }
        texte += '\n';
        if (texte.size() >= taille_envoi) {
            sortie << texte;
            texte.clear();
        }
    };
    std::string_view champs[colonnes];
    for (std::size_t c = 0; c < colonnes; ++c) {
        champs[c] = titres[c];
    }
    ajouter_ligne(champs);
    for (const ligne& l : lignes_) {
        const std::string date = date_lisible(l.instant_us), problemes = std::to_string(l.problemes),
                          signal = l.signal ? std::to_string(*l.signal) : std::string();
        champs[0] = date;
        champs[1] = nom_resultat(l.resultat);
        champs[2] = problemes;
        champs[3] = l.charge;
        // The payload's own digits: "19.0" stays "19.0", as the charge column shows it.
        champs[4] = l.temperature ? std::string_view(l.charge) : std::string_view();
        champs[5] = signal;
        champs[6] = textes_[l.adresse];
        champs[7] = textes_[l.message];
        ajouter_ligne(champs);
    }
    sortie << texte;
}

void apercu_journal::ajouter(const execution& run) {
    ++executions;
    premier_us = std::min(premier_us, run.instant_us);
    dernier_us = std::max(dernier_us, run.instant_us);
    if (run.resultat != resultat_execution::lecture) {
        return;
    }
    const auto lu = [&](const std::string& adresse) {
        if (std::find(pairs.begin(), pairs.end(), adresse) == pairs.end()) {
            pairs.push_back(adresse);
        }
    };
    lu(run.adresse);
    for (const lecture_execution& lecture : run.lectures) {
        lu(lecture.adresse);
    }
}

namespace {

std::string pairs_lus(const apercu_journal& journal, const pairs_nommes& noms) {
    std::string texte = " ; pairs lus : ";
    if (journal.pairs.empty()) {
        texte += "aucun";
    }
    for (std::size_t i = 0; i < journal.pairs.size(); ++i) {
        texte += (i > 0 ? ", " : "") + noms.affiche(texte_echappe(journal.pairs[i]));
    }
    return texte;
}

}  // namespace

std::string texte_aucun_releve(const apercu_journal& journal, std::optional<std::int64_t> depuis_us,
                               std::optional<std::int64_t> jusqua_us, const std::optional<std::string>& pair,
                               const pairs_nommes& noms) {
    if (journal.executions == 0) {
        return "Aucun relevé dans le journal.\n";
    }
    std::string texte = "Aucun relevé";
    if (pair) {
        texte += " du pair " + noms.affiche(*pair);
    }
    if (depuis_us && jusqua_us) {
        texte += " entre le " + date_lisible(*depuis_us) + " et le " + date_lisible(*jusqua_us);
    } else if (depuis_us) {
        texte += " depuis le " + date_lisible(*depuis_us);
    } else if (jusqua_us) {
        texte += " jusqu'au " + date_lisible(*jusqua_us);
    }
    texte += " ; le journal en tient " + pluriel(journal.executions, "exécution", "exécutions") + ", du " +
             date_lisible(journal.premier_us) + " au " + date_lisible(journal.dernier_us);
    if (pair) {
        texte += pairs_lus(journal, noms);
    }
    return texte + ".\n";
}

std::string texte_aucune_lecture(const std::string& pair, const apercu_journal& journal, const pairs_nommes& noms) {
    return "Aucune lecture du pair " + noms.affiche(pair) + pairs_lus(journal, noms) + ".\n";
}

verification verifier(const bilan_releves& bilan, std::int64_t duree_us, std::int64_t maintenant_us,
                      const pairs_nommes& noms) {
    const auto derniere = bilan.derniere_lecture_us();
    if (!derniere) {
        return {false, "quento-releves : aucune lecture dans le journal\n"};
    }
    const std::int64_t age = maintenant_us - *derniere;
    if (age < -avance_toleree_us) {
        return {false, "quento-releves : la dernière lecture est datée du " + date_lisible(*derniere) + ", " +
                           il_y_a(age) + " : l'horloge de la carte était fausse ou l'est maintenant "
                           "(timedatectl la montre)\n"};
    }
    if (age < duree_us) {
        // Several peers: each must be heard within the duration.
        std::string en_retard;
        if (bilan.pairs().size() > 1) {
            for (const auto& pair : bilan.pairs()) {
                const std::string qui = noms.affiche(texte_echappe(pair.adresse));
                if (!pair.derniere) {
                    en_retard += "quento-releves : pair " + qui + " : aucune lecture\n";
                } else if (maintenant_us - *pair.derniere >= duree_us) {
                    en_retard += "quento-releves : pair " + qui + " : aucune lecture depuis " +
                                 duree_lisible(maintenant_us - *pair.derniere) + ", la dernière le " +
                                 date_lisible(*pair.derniere) + "\n";
                }
            }
        }
        return {en_retard.empty(),
                "quento-releves : dernière lecture le " + date_lisible(*derniere) + " (" + il_y_a(age) + ")\n" +
                    en_retard};
    }
    return {false, "quento-releves : aucune lecture depuis " + duree_lisible(age) + ", la dernière le " +
                       date_lisible(*derniere) + "\n"};
}
