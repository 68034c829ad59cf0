// The topics and payloads: the JSON of a run and of a reading byte for byte (its strings and
// dates are commun/'s, tested there), and discovery messages that hold what Home Assistant
// requires of a sensor of a device.
#include "publication/messages_mqtt.h"
#include "releves/sorties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

configuration_publication configuration_essai() {
    configuration_publication c;
    c.actif = true;
    c.hote = "h";
    c.prefixe = "quento/cabane";
    c.identifiant = "quento_cabane";
    return c;
}

// 1 June 2026, 12:15:00 UTC.
constexpr long long juin_us = 1780316100LL * 1000000;

execution lecture_essai() {
    execution e;
    e.instant_us = juin_us;
    e.resultat = resultat_execution::lecture;
    e.charge = "21.5";
    e.temperature = 21.5;
    e.signal = -79;
    e.adresse = "001EC0A1B2C3";
    return e;
}

class en_zone : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Europe/Paris", 1);
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

TEST_F(en_zone, lecture_etat_et_execution) {
    const std::vector<message_mqtt> messages = messages_execution(configuration_essai(), lecture_essai());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].sujet, "quento/cabane/execution");
    EXPECT_EQ(messages[0].contenu,
              R"({"date":"2026-06-01T14:15:00+02:00","resultat":"lecture","problemes_connexion":0,"charge":"21.5",)"
              R"("temperature":21.5,"signal":-79,"adresse":"001EC0A1B2C3","message":""})");
    EXPECT_TRUE(messages[0].retenu);
    EXPECT_EQ(messages[1].sujet, "quento/cabane/etat");
    EXPECT_EQ(messages[1].contenu,
              R"({"date":"2026-06-01T14:15:00+02:00","temperature":21.5,"charge":"21.5","signal":-79,"adresse":"001EC0A1B2C3"})");
    EXPECT_TRUE(messages[1].retenu);
}

TEST_F(en_zone, echec_sans_etat) {
    execution e;
    e.instant_us = juin_us;
    e.resultat = resultat_execution::echec;
    e.problemes_connexion = 2;
    e.message = "Impossible de démarer l'I2C";
    const std::vector<message_mqtt> messages = messages_execution(configuration_essai(), e);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].contenu,
              R"({"date":"2026-06-01T14:15:00+02:00","resultat":"échec","problemes_connexion":2,"charge":"",)"
              R"("temperature":null,"signal":null,"adresse":"","message":"Impossible de démarer l'I2C"})");
}

// A run reads the same on the broker as in quento-releves --json: one encoder, the same names,
// whatever bytes the payload and the message hold.
TEST_F(en_zone, execution_comme_releves_json) {
    execution muet = lecture_essai();
    muet.charge = "\xff\xff\xff\xff";
    muet.temperature.reset();
    muet.signal = 0;
    muet.problemes_connexion = 1;
    execution echec;
    echec.instant_us = juin_us;
    echec.resultat = resultat_execution::echec;
    echec.message = "Impossible d'ouvrir le port /dev/ttyAMA0. Erreur : \"occupé\"\t\\ \x01";
    execution interrompue;
    interrompue.instant_us = -1;
    interrompue.resultat = resultat_execution::interrompue;
    for (const execution& run : {lecture_essai(), muet, echec, interrompue}) {
        std::string ligne;
        ajouter_json(run, ligne);
        EXPECT_EQ(ligne, contenu_execution(run) + "\n");
    }
}

TEST(decouverte, un_appareil_trois_capteurs) {
    const std::vector<message_mqtt> messages = messages_decouverte(configuration_essai(), "0.1.0");
    ASSERT_EQ(messages.size(), 3u);
    const char* sujets_attendus[] = {
        "homeassistant/sensor/quento_cabane_temperature/config",
        "homeassistant/sensor/quento_cabane_signal/config",
        "homeassistant/sensor/quento_cabane_resultat/config",
    };
    const std::string appareil =
        R"("device":{"identifiers":["quento_cabane"],"name":"Quento cabane","manufacturer":"Quento","model":"Nœud central","sw_version":"0.1.0"})";
    const std::string disponibilite =
        R"("availability_topic":"quento/cabane/disponibilite","payload_available":"online","payload_not_available":"offline")";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].sujet, sujets_attendus[i]);
        EXPECT_TRUE(messages[i].retenu);
        // Home Assistant: one device by its identifiers, an entity by its unique_id, a state
        // topic, and the availability of the board.
        EXPECT_NE(messages[i].contenu.find(appareil), std::string::npos) << messages[i].contenu;
        EXPECT_NE(messages[i].contenu.find(disponibilite), std::string::npos) << messages[i].contenu;
    }
    EXPECT_EQ(messages[0].contenu,
              R"({"name":"Température","unique_id":"quento_cabane_temperature","state_topic":"quento/cabane/etat",)"
              R"("value_template":"{{ value_json.temperature }}","device_class":"temperature","unit_of_measurement":"°C",)"
              R"("state_class":"measurement","expire_after":2400,)" + disponibilite + R"(,"qos":1,)" + appareil + "}");
    EXPECT_NE(messages[1].contenu.find(R"("device_class":"signal_strength","unit_of_measurement":"dB")"),
              std::string::npos);
    // An enum sensor lists every state its template can give.
    EXPECT_NE(messages[2].contenu.find(R"("device_class":"enum","options":["lecture","échec","interrompue"])"),
              std::string::npos);
    // A reading's figures expire; the last outcome stays what it was.
    EXPECT_NE(messages[1].contenu.find(R"("expire_after":2400,"entity_category":"diagnostic")"), std::string::npos);
    EXPECT_EQ(messages[2].contenu.find("expire_after"), std::string::npos);
}

TEST(decouverte, sans_expiration) {
    configuration_publication c = configuration_essai();
    c.expiration_s = 0;
    for (const message_mqtt& message : messages_decouverte(c, "0.1.0")) {
        EXPECT_EQ(message.contenu.find("expire_after"), std::string::npos) << message.contenu;
    }
}

configuration_publication deux_pairs() {
    configuration_publication c = configuration_essai();
    c.pairs = {{"001EC0A1B2C3", "salon", 3}, {"001EC0D4E5F6", "", 4}};
    return c;
}

TEST(decouverte, un_appareil_par_pair) {
    const std::vector<message_mqtt> messages = messages_decouverte(deux_pairs(), "0.1.0");
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0].sujet, "homeassistant/sensor/quento_cabane_001ec0a1b2c3_temperature/config");
    EXPECT_EQ(messages[0].contenu,
              R"({"name":"Température","unique_id":"quento_cabane_001ec0a1b2c3_temperature",)"
              R"("state_topic":"quento/cabane/001EC0A1B2C3/etat","value_template":"{{ value_json.temperature }}",)"
              R"("device_class":"temperature","unit_of_measurement":"°C","state_class":"measurement","expire_after":2400,)"
              R"("availability_topic":"quento/cabane/disponibilite","payload_available":"online",)"
              R"("payload_not_available":"offline","qos":1,"device":{"identifiers":["quento_cabane_001ec0a1b2c3"],)"
              R"("name":"Quento salon","manufacturer":"Quento","model":"Nœud périphérique","sw_version":"0.1.0"}})");
    EXPECT_EQ(messages[5].sujet, "homeassistant/sensor/quento_cabane_001ec0d4e5f6_resultat/config");
    // A peer without a name is named by its address; its outcome is its own topic's.
    EXPECT_NE(messages[5].contenu.find(R"("name":"Quento 001EC0D4E5F6")"), std::string::npos);
    EXPECT_NE(messages[5].contenu.find(R"("state_topic":"quento/cabane/001EC0D4E5F6/execution")"), std::string::npos);
    EXPECT_NE(messages[5].contenu.find(R"("json_attributes_topic":"quento/cabane/001EC0D4E5F6/execution")"),
              std::string::npos);
}

// A result line of a run, as the journal's reader keeps each.
lecture_execution ligne(const char* adresse, const char* charge, int signal) {
    return {charge, std::stod(charge), signal, adresse};
}

struct cas_routage {
    const char* nom;
    resultat_execution resultat;
    std::vector<lecture_execution> lectures;
    std::vector<std::string> sujets;
};

const cas_routage routages[] = {
    {"pair_liste", resultat_execution::lecture, {ligne("001EC0D4E5F6", "12.5", -81)},
     {"quento/cabane/001EC0D4E5F6/execution", "quento/cabane/001EC0D4E5F6/etat"}},
    {"deux_pairs", resultat_execution::lecture, {ligne("001EC0A1B2C3", "21.5", -79), ligne("001EC0D4E5F6", "12.5", -81)},
     {"quento/cabane/001EC0A1B2C3/execution", "quento/cabane/001EC0A1B2C3/etat",
      "quento/cabane/001EC0D4E5F6/execution", "quento/cabane/001EC0D4E5F6/etat"}},
    {"pair_non_liste", resultat_execution::lecture, {ligne("001EC0FFFFFF", "20.0", -70)},
     {"quento/cabane/execution", "quento/cabane/etat"}},
    {"echec_de_la_carte", resultat_execution::echec, {},
     {"quento/cabane/001EC0A1B2C3/execution", "quento/cabane/001EC0D4E5F6/execution"}},
    {"interrompue", resultat_execution::interrompue, {},
     {"quento/cabane/001EC0A1B2C3/execution", "quento/cabane/001EC0D4E5F6/execution"}},
};

class routage : public testing::TestWithParam<cas_routage> {};

TEST_P(routage, sujets_du_pair) {
    execution e = lecture_essai();
    e.resultat = GetParam().resultat;
    e.lectures = GetParam().lectures;
    std::vector<std::string> sujets;
    for (const message_mqtt& message : messages_execution(deux_pairs(), e)) {
        sujets.push_back(message.sujet);
        EXPECT_TRUE(message.retenu);
    }
    EXPECT_EQ(sujets, GetParam().sujets);
}

INSTANTIATE_TEST_SUITE_P(cas, routage, testing::ValuesIn(routages),
                         [](const auto& info) { return std::string(info.param.nom); });

// Each peer's messages carry its own line: payload, figure and address.
TEST_F(en_zone, chaque_pair_sa_lecture) {
    execution e = lecture_essai();
    e.lectures = {ligne("001EC0A1B2C3", "21.5", -79), ligne("001EC0D4E5F6", "12.5", -81)};
    const std::vector<message_mqtt> messages = messages_execution(deux_pairs(), e);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[2].contenu,
              R"({"date":"2026-06-01T14:15:00+02:00","resultat":"lecture","problemes_connexion":0,"charge":"12.5",)"
              R"("temperature":12.5,"signal":-81,"adresse":"001EC0D4E5F6","message":""})");
    EXPECT_EQ(messages[3].contenu,
              R"({"date":"2026-06-01T14:15:00+02:00","temperature":12.5,"charge":"12.5","signal":-81,"adresse":"001EC0D4E5F6"})");
}

// Without a list, a run of several lines is published as before: its first line, one device.
TEST_F(en_zone, sans_liste_la_premiere_ligne) {
    execution e = lecture_essai();
    e.lectures = {ligne("001EC0A1B2C3", "21.5", -79), ligne("001EC0D4E5F6", "12.5", -81)};
    const std::vector<message_mqtt> messages = messages_execution(configuration_essai(), e);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].sujet, "quento/cabane/etat");
    EXPECT_NE(messages[1].contenu.find(R"("adresse":"001EC0A1B2C3")"), std::string::npos);
}

TEST(decouverte, prefixe_de_decouverte) {
    configuration_publication c = configuration_essai();
    c.prefixe_decouverte = "ha/test";
    EXPECT_EQ(messages_decouverte(c, "0.1.0")[0].sujet, "ha/test/sensor/quento_cabane_temperature/config");
}

}  // namespace
