#include "publication/publieur.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>

#include "publication/client_mqtt.h"
#include "publication/curseur.h"
#include "publication/etats_retenus.h"
#include "publication/messages_mqtt.h"
#include "publication/processus_journal.h"
#include "publication/textes.h"
#include "journal/lecture_journal.h"

namespace {

using horloge = std::chrono::steady_clock;

volatile sig_atomic_t arret_demande = 0;

void demander_arret(int) { arret_demande = 1; }

// SIGTERM and SIGINT end the loop: without SA_RESTART they break poll() at once.
void installer_signaux() {
    struct sigaction action {};
    action.sa_handler = demander_arret;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

constexpr std::size_t taille_lecture = 65536;

class travail {
public:
    travail(const options_publication& options, const configuration_publication& configuration,
            const std::string& dossier_etat, std::ostream& erreurs)
        : options_(options), configuration_(configuration), dossier_(dossier_etat), erreurs_(erreurs) {}

    int executer();

private:
    void dire(std::string_view texte) { erreurs_ << textes::programme << " : " << texte << std::endl; }
    void dire_journalctl(const std::vector<std::string>& lignes) {
        for (const std::string& ligne : lignes) {
            dire(std::string(textes::journal_dit) + ligne);
        }
    }
    std::string adresse() const { return configuration_.hote + ":" + std::to_string(configuration_.port_effectif()); }

    // Reads the journal after `curseur` to its end; the runs over are queued, the last one only
    // when `derniere_seulement`. False when journalctl cannot be run or fails.
    bool lire_jusqu_a_la_fin(const std::string& curseur, bool derniere_seulement);
    bool lancer(processus_journal& processus, const std::string& curseur, bool suivre);
    void prendre(lecteur_executions& lecteur, bool derniere_seulement);

    // After every message of the run at the front has its PUBACK: the cursor past it.
    bool avancer();
    // The front run's messages to the library; false if it refused one (nothing then counts as
    // sent: the run goes again on the next connection).
    bool envoyer();
    // Discovery and availability; following, each device's last reading too.
    void annoncer(bool redonner_etats);
    // The front run's readings kept as the last of their devices, once the broker has them.
    void retenir_etats();
    std::vector<std::string> sujets_etat() const;

    int une_fois();
    int suivre();

    const options_publication& options_;
    const configuration_publication& configuration_;
    std::string dossier_;
    std::ostream& erreurs_;
    client_mqtt client_;
    std::deque<execution> file_;
    bool envoyee_ = false;   // the front run's messages are with the library
    std::string curseur_;    // the last one saved
    std::vector<etat_retenu> etats_;  // each device's last reading acknowledged
};

bool travail::lancer(processus_journal& processus, const std::string& curseur, bool suivre) {
    if (!processus.lancer(arguments_publication(options_.source, curseur, suivre))) {
        dire(std::string(textes::journal_lancement) + std::strerror(errno));
        return false;
    }
    return true;
}

void travail::prendre(lecteur_executions& lecteur, bool derniere_seulement) {
    for (execution& run : lecteur.prendre_terminees()) {
        if (derniere_seulement) {
            file_.clear();
        }
        file_.push_back(std::move(run));
    }
}

bool travail::lire_jusqu_a_la_fin(const std::string& curseur, bool derniere_seulement) {
    lecteur_executions lecteur;
    const lecture_journalctl lue = lire_par_journalctl(arguments_publication(options_.source, curseur, false), lecteur);
    if (!lue.lance) {
        dire(std::string(textes::journal_lancement) + std::strerror(lue.erreur_systeme));
        return false;
    }
    prendre(lecteur, derniere_seulement);
    if (lue.statut != 0) {
        std::string erreurs = lue.erreurs;
        while (!erreurs.empty() && erreurs.back() == '\n') {
            erreurs.pop_back();
        }
        dire(std::string(textes::journal_fini) + std::to_string(lue.statut) + (erreurs.empty() ? "" : " : " + erreurs));
        return false;
    }
    return true;
}

bool travail::avancer() {
    if (!envoyee_ || !client_.tout_accuse()) {
        return true;
    }
    std::string erreur;
    if (!ecrire_curseur(dossier_, file_.front().curseur, erreur)) {
        dire(std::string(textes::etat_inscriptible) + erreur);
        return false;
    }
    curseur_ = file_.front().curseur;
    retenir_etats();
    file_.pop_front();
    envoyee_ = false;
    return true;
}

bool travail::envoyer() {
    for (const message_mqtt& message : messages_execution(configuration_, file_.front())) {
        if (!client_.publier(message.sujet, message.contenu, message.retenu)) {
            dire(textes::publication_refusee);
            client_.deconnecter();
            return false;
        }
    }
    envoyee_ = true;
    return true;
}

std::vector<std::string> travail::sujets_etat() const {
    std::vector<std::string> liste;
    for (const appareil_mqtt& appareil : appareils(configuration_)) {
        liste.push_back(appareil.sujet_etat);
    }
    return liste;
}

void travail::retenir_etats() {
    const execution& run = file_.front();
    if (run.resultat != resultat_execution::lecture) {
        return;
    }
    const std::vector<std::string> sujets = sujets_etat();
    for (const message_mqtt& message : messages_execution(configuration_, run)) {
        if (std::find(sujets.begin(), sujets.end(), message.sujet) != sujets.end()) {
            retenir(etats_, {message.sujet, message.contenu, run.instant_us});
        }
    }
    // Not kept, it is only not given again after a broker's restart: said, and the run goes on.
    std::string erreur;
    if (!ecrire_fichier_etat(dossier_, nom_fichier_etats, texte_etats(etats_), erreur)) {
        dire(std::string(textes::etats_inscriptibles) + erreur);
    }
}

void travail::annoncer(bool redonner_etats) {
    for (const message_mqtt& message : messages_decouverte(configuration_, QUENTO_VERSION)) {
        client_.publier(message.sujet, message.contenu, message.retenu);
    }
    client_.publier(sujet(configuration_, sujets::disponibilite), std::string(en_ligne), true);
    if (!redonner_etats) {
        return;
    }
    // A run in flight goes again by itself on this connection, after these: its reading must not
    // be covered by the one before it.
    std::vector<std::string> en_vol;
    if (envoyee_ && !file_.empty()) {
        for (const message_mqtt& message : messages_execution(configuration_, file_.front())) {
            en_vol.push_back(message.sujet);
        }
    }
    const auto maintenant = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    for (const etat_retenu& etat : etats_a_redonner(etats_, sujets_etat(), maintenant.count(), configuration_.expiration_s)) {
        if (std::find(en_vol.begin(), en_vol.end(), etat.sujet) == en_vol.end()) {
            client_.publier(etat.sujet, etat.contenu, true);
        }
    }
}

// One connection, what is new, then the end: for tests and for a cron line.
int travail::une_fois() {
    if (!lire_jusqu_a_la_fin(curseur_, curseur_.empty())) {
        return statuts::journal;
    }
    std::string erreur;
    if (!client_.connecter(erreur)) {
        dire(std::string(textes::injoignable) + "(" + adresse() + ") : " + erreur);
        return statuts::courtier;
    }
    auto limite = horloge::now() + std::chrono::milliseconds(delais::une_fois_connexion_ms);
    while (client_.code_connexion() < 0 && !client_.perdu() && horloge::now() < limite && !arret_demande) {
        client_.servir(100);
    }
    if (client_.code_connexion() == 4 || client_.code_connexion() == 5) {
        dire(textes::refus);
        return statuts::identification;
    }
    if (!client_.connecte()) {
        dire(client_.code_connexion() > 0
                 ? std::string(textes::refus_code) + std::to_string(client_.code_connexion())
                 : std::string(textes::injoignable) + "(" + adresse() + ")" + client_.raison_perte());
        return statuts::courtier;
    }
    // Not the last reading: run from cron, every run is a connection, and giving it each time
    // would keep Home Assistant's expiry from ever coming.
    annoncer(false);
    while (!file_.empty() || envoyee_ || !client_.tout_accuse()) {
        if (!envoyee_ && !file_.empty()) {
            if (!envoyer()) {
                return statuts::courtier;
            }
            limite = horloge::now() + std::chrono::milliseconds(delais::une_fois_accuse_ms);
        }
        client_.servir(100);
        if (!avancer()) {
            return statuts::journal;
        }
        if (client_.perdu() || horloge::now() >= limite || arret_demande) {
            dire(textes::sans_accuse);
            return statuts::courtier;
        }
        if (file_.empty() && !envoyee_) {
            break;
        }
    }
    // The last announcements' PUBACKs, within the same bound.
    while (!client_.tout_accuse() && !client_.perdu() && horloge::now() < limite) {
        client_.servir(100);
    }
    client_.deconnecter();
    return statuts::succes;
}

int travail::suivre() {
    installer_signaux();
    // No cursor yet: the last run over is published, the history before it is left to
    // quento-releves (a year of it would arrive in Home Assistant in one minute).
    if (curseur_.empty()) {
        if (!lire_jusqu_a_la_fin("", true)) {
            return statuts::journal;
        }
    }
    const std::string depart = !file_.empty() ? file_.back().curseur : curseur_;
    processus_journal processus;
    if (!lancer(processus, depart, true)) {
        return statuts::journal;
    }
    lecteur_executions lecteur;
    auto prochain_essai = horloge::now();
    int delai_absent = delais::absent_premier;
    int delai_refus = delais::refus_premier;
    bool en_attente_reponse = false;
    auto limite_reponse = horloge::now();
    bool absence_dite = false;
    bool etait_connecte = false;
    std::vector<char> tampon(taille_lecture);
    auto attendre_avant = [&](int& delai, int dernier) {
        prochain_essai = horloge::now() + std::chrono::seconds(delai);
        const int donne = delai;
        delai = std::min(delai * 2, dernier);
        return donne;
    };
    while (!arret_demande) {
        const auto maintenant = horloge::now();
        if (!client_.connecte() && !en_attente_reponse && maintenant >= prochain_essai) {
            std::string erreur;
            if (client_.connecter(erreur)) {
                en_attente_reponse = true;
                limite_reponse = maintenant + std::chrono::milliseconds(delais::une_fois_connexion_ms);
            } else {
                if (!absence_dite) {
                    dire(std::string(textes::injoignable) + "(" + adresse() + ") : " + erreur +
                         " ; nouveaux essais jusqu'à ce qu'il réponde");
                    absence_dite = true;
                }
                attendre_avant(delai_absent, delais::absent_dernier);
            }
        }
        // The broker's socket only while a connection is up or answering: a closed one is
        // readable for ever, and would spin this loop until the next attempt.
        const bool socket_utile = client_.connecte() || en_attente_reponse;
        // poll() passes over a negative descriptor.
        pollfd attentes[3] = {{processus.sortie(), POLLIN, 0},
                              {socket_utile ? client_.socket() : -1, POLLIN, 0},
                              {processus.erreurs(), POLLIN, 0}};
        if (client_.veut_ecrire()) {
            attentes[1].events |= POLLOUT;
        }
        int attente_ms = 1000;
        if (!client_.connecte() && !en_attente_reponse) {
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(prochain_essai - horloge::now());
            attente_ms = static_cast<int>(std::clamp<long long>(reste.count(), 0, 1000));
        }
        if (::poll(attentes, 3, attente_ms) < 0 && errno != EINTR) {
            dire(std::strerror(errno));
            return statuts::journal;
        }
        if (attentes[0].revents != 0) {
            const ssize_t lus = processus.lire(tampon.data(), tampon.size());
            if (lus <= 0 && arret_demande) {
                break;  // the stop reached journalctl first
            }
            if (lus <= 0) {
                // --follow never ends by itself: whatever its status, journalctl has failed.
                while (processus.erreurs() >= 0) {
                    dire_journalctl(processus.lire_erreurs());
                }
                dire(std::string(textes::journal_arrete) + std::to_string(processus.attendre()));
                return statuts::journal;
            }
            lecteur.lire(std::string_view(tampon.data(), static_cast<std::size_t>(lus)));
            prendre(lecteur, false);
        }
        if (attentes[2].revents != 0) {
            dire_journalctl(processus.lire_erreurs());
        }
        client_.servir(0);
        if (en_attente_reponse) {
            const int code = client_.code_connexion();
            if (code == 0) {
                en_attente_reponse = false;
                dire(std::string(textes::connecte) + adresse());
                absence_dite = false;
                delai_absent = delais::absent_premier;
                delai_refus = delais::refus_premier;
                etait_connecte = true;
                annoncer(true);
            } else if (code == 4 || code == 5) {
                en_attente_reponse = false;
                client_.deconnecter();
                const int delai = attendre_avant(delai_refus, delais::refus_dernier);
                dire(std::string(textes::refus) + std::string(textes::nouvel_essai) + std::to_string(delai) + " s");
            } else if (code > 0 || client_.perdu() || horloge::now() >= limite_reponse) {
                en_attente_reponse = false;
                client_.deconnecter();
                if (!absence_dite) {
                    dire(code > 0 ? std::string(textes::refus_code) + std::to_string(code)
                                  : std::string(textes::injoignable) + "(" + adresse() + ")" + client_.raison_perte());
                    absence_dite = true;
                }
                attendre_avant(delai_absent, delais::absent_dernier);
            }
        } else if (etait_connecte && !client_.connecte()) {
            etait_connecte = false;
            dire(textes::perdu);
            absence_dite = true;
            attendre_avant(delai_absent, delais::absent_dernier);
        }
        if (client_.connecte()) {
            if (!avancer()) {
                return statuts::journal;
            }
            if (!envoyee_ && !file_.empty()) {
                envoyer();
            }
        }
    }
    // A clean end: "offline" said by us, the will is for the other ends.
    if (client_.connecte()) {
        client_.publier(sujet(configuration_, sujets::disponibilite), std::string(hors_ligne), true);
        const auto limite = horloge::now() + std::chrono::milliseconds(delais::fin_accuse_ms);
        while (!client_.tout_accuse() && client_.connecte() && horloge::now() < limite) {
            client_.servir(100);
        }
        avancer();
        client_.deconnecter();
    }
    return statuts::succes;
}

int travail::executer() {
    std::string erreur;
    if (std::optional<std::string> curseur = lire_curseur(dossier_, erreur)) {
        curseur_ = *curseur;
    } else if (!erreur.empty()) {
        dire(std::string(textes::etat_illisible) + erreur);
        return statuts::journal;
    }
    if (std::optional<std::string> etats = lire_fichier_etat(dossier_, nom_fichier_etats, erreur)) {
        etats_ = etats_du_texte(*etats);
    } else if (!erreur.empty()) {
        dire(std::string(textes::etats_illisibles) + erreur);
        erreur.clear();
    }
    if (!client_.preparer(configuration_, erreur)) {
        dire(erreur);
        return statuts::configuration;
    }
    return options_.une_fois ? une_fois() : suivre();
}

}  // namespace

int publier(const options_publication& options, const configuration_publication& configuration,
            const std::string& dossier_etat, std::ostream& erreurs) {
    travail t(options, configuration, dossier_etat, erreurs);
    return t.executer();
}
