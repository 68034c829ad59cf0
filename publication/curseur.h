// Where the publisher stands in the journal: the cursor of the last run the broker acknowledged,
// kept in one file of the unit's state directory and replaced whole, so that a power cut leaves
// the old cursor or the new one, never half of either. The directory's other files are written
// the same way.
#pragma once

#include <optional>
#include <string>

// The cursor saved in `dossier`, none when nothing was published yet; `erreur` set when the file
// exists but cannot be read.
std::optional<std::string> lire_curseur(const std::string& dossier, std::string& erreur);

// Writes a new file beside the old, flushes it to the card, renames it over the old and flushes
// the directory. False with `erreur` set if any step fails (the old cursor then stays).
bool ecrire_curseur(const std::string& dossier, const std::string& curseur, std::string& erreur);

// A file `nom` of `dossier`: none when it does not exist, `erreur` set when it cannot be read.
std::optional<std::string> lire_fichier_etat(const std::string& dossier, const std::string& nom, std::string& erreur);
// Replaced whole as the cursor is.
bool ecrire_fichier_etat(const std::string& dossier, const std::string& nom, const std::string& contenu,
                         std::string& erreur);
