// The configuration file: every key, the defaults, and each wrong setting told in one line that
// names the file, the line and the key.
#include "publication/configuration.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::map<std::string, std::string> fichiers;

std::optional<std::string> lire_fichier(const std::string& chemin) {
    const auto trouve = fichiers.find(chemin);
    if (trouve == fichiers.end()) {
        return std::nullopt;
    }
    return trouve->second;
}

lecture_configuration lire(const std::string& texte) {
    return lire_configuration(texte, "/etc/quento/publication.conf", "cabane", lire_fichier);
}

TEST(configuration, toutes_les_cles) {
    fichiers["/etc/quento/mdp"] = "s3cret\nsuite ignorée\n";
    fichiers["/etc/ssl/ac.crt"] = "-----BEGIN CERTIFICATE-----\n";
    const lecture_configuration lue = lire(
        "# commentaire\n"
        "actif = oui\n"
        "  hote=courtier.lan  \n"
        "port = 8884\n"
        "tls = oui\n"
        "fichier_ac = /etc/ssl/ac.crt\n"
        "utilisateur = quento\n"
        "fichier_mot_de_passe = /etc/quento/mdp\n"
        "prefixe = maison/cabane\n"
        "prefixe_decouverte = ha\n"
        "expiration = 1h\n"
        "configuration_centrale = /srv/centrale.conf\n");
    ASSERT_TRUE(lue.configuration) << lue.erreur;
    const configuration_publication& c = *lue.configuration;
    EXPECT_TRUE(c.actif);
    EXPECT_EQ(c.hote, "courtier.lan");
    EXPECT_EQ(c.port_effectif(), 8884);
    EXPECT_TRUE(c.tls);
    EXPECT_EQ(c.fichier_ac, "/etc/ssl/ac.crt");
    EXPECT_EQ(c.utilisateur, "quento");
    EXPECT_EQ(c.mot_de_passe, "s3cret");
    EXPECT_EQ(c.prefixe, "maison/cabane");
    EXPECT_EQ(c.prefixe_decouverte, "ha");
    EXPECT_EQ(c.identifiant, "maison_cabane");
    EXPECT_EQ(c.expiration_s, 3600);
    EXPECT_EQ(c.configuration_centrale, "/srv/centrale.conf");
}

TEST(configuration, valeurs_par_defaut) {
    const lecture_configuration lue = lire("actif = oui\nhote = 192.168.1.10\n");
    ASSERT_TRUE(lue.configuration) << lue.erreur;
    EXPECT_EQ(lue.configuration->prefixe, "quento/cabane");
    EXPECT_EQ(lue.configuration->identifiant, "quento_cabane");
    EXPECT_EQ(lue.configuration->prefixe_decouverte, "homeassistant");
    EXPECT_EQ(lue.configuration->port_effectif(), 1883);
    EXPECT_FALSE(lue.configuration->tls);
    EXPECT_EQ(lue.configuration->expiration_s, 2400);  // 40 min
    EXPECT_EQ(lue.configuration->configuration_centrale, "/etc/quento/centrale.conf");
    EXPECT_EQ(lire("expiration = 0\n").configuration->expiration_s, 0);
    EXPECT_EQ(lire("expiration = 90\n").configuration->expiration_s, 90);
}

TEST(configuration, tls_change_le_port_par_defaut) {
    fichiers["/a"] = "-----BEGIN CERTIFICATE-----\n";
    const lecture_configuration lue = lire("actif = oui\nhote = h\ntls = oui\nfichier_ac = /a\n");
    ASSERT_TRUE(lue.configuration) << lue.erreur;
    EXPECT_EQ(lue.configuration->port_effectif(), 8883);
}

TEST(configuration, desactivee_sans_le_reste) {
    // The package ships it so: off, no broker yet. Nothing else is required.
    const lecture_configuration lue = lire("actif = non\nhote =\n");
    ASSERT_TRUE(lue.configuration) << lue.erreur;
    EXPECT_FALSE(lue.configuration->actif);
    EXPECT_TRUE(lire("").configuration);
}

struct cas_erreur {
    const char* nom;
    const char* texte;
    const char* erreur;
};

const cas_erreur erreurs[] = {
    {"cle_inconnue", "actif = oui\ncoleur = bleu\n",
     "/etc/quento/publication.conf, ligne 2 : clé inconnue « coleur »"},
    {"sans_egal", "actif oui\n", "/etc/quento/publication.conf, ligne 1 : « clé = valeur » attendu"},
    {"oui_non", "actif = peut-être\n", "/etc/quento/publication.conf, ligne 1 : « actif » vaut « oui » ou « non »"},
    {"tls_oui_non", "tls = 1\n", "/etc/quento/publication.conf, ligne 1 : « tls » vaut « oui » ou « non »"},
    {"port_texte", "port = mqtt\n", "/etc/quento/publication.conf, ligne 1 : « port » est un nombre de 1 à 65535"},
    {"port_zero", "port = 0\n", "/etc/quento/publication.conf, ligne 1 : « port » est un nombre de 1 à 65535"},
    {"port_trop_grand", "port = 65536\n", "/etc/quento/publication.conf, ligne 1 : « port » est un nombre de 1 à 65535"},
    {"prefixe_joker", "prefixe = quento/#\n",
     "/etc/quento/publication.conf, ligne 1 : « prefixe » : niveaux non vides, sans « + » ni « # »"},
    {"prefixe_vide", "prefixe = quento//cabane\n",
     "/etc/quento/publication.conf, ligne 1 : « prefixe » : niveaux non vides, sans « + » ni « # »"},
    {"decouverte_plus", "prefixe_decouverte = +\n",
     "/etc/quento/publication.conf, ligne 1 : « prefixe_decouverte » : niveaux non vides, sans « + » ni « # »"},
    {"sans_hote", "actif = oui\n",
     "/etc/quento/publication.conf : « hote » manque : le nom ou l'adresse du courtier MQTT"},
    {"tls_sans_ac", "actif = oui\nhote = h\ntls = oui\n",
     "/etc/quento/publication.conf : « tls = oui » demande « fichier_ac », l'autorité qui a signé le certificat du courtier"},
    {"deux_mots_de_passe", "actif = oui\nhote = h\nutilisateur = u\nmot_de_passe = a\nfichier_mot_de_passe = /b\n",
     "/etc/quento/publication.conf : « mot_de_passe » et « fichier_mot_de_passe » : l'un ou l'autre"},
    {"fichier_absent", "actif = oui\nhote = h\nutilisateur = u\nfichier_mot_de_passe = /absent\n",
     "/etc/quento/publication.conf : fichier_mot_de_passe illisible : /absent"},
    {"ac_absente", "actif = oui\nhote = h\ntls = oui\nfichier_ac = /absente.crt\n",
     "/etc/quento/publication.conf : fichier_ac illisible : /absente.crt"},
    {"expiration_texte", "expiration = bientôt\n",
     "/etc/quento/publication.conf, ligne 1 : « expiration » est une durée en secondes entières (par exemple 40min, 2h ; 0 : jamais)"},
    {"expiration_negative", "expiration = -5min\n",
     "/etc/quento/publication.conf, ligne 1 : « expiration » est une durée en secondes entières (par exemple 40min, 2h ; 0 : jamais)"},
    {"expiration_fraction", "expiration = 1500ms\n",
     "/etc/quento/publication.conf, ligne 1 : « expiration » est une durée en secondes entières (par exemple 40min, 2h ; 0 : jamais)"},
    {"mot_de_passe_seul", "actif = oui\nhote = h\nmot_de_passe = a\n",
     "/etc/quento/publication.conf : un mot de passe sans « utilisateur »"},
};

class configuration_fausse : public testing::TestWithParam<cas_erreur> {};

TEST_P(configuration_fausse, une_ligne_qui_dit_ou) {
    const lecture_configuration lue = lire(GetParam().texte);
    EXPECT_FALSE(lue.configuration);
    EXPECT_EQ(lue.erreur, GetParam().erreur);
}

INSTANTIATE_TEST_SUITE_P(cas, configuration_fausse, testing::ValuesIn(erreurs),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(identifiant, caracteres_permis_par_la_decouverte) {
    EXPECT_EQ(identifiant_depuis_prefixe("quento/cabane-1_b"), "quento_cabane-1_b");
    EXPECT_EQ(identifiant_depuis_prefixe("serre é.2"), "serre____2");  // é is two bytes
}

}  // namespace
