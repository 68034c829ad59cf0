/*
 * Turns a configuration file into the list of peers. The loader brings the whole file into memory
 * under a size bound, then hands the text to the parser, which takes it line by line, checks the
 * address and the name, and appends a peer. The first fault ends the reading with a message and no
 * configuration, so a caller does not get a partial list. Addresses are brought to one form before
 * they are stored, which lets duplicates and later searches be found by plain comparison.
 */
#include "commun/configuration_centrale.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "commun/descripteur.h"
#include "commun/lignes_configuration.h"
#include "commun/texte_erreur.h"

namespace {

constexpr std::size_t chiffres_adresse = 12;
constexpr std::string_view exemple_adresse = "001EC0A1B2C3 ou 00:1E:C0:A1:B2:C3";

bool hexadecimal(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Moves only a to f; digits and capitals pass through unchanged.
char majuscule(char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters of a name, or nothing when it is not UTF-8 or holds a control character (C0,
// DEL, C1): a name goes into a table's line, a CSV field and an MQTT payload.
std::optional<std::size_t> caracteres_imprimables(std::string_view nom) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < nom.size();) {
        const auto octet = static_cast<unsigned char>(nom[i]);
        std::size_t suite = 0;
        std::uint32_t point = 0;
        // The high bits of the first byte say how many bytes follow, and the mask keeps its share
        // of the code point. "é" is C3 A9: C3 gives one byte to follow and 3, then 3 << 6 with
        // 0x29 added makes 0xE9, counted as one character.
        if (octet < 0x80) {
            point = octet;
        } else if ((octet & 0xE0) == 0xC0) {
            suite = 1;
            point = octet & 0x1F;
        } else if ((octet & 0xF0) == 0xE0) {
            suite = 2;
            point = octet & 0x0F;
        } else if ((octet & 0xF8) == 0xF0) {
            suite = 3;
            point = octet & 0x07;
        } else {
            // A continuation byte with no first byte before it, or a byte from F8 up.
            return std::nullopt;
        }
        // `i + suite` is the index of the character's last byte; it must lie inside the name
        // before the loop below reads that far.
        if (i + suite >= nom.size() && suite > 0) {
            return std::nullopt;  // cut in the middle of a character
        }
        for (std::size_t k = 1; k <= suite; ++k) {
            const auto continuation = static_cast<unsigned char>(nom[i + k]);
            if ((continuation & 0xC0) != 0x80) {
                return std::nullopt;
            }
            point = (point << 6) | (continuation & 0x3F);
        }
        // Overlong forms, surrogates and points past Unicode are not UTF-8.
        constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // The index is the number of bytes that follow: C1 81 would decode to 0x41, below the 0x80
        // that a two-byte form must reach, and is refused.
        if (point < minimum[suite] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
            return std::nullopt;
        }
        // Tested on the code point, not on the bytes, so that a control character written in two
        // bytes, such as C2 85 for 0x85, is caught as well.
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) {
            return std::nullopt;
        }
        i += suite + 1;
        ++caracteres;
    }
    return caracteres;
}

}  // namespace

std::optional<std::string> adresse_normalisee(std::string_view texte) {
    // Either the module's own form, or six pairs with a colon between each.
    const bool avec_deux_points = texte.size() == chiffres_adresse + 5;
    if (texte.size() != chiffres_adresse && !avec_deux_points) {
        return std::nullopt;
    }
    std::string adresse;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        // Positions 2, 5, 8, 11 and 14 of the 17 must be colons; the other twelve go through the
        // digit test below.
        if (avec_deux_points && i % 3 == 2) {
            if (texte[i] != ':') {
                return std::nullopt;
            }
            continue;
        }
        if (!hexadecimal(texte[i])) {
            return std::nullopt;
        }
        adresse += majuscule(texte[i]);
    }
    return adresse;
}

// An exact comparison: `adresse` must already be in the form adresse_normalisee gives. The pointer
// leads into `pairs` and holds until that vector changes.
const pair_configure* configuration_centrale::trouver(std::string_view adresse) const {
    for (const pair_configure& pair : pairs) {
        if (pair.adresse == adresse) {
            return &pair;
        }
    }
    return nullptr;
}

lecture_configuration_centrale lire_configuration_centrale(std::string_view texte,
                                                           std::string_view nom_fichier) {
    configuration_centrale configuration;
    std::size_t numero = 0;
    // Holds `numero` by reference, so a message carries the line being read at the time of the
    // fault. Blank lines are counted too, which keeps the number the same as in an editor.
    auto erreur = [&](const std::string& quoi) {
        return lecture_configuration_centrale{
            std::nullopt, std::string(nom_fichier) + ", ligne " + std::to_string(numero) + " : " + quoi};
    };
    while (!texte.empty()) {
        ++numero;
        const std::string_view ligne = ligne_suivante(texte);
        if (ligne.find('\0') != std::string_view::npos) {
            return erreur("ce n'est pas du texte (octet nul)");
        }
        if (ligne_vide(ligne)) {
            continue;
        }
        const std::optional<cle_valeur> paire = lire_cle_valeur(ligne);
        if (!paire) {
            return erreur("« clé = valeur » attendu");
        }
        const std::string_view cle = paire->cle;
        const std::string_view valeur = paire->valeur;
        if (cle != "pair") {
            return erreur("clé inconnue « " + std::string(cle) + " » (seule « pair » est connue)");
        }
        // Only the first blank separates, so a name may hold blanks itself: "001EC0A1B2C3 salon
        // bleu" is named "salon bleu". Without a blank, the whole value is the address.
        const std::size_t blanc = valeur.find_first_of(blancs_configuration);
        const std::string_view texte_adresse = valeur.substr(0, blanc);
        const std::string_view nom =
            blanc == std::string_view::npos ? std::string_view{} : rogner(valeur.substr(blanc));
        if (texte_adresse.empty()) {
            return erreur("« pair » demande une adresse : " + std::string(exemple_adresse));
        }
        const std::optional<std::string> adresse = adresse_normalisee(texte_adresse);
        if (!adresse) {
            return erreur("« " + std::string(texte_adresse) +
                          " » n'est pas une adresse : 12 chiffres hexadécimaux, avec ou sans « : » (" +
                          std::string(exemple_adresse) + ")");
        }
        // Compared after normalisation, so the same address written once with colons and once in
        // lower case is found to be a duplicate.
        if (const pair_configure* deja = configuration.trouver(*adresse)) {
            return erreur("l'adresse " + *adresse + " est déjà celle de la ligne " +
                          std::to_string(deja->ligne));
        }
        // Tested before the peer is added: the eighth is accepted, the ninth refused.
        if (configuration.pairs.size() == pairs_max) {
            return erreur("au plus " + std::to_string(pairs_max) + " pairs");
        }
        const std::optional<std::size_t> caracteres = caracteres_imprimables(nom);
        if (!caracteres) {
            return erreur("le nom du pair n'est pas imprimable (UTF-8 sans caractère de contrôle)");
        }
        if (*caracteres > longueur_nom_max) {
            return erreur("le nom du pair a plus de " + std::to_string(longueur_nom_max) + " caractères");
        }
        // Several peers may go without a name, but a given name must be unique. The comparison is
        // byte for byte, so "Salon" and "salon" are two names.
        for (const pair_configure& autre : configuration.pairs) {
            if (!nom.empty() && autre.nom == nom) {
                return erreur("le nom « " + std::string(nom) + " » est déjà celui de la ligne " +
                              std::to_string(autre.ligne));
            }
        }
        // The name is copied because `nom` is a view into the caller's text.
        configuration.pairs.push_back({*adresse, std::string(nom), numero});
    }
    return {configuration, {}};
}

lecture_configuration_centrale charger_configuration_centrale(const std::string& chemin) {
    auto erreur = [&](const std::string& quoi) {
        return lecture_configuration_centrale{std::nullopt, chemin + " : " + quoi};
    };
    // O_NONBLOCK: a FIFO put in the file's place must not hold the program before it has said a word.
    const descripteur fichier(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fichier.valide()) {
        return erreur(texte_erreur(errno));
    }
    struct stat etat {};
    // Asked of the open descriptor, not of the path, so the file judged is the one that is read.
    if (::fstat(fichier.valeur(), &etat) != 0) {
        return erreur(texte_erreur(errno));
    }
    // Opening a folder for reading succeeds on Linux, so it has to be turned away here.
    if (S_ISDIR(etat.st_mode)) {
        return erreur("c'est un dossier, pas un fichier de configuration");
    }
    if (!S_ISREG(etat.st_mode)) {
        return erreur("ce n'est pas un fichier ordinaire");
    }
    if (static_cast<std::size_t>(etat.st_size) > taille_configuration_max) {
        return erreur("trop grand pour une configuration (" +
                      std::to_string(taille_configuration_max / 1024) + " Kio au plus)");
    }
    std::string texte;
    char bloc[4096];
    for (;;) {
        // A read may return less than the block; only 0 means the end of the file.
        const ssize_t lus = ::read(fichier.valeur(), bloc, sizeof bloc);
        if (lus < 0) {
            if (errno == EINTR) {
                continue;
            }
            return erreur(texte_erreur(errno));
        }
        if (lus == 0) {
            break;
        }
        texte.append(bloc, static_cast<std::size_t>(lus));
        // Checked again on what was really read, as the file may have grown since fstat. The text
        // passes the bound by at most one block before it is refused.
        if (texte.size() > taille_configuration_max) {
            return erreur("trop grand pour une configuration (" +
                          std::to_string(taille_configuration_max / 1024) + " Kio au plus)");
        }
    }
    return lire_configuration_centrale(texte, chemin);
}
