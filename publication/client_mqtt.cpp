#include "publication/client_mqtt.h"

#include <mosquitto.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

#include "publication/erreur_tls.h"
#include "publication/messages_mqtt.h"
#include "publication/textes.h"

namespace {

constexpr int qos = 1;
// OpenSSL's queue of errors is short; a connection that logs more is not failing on TLS alone.
constexpr std::size_t lignes_journal_max = 16;

// The library's own set-up, once per process.
struct bibliotheque {
    bibliotheque() { mosquitto_lib_init(); }
    ~bibliotheque() { mosquitto_lib_cleanup(); }
};

std::string texte_erreur(int code) {
    if (code == MOSQ_ERR_ERRNO) {
        return std::strerror(errno);
    }
    return mosquitto_strerror(code);
}

}  // namespace

client_mqtt::~client_mqtt() {
    if (mosq_ != nullptr) {
        mosquitto_destroy(mosq_);
    }
}

bool client_mqtt::preparer(const configuration_publication& configuration, std::string& erreur) {
    static bibliotheque une_seule;
    // A clean session: what must not be lost is kept by the cursor, not by the broker.
    mosq_ = mosquitto_new(configuration.identifiant.c_str(), true, this);
    if (mosq_ == nullptr) {
        erreur = std::strerror(errno);
        return false;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, sur_connexion);
    mosquitto_disconnect_callback_set(mosq_, sur_deconnexion);
    mosquitto_publish_callback_set(mosq_, sur_publication);
    mosquitto_log_callback_set(mosq_, sur_journal);
    const std::string disponibilite = sujet(configuration, sujets::disponibilite);
    int code = mosquitto_will_set(mosq_, disponibilite.c_str(), static_cast<int>(hors_ligne.size()),
                                  hors_ligne.data(), qos, true);
    if (code == MOSQ_ERR_SUCCESS && !configuration.utilisateur.empty()) {
        code = mosquitto_username_pw_set(mosq_, configuration.utilisateur.c_str(),
                                         configuration.mot_de_passe.empty() ? nullptr
                                                                            : configuration.mot_de_passe.c_str());
    }
    if (code == MOSQ_ERR_SUCCESS && configuration.tls) {
        // The broker's certificate is checked against the CA, and its name against the host.
        code = mosquitto_tls_set(mosq_, configuration.fichier_ac.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (code != MOSQ_ERR_SUCCESS) {
            erreur = "fichier_ac " + configuration.fichier_ac + " : " + texte_erreur(code);
            return false;
        }
    }
    if (code != MOSQ_ERR_SUCCESS) {
        erreur = texte_erreur(code);
        return false;
    }
    hote_ = configuration.hote;
    port_ = configuration.port_effectif();
    fichier_ac_ = configuration.fichier_ac;
    return true;
}

bool client_mqtt::connecter(std::string& erreur) {
    connecte_ = false;
    perdu_ = false;
    code_connexion_ = -1;
    raison_.clear();
    journal_.clear();
    const int code = mosquitto_connect(mosq_, hote_.c_str(), port_, delais::garde_vie);
    if (code != MOSQ_ERR_SUCCESS) {
        erreur = raison(code);
        return false;
    }
    return true;
}

bool client_mqtt::publier(const std::string& sujet, const std::string& contenu, bool retenu) {
    int identifiant = 0;
    const int code = mosquitto_publish(mosq_, &identifiant, sujet.c_str(), static_cast<int>(contenu.size()),
                                       contenu.data(), qos, retenu);
    // A QoS 1 message stays in the library's queue when the socket fails under it: it goes at
    // the next connection, and counts as unacknowledged until then.
    const bool en_file = code == MOSQ_ERR_SUCCESS || code == MOSQ_ERR_NO_CONN || code == MOSQ_ERR_CONN_LOST ||
                         code == MOSQ_ERR_ERRNO;
    if (!en_file) {
        return false;
    }
    en_attente_.insert(identifiant);
    return true;
}

int client_mqtt::socket() const { return mosq_ != nullptr ? mosquitto_socket(mosq_) : -1; }

bool client_mqtt::veut_ecrire() const { return mosq_ != nullptr && mosquitto_want_write(mosq_); }

void client_mqtt::servir(int attente_ms) {
    if (mosq_ == nullptr || perdu_) {
        return;
    }
    const int code = mosquitto_loop(mosq_, attente_ms, 1);
    if (code == MOSQ_ERR_NO_CONN || code == MOSQ_ERR_CONN_LOST || code == MOSQ_ERR_ERRNO ||
        code == MOSQ_ERR_PROTOCOL || code == MOSQ_ERR_TLS) {
        raison_ = raison(code);
        connecte_ = false;
        perdu_ = true;
    }
}

void client_mqtt::deconnecter() {
    if (mosq_ != nullptr) {
        mosquitto_disconnect(mosq_);
    }
    connecte_ = false;
}

void client_mqtt::sur_connexion(mosquitto*, void* moi, int code) {
    auto* client = static_cast<client_mqtt*>(moi);
    client->code_connexion_ = code;
    client->connecte_ = code == 0;
    client->perdu_ = code != 0;
    // Messages the library keeps in flight are sent again on this connection; those given up
    // with the last one are not ours to count any more.
}

void client_mqtt::sur_deconnexion(mosquitto*, void* moi, int) {
    auto* client = static_cast<client_mqtt*>(moi);
    client->connecte_ = false;
    client->perdu_ = true;
}

std::string client_mqtt::raison(int code) const {
    return code == MOSQ_ERR_TLS ? cause_tls(journal_, hote_, port_, fichier_ac_) : texte_erreur(code);
}

void client_mqtt::sur_journal(mosquitto*, void* moi, int niveau, const char* texte) {
    auto* client = static_cast<client_mqtt*>(moi);
    if (niveau == MOSQ_LOG_ERR && texte != nullptr && client->journal_.size() < lignes_journal_max) {
        client->journal_.emplace_back(texte);
    }
}

void client_mqtt::sur_publication(mosquitto*, void* moi, int identifiant) {
    static_cast<client_mqtt*>(moi)->en_attente_.erase(identifiant);
}
