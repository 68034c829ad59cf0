// One connection to the broker through libmosquitto: the library's handle owned once, its
// callbacks turned into plain state that the publisher's loop reads.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "publication/configuration.h"

struct mosquitto;

class client_mqtt {
public:
    client_mqtt() = default;
    client_mqtt(const client_mqtt&) = delete;
    client_mqtt& operator=(const client_mqtt&) = delete;
    ~client_mqtt();

    // The handle, the will ("offline", retained), the identification and TLS. False with
    // `erreur` set if the library refuses a setting (a CA file it cannot read, say).
    bool preparer(const configuration_publication& configuration, std::string& erreur);

    // A TCP (and TLS) connection started: false with `erreur` set when the broker cannot be
    // reached. The broker's answer (CONNACK) comes later, through servir().
    bool connecter(std::string& erreur);

    // Publishes at QoS 1; the message id is kept until the broker's PUBACK.
    bool publier(const std::string& sujet, const std::string& contenu, bool retenu);

    // Reads and writes what the socket allows, waiting at most `attente_ms` for it; keeps the
    // connection alive.
    void servir(int attente_ms);
    void deconnecter();

    bool connecte() const { return connecte_; }
    // The broker's last CONNACK code since connecter(), -1 before it answers.
    int code_connexion() const { return code_connexion_; }
    bool perdu() const { return perdu_; }
    // " : <the library's reason>" for the last connection lost, "" if it gave none.
    std::string raison_perte() const { return raison_.empty() ? "" : " : " + raison_; }
    bool tout_accuse() const { return en_attente_.empty(); }
    int socket() const;
    bool veut_ecrire() const;

private:
    static void sur_connexion(mosquitto*, void* moi, int code);
    static void sur_deconnexion(mosquitto*, void* moi, int code);
    static void sur_publication(mosquitto*, void* moi, int identifiant);
    static void sur_journal(mosquitto*, void* moi, int niveau, const char* texte);
    // The library's own code in words: a TLS failure told from what the library logged of it.
    std::string raison(int code) const;

    mosquitto* mosq_ = nullptr;
    std::string hote_;
    int port_ = 0;
    std::string fichier_ac_;
    std::vector<std::string> journal_;  // the library's error lines since connecter(), a few at most
    bool connecte_ = false;
    bool perdu_ = false;
    int code_connexion_ = -1;
    std::string raison_;
    std::set<int> en_attente_;
};
