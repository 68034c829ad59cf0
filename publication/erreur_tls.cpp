#include "publication/erreur_tls.h"

namespace {

// What libmosquitto and OpenSSL write, as they write it.
constexpr std::string_view nom_refuse = "host name verification failed";
constexpr std::string_view certificat_refuse = "certificate verify failed";
constexpr std::string_view prefixe_openssl = "OpenSSL Error[";
// A server that does not speak TLS: its first bytes read as a record of no known version, or it
// closes the connection on our ClientHello (a broker's plain listener does).
constexpr std::string_view sans_tls[] = {
    "wrong version number", "unexpected eof while reading", "packet length too long",
    "record layer failure", "unknown protocol", "http request",
};

bool contient(const std::vector<std::string>& journal, std::string_view texte) {
    for (const std::string& ligne : journal) {
        if (ligne.find(texte) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string cause_tls(const std::vector<std::string>& journal, std::string_view hote, int port,
                      std::string_view fichier_ac) {
    if (contient(journal, nom_refuse)) {
        return "TLS : le certificat du courtier n'est pas au nom de « " + std::string(hote) +
               " » (« hote » doit être un nom ou une adresse que ce certificat porte)";
    }
    if (contient(journal, certificat_refuse)) {
        return "TLS : le certificat du courtier n'est pas signé par l'autorité de « fichier_ac » (" +
               std::string(fichier_ac) + "), ou il a expiré";
    }
    for (const std::string_view texte : sans_tls) {
        if (contient(journal, texte)) {
            return "TLS : le port " + std::to_string(port) +
                   " ne répond pas en TLS (un port sans chiffrement ? « tls = oui » en demande un avec)";
        }
    }
    // Something else of OpenSSL's: its own words, which name the fault.
    for (auto ligne = journal.rbegin(); ligne != journal.rend(); ++ligne) {
        if (const std::size_t debut = ligne->find(prefixe_openssl); debut != std::string::npos) {
            const std::size_t texte = ligne->find(": ", debut);
            return "TLS : échec de la négociation : " +
                   (texte == std::string::npos ? *ligne : ligne->substr(texte + 2));
        }
    }
    return "TLS : échec de la négociation";
}
