// quento-publication: the central's runs, read from the journal, published on an MQTT broker.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "publication/configuration.h"
#include "publication/options.h"
#include "publication/publieur.h"
#include "publication/textes.h"

namespace {

constexpr const char* configuration_par_defaut = "/etc/quento/publication.conf";
// Where the unit's StateDirectory= is, when systemd did not say.
constexpr const char* etat_par_defaut = "/var/lib/quento-publication";

std::optional<std::string> lire_fichier(const std::string& chemin) {
    // A folder opens as a stream that reads nothing: it would pass for an empty file ("actif =
    // non", status 0), or an empty password.
    std::error_code code;
    if (std::filesystem::is_directory(chemin, code)) {
        errno = EISDIR;
        return std::nullopt;
    }
    std::ifstream fichier(chemin, std::ios::binary);
    if (!fichier) {
        return std::nullopt;
    }
    std::ostringstream contenu;
    contenu << fichier.rdbuf();
    if (fichier.bad()) {
        return std::nullopt;
    }
    return contenu.str();
}

std::string nom_hote() {
    char nom[256] = {};
    if (::gethostname(nom, sizeof nom - 1) != 0 || nom[0] == '\0') {
        return "quento";
    }
    return nom;
}

}  // namespace

int main(int argc, char** argv) {
    const lecture_options lecture = lire_options(std::vector<std::string>(argv, argv + argc));
    if (!lecture.erreur.empty()) {
        std::cerr << lecture.erreur << '\n';
        return statuts::ligne_commande;
    }
    const options_publication& options = lecture.options;
    if (options.aide) {
        std::cout << texte_aide;
        return statuts::succes;
    }
    if (options.version) {
        std::cout << "quento-publication " << QUENTO_VERSION << '\n';
        return statuts::succes;
    }
    const std::string chemin = options.configuration.empty() ? configuration_par_defaut : options.configuration;
    const std::optional<std::string> texte = lire_fichier(chemin);
    if (!texte) {
        std::cerr << textes::programme << " : " << textes::introuvable << chemin << " : "
                  << std::strerror(errno) << std::endl;
        return statuts::configuration;
    }
    const lecture_configuration configuration = lire_configuration(*texte, chemin, nom_hote(), lire_fichier);
    if (!configuration.configuration) {
        std::cerr << textes::programme << " : " << configuration.erreur << std::endl;
        return statuts::configuration;
    }
    if (!configuration.configuration->actif) {
        std::cerr << textes::programme << " : " << textes::desactivee << chemin << std::endl;
        return statuts::succes;
    }
    configuration_publication publication = *configuration.configuration;
    // The central's peers, one device each. No file: a central that reads the first peer it
    // hears, published as one device, as before the list existed.
    struct stat fichier_centrale {};
    if (::lstat(publication.configuration_centrale.c_str(), &fichier_centrale) == 0 || errno != ENOENT) {
        const lecture_configuration_centrale centrale = charger_configuration_centrale(publication.configuration_centrale);
        if (!centrale.configuration) {
            std::cerr << textes::programme << " : " << centrale.erreur << std::endl;
            return statuts::configuration;
        }
        publication.pairs = centrale.configuration->pairs;
    }
    std::string etat = options.etat;
    if (etat.empty()) {
        // systemd gives the unit's state directories here, separated by colons.
        const char* dossiers = std::getenv("STATE_DIRECTORY");
        etat = dossiers != nullptr && dossiers[0] != '\0' ? std::string(dossiers).substr(0, std::string(dossiers).find(':'))
                                                          : etat_par_defaut;
    }
    return publier(options, publication, etat, std::cerr);
}
