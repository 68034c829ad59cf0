// A failed TLS connection told from the library's lines, as libmosquitto 2.0 and OpenSSL 3 write
// them (taken from connections to a broker with each fault).
#include "publication/erreur_tls.h"

#include <gtest/gtest.h>

namespace {

// Passes cause_tls the lines logged during a failed connection and compares the sentence it makes
// of them. The host, port and authority file are the same for all cases, and the sentence quotes
// whichever of them the user has to check.
struct cas {
    const char* nom;
    std::vector<std::string> journal;
    const char* cause;
};

// autre_nom holds the certificate line of autre_autorite as well, so the host name line must take
// precedence, or the authority would be blamed. An error that is not recognised is quoted from
// "error:" on, without the "OpenSSL Error[0]: " before it; an empty log leaves the bare sentence.
const cas tous[] = {
    {"autre_autorite",
     {"OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"},
     "TLS : le certificat du courtier n'est pas signé par l'autorité de « fichier_ac » (/etc/ac.crt), ou il a expiré"},
    {"autre_nom",
     {"Error: host name verification failed.",
      "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"},
     "TLS : le certificat du courtier n'est pas au nom de « courtier.maison » (« hote » doit être un nom ou une "
     "adresse que ce certificat porte)"},
    {"port_clair_ferme",
     {"OpenSSL Error[0]: error:0A000126:SSL routines::unexpected eof while reading"},
     "TLS : le port 8883 ne répond pas en TLS (un port sans chiffrement ? « tls = oui » en demande un avec)"},
    {"port_clair_repond",
     {"OpenSSL Error[0]: error:0A00010B:SSL routines::wrong version number"},
     "TLS : le port 8883 ne répond pas en TLS (un port sans chiffrement ? « tls = oui » en demande un avec)"},
    {"autre_faute",
     {"OpenSSL Error[0]: error:0A000410:SSL routines::sslv3 alert handshake failure"},
     "TLS : échec de la négociation : error:0A000410:SSL routines::sslv3 alert handshake failure"},
    {"rien_dit", {}, "TLS : échec de la négociation"},
};

class causes_tls : public testing::TestWithParam<cas> {};

TEST_P(causes_tls, message) {
    EXPECT_EQ(cause_tls(GetParam().journal, "courtier.maison", 8883, "/etc/ac.crt"), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(cas, causes_tls, testing::ValuesIn(tous),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
