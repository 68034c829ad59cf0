#include "publication/configuration.h"

#include <charconv>
#include <cstddef>

#include "commun/lignes_configuration.h"
#include "commun/valeurs.h"

namespace {

std::optional<bool> lire_oui_non(std::string_view valeur) {
    if (valeur == "oui") {
        return true;
    }
    if (valeur == "non") {
        return false;
    }
    return std::nullopt;
}

// A topic level may hold neither MQTT's wildcards nor a NUL; an empty level (a "//" or a "/" at
// either end) would make topics that nobody subscribes to by mistake.
bool prefixe_valide(std::string_view prefixe) {
    if (prefixe.empty() || prefixe.front() == '/' || prefixe.back() == '/' ||
        prefixe.find("//") != std::string_view::npos) {
        return false;
    }
    for (const char c : prefixe) {
        if (c == '+' || c == '#' || c == '\0') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string identifiant_depuis_prefixe(std::string_view prefixe) {
    std::string identifiant;
    for (const char c : prefixe) {
        const bool permis = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '_' || c == '-';
        identifiant += permis ? c : '_';
    }
    return identifiant;
}

lecture_configuration lire_configuration(std::string_view texte, std::string_view nom_fichier,
                                         std::string_view nom_hote,
                                         std::optional<std::string> (*lire_fichier)(const std::string&)) {
    configuration_publication configuration;
    std::string fichier_mot_de_passe;
    bool prefixe_donne = false;
    std::size_t numero = 0;
    auto erreur = [&](std::string_view quoi) {
        return lecture_configuration{std::nullopt, std::string(nom_fichier) + ", ligne " +
                                                       std::to_string(numero) + " : " +
                                                       std::string(quoi)};
    };
    while (!texte.empty()) {
        ++numero;
        const std::string_view ligne = ligne_suivante(texte);
        if (ligne_vide(ligne)) {
            continue;
        }
        const std::optional<cle_valeur> paire = lire_cle_valeur(ligne);
        if (!paire) {
            return erreur("« clé = valeur » attendu");
        }
        const std::string_view cle = paire->cle;
        const std::string_view valeur = paire->valeur;
        const std::string cle_citee = "« " + std::string(cle) + " »";
        if (cle == "actif" || cle == "tls") {
            const std::optional<bool> oui = lire_oui_non(valeur);
            if (!oui) {
                return erreur(cle_citee + " vaut « oui » ou « non »");
            }
            (cle == "actif" ? configuration.actif : configuration.tls) = *oui;
        } else if (cle == "hote") {
            configuration.hote = valeur;
        } else if (cle == "port") {
            int port = 0;
            const auto [fin_nombre, code] =
                std::from_chars(valeur.data(), valeur.data() + valeur.size(), port);
            if (code != std::errc{} || fin_nombre != valeur.data() + valeur.size() || port < 1 ||
                port > 65535) {
                return erreur("« port » est un nombre de 1 à 65535");
            }
            configuration.port = port;
        } else if (cle == "fichier_ac") {
            configuration.fichier_ac = valeur;
        } else if (cle == "utilisateur") {
            configuration.utilisateur = valeur;
        } else if (cle == "mot_de_passe") {
            configuration.mot_de_passe = valeur;
        } else if (cle == "fichier_mot_de_passe") {
            fichier_mot_de_passe = valeur;
        } else if (cle == "prefixe" || cle == "prefixe_decouverte") {
            if (!prefixe_valide(valeur)) {
                return erreur(cle_citee + " : niveaux non vides, sans « + » ni « # »");
            }
            if (cle == "prefixe") {
                configuration.prefixe = valeur;
                prefixe_donne = true;
            } else {
                configuration.prefixe_decouverte = valeur;
            }
        } else if (cle == "expiration") {
            const std::optional<std::int64_t> duree = lire_duree(std::string(valeur));
            // Home Assistant counts expire_after in whole seconds.
            if (!duree || *duree % 1000000 != 0) {
                return erreur("« expiration » est une durée en secondes entières (par exemple 40min, 2h ; 0 : jamais)");
            }
            configuration.expiration_s = *duree / 1000000;
        } else if (cle == "configuration_centrale") {
            configuration.configuration_centrale = valeur;
        } else {
            return erreur("clé inconnue " + cle_citee);
        }
    }
    numero = 0;
    auto erreur_fichier = [&](std::string_view quoi) {
        return lecture_configuration{std::nullopt, std::string(nom_fichier) + " : " + std::string(quoi)};
    };
    if (!prefixe_donne) {
        configuration.prefixe = "quento/" + std::string(nom_hote);
    }
    configuration.identifiant = identifiant_depuis_prefixe(configuration.prefixe);
    if (!configuration.actif) {
        return {configuration, {}};
    }
    if (configuration.hote.empty()) {
        return erreur_fichier("« hote » manque : le nom ou l'adresse du courtier MQTT");
    }
    if (configuration.tls && configuration.fichier_ac.empty()) {
        return erreur_fichier("« tls = oui » demande « fichier_ac », l'autorité qui a signé le certificat du courtier");
    }
    // Read here as the service's user will: otherwise the library's own words ("Invalid function
    // arguments provided") would be all the user gets.
    if (configuration.tls && !lire_fichier(configuration.fichier_ac)) {
        return erreur_fichier("fichier_ac illisible : " + configuration.fichier_ac);
    }
    if (!configuration.mot_de_passe.empty() && !fichier_mot_de_passe.empty()) {
        return erreur_fichier("« mot_de_passe » et « fichier_mot_de_passe » : l'un ou l'autre");
    }
    if (!fichier_mot_de_passe.empty()) {
        std::optional<std::string> contenu = lire_fichier(fichier_mot_de_passe);
        if (!contenu) {
            return erreur_fichier("fichier_mot_de_passe illisible : " + fichier_mot_de_passe);
        }
        // The file's first line is the password: an editor's final line end is not part of it.
        const std::size_t fin = contenu->find_first_of("\r\n");
        configuration.mot_de_passe = contenu->substr(0, fin);
    }
    if (!configuration.mot_de_passe.empty() && configuration.utilisateur.empty()) {
        return erreur_fichier("un mot de passe sans « utilisateur »");
    }
    return {configuration, {}};
}
