#include "releves/sorties.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

#include "commun/json.h"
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

// Length of a UTF-8 sequence starting with this byte, 0 when it starts none.
std::size_t longueur_sequence(unsigned char octet) {
    if (octet < 0x80) {
        return 1;
    }
    if (octet >= 0xc2 && octet <= 0xdf) {
        return 2;
    }
    if (octet >= 0xe0 && octet <= 0xef) {
        return 3;
    }
    if (octet >= 0xf0 && octet <= 0xf4) {
        return 4;
    }
    return 0;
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

struct bilan {
    std::size_t lectures = 0, echecs = 0, interrompues = 0, temperatures = 0;
    double mini = std::numeric_limits<double>::infinity(), maxi = -std::numeric_limits<double>::infinity();
    double somme = 0;
    const execution* derniere = nullptr;  // the last reading in the journal's order
};

bilan faire_bilan(const std::vector<execution>& runs) {
    bilan b;
    for (const execution& run : runs) {
        switch (run.resultat) {
        case resultat_execution::lecture:
            ++b.lectures;
            b.derniere = &run;
            break;
        case resultat_execution::echec:
            ++b.echecs;
            break;
        case resultat_execution::interrompue:
            ++b.interrompues;
            break;
        }
        if (run.temperature) {
            ++b.temperatures;
            b.mini = std::min(b.mini, *run.temperature);
            b.maxi = std::max(b.maxi, *run.temperature);
            b.somme += *run.temperature;
        }
    }
    return b;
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
        const std::size_t n = longueur_sequence(octet);
        bool valide = n > 0 && i + n <= octets.size();
        for (std::size_t k = 1; valide && k < n; ++k) {
            valide = (static_cast<unsigned char>(octets[i + k]) & 0xc0) == 0x80;
        }
        if (valide && n == 1 && (octet < 0x20 || octet == 0x7f)) {
            valide = false;
        }
        if (!valide) {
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

std::string resume(const std::vector<execution>& runs, std::int64_t maintenant_us) {
    const bilan b = faire_bilan(runs);
    std::string ligne = pluriel(runs.size(), "exécution", "exécutions") + " : " +
                        pluriel(b.lectures, "lecture", "lectures") + ", " +
                        pluriel(b.echecs, "échec", "échecs") + ", " +
                        pluriel(b.interrompues, "interrompue", "interrompues");
    if (b.temperatures > 0) {
        ligne += " ; température mini " + une_decimale(b.mini) + " °C, moyenne " +
                 une_decimale(b.somme / static_cast<double>(b.temperatures)) + " °C, maxi " + une_decimale(b.maxi) +
                 " °C";
    }
    if (b.derniere) {
        ligne += " ; dernière lecture " + date_lisible(b.derniere->instant_us) + ", " +
                 il_y_a(maintenant_us - b.derniere->instant_us);
    } else {
        ligne += " ; aucune lecture";
    }
    return ligne + "\n";
}

void ecrire_tableau(const std::vector<execution>& runs, std::int64_t maintenant_us, std::ostream& sortie) {
    static constexpr std::size_t colonnes = 8;
    static constexpr const char* titres[colonnes] = {"date", "résultat", "problèmes", "charge",
                                                     "température", "signal", "adresse", "message"};
    std::vector<std::array<std::string, colonnes>> lignes;
    lignes.reserve(runs.size());
    std::array<std::size_t, colonnes> largeurs{};
    for (std::size_t c = 0; c < colonnes; ++c) {
        largeurs[c] = largeur(titres[c]);
    }
    for (const execution& run : runs) {
        std::array<std::string, colonnes> ligne{
            date_lisible(run.instant_us),
            nom_resultat(run.resultat),
            std::to_string(run.problemes_connexion),
            texte_echappe(run.charge),
            run.temperature ? nombre_court(*run.temperature) : std::string(),
            run.signal ? std::to_string(*run.signal) : std::string(),
            texte_echappe(run.adresse),
            texte_echappe(run.message),
        };
        for (std::size_t c = 0; c < colonnes; ++c) {
            largeurs[c] = std::max(largeurs[c], largeur(ligne[c]));
        }
        lignes.push_back(std::move(ligne));
    }
    std::string texte;
    const auto ajouter = [&](const auto& champs) {
        std::string ligne;
        for (std::size_t c = 0; c < colonnes; ++c) {
            const std::string_view champ = champs[c];
            ligne.append(champ);
            if (c + 1 < colonnes) {
                ligne.append(largeurs[c] - largeur(champ) + 2, ' ');
            }
        }
        while (!ligne.empty() && ligne.back() == ' ') {
            ligne.pop_back();
        }
        texte += ligne;
        texte += '\n';
    };
    ajouter(titres);
    for (const auto& ligne : lignes) {
        ajouter(ligne);
    }
    sortie << texte << resume(runs, maintenant_us);
}

void ecrire_csv(const std::vector<execution>& runs, std::ostream& sortie) {
    std::string texte(entete_csv);
    texte += "\r\n";
    for (const execution& run : runs) {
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
    sortie << texte;
}

void ecrire_json(const std::vector<execution>& runs, std::ostream& sortie) {
    std::string texte;
    for (const execution& run : runs) {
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
    sortie << texte;
}

verification verifier(const std::vector<execution>& runs, std::int64_t duree_us, std::int64_t maintenant_us) {
    const bilan b = faire_bilan(runs);
    if (!b.derniere) {
        return {false, "quento-releves : aucune lecture dans le journal\n"};
    }
    const std::int64_t age = maintenant_us - b.derniere->instant_us;
    const std::string quand = date_lisible(b.derniere->instant_us) + " (" + il_y_a(age) + ")";
    if (age < duree_us) {
        return {true, "quento-releves : dernière lecture le " + quand + "\n"};
    }
    return {false, "quento-releves : aucune lecture depuis " + duree_lisible(age) + ", la dernière le " + quand + "\n"};
}
