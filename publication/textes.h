// What quento-publication tells its user, once, in French, and the exit statuses that go with
// it (the manual page lists them).
#pragma once

#include <string_view>

namespace statuts {
inline constexpr int succes = 0;             // published, or publication turned off
inline constexpr int journal = 1;            // the journal or the state directory could not be used
inline constexpr int ligne_commande = 2;     // a bad command line
inline constexpr int configuration = 3;      // the configuration is missing or wrong
inline constexpr int courtier = 4;           // --une-fois: the broker could not be reached in time
inline constexpr int identification = 5;     // --une-fois: the broker refused the user or password
}  // namespace statuts

namespace textes {
inline constexpr std::string_view programme = "quento-publication";
inline constexpr std::string_view introuvable = "configuration introuvable : ";
inline constexpr std::string_view desactivee = "publication désactivée : « actif = non » dans ";
inline constexpr std::string_view connecte = "connecté au courtier ";
inline constexpr std::string_view injoignable = "courtier injoignable ";
inline constexpr std::string_view refus = "le courtier refuse l'utilisateur ou le mot de passe";
inline constexpr std::string_view nouvel_essai = " ; nouvel essai dans ";
inline constexpr std::string_view refus_code = "le courtier refuse la connexion, code ";
inline constexpr std::string_view perdu = "connexion au courtier perdue ; nouveaux essais";
inline constexpr std::string_view publication_refusee = "la bibliothèque MQTT refuse un message ; reconnexion";
inline constexpr std::string_view sans_accuse = "le courtier n'a pas accusé réception à temps";
inline constexpr std::string_view journal_fini = "journalctl a fini, statut ";
inline constexpr std::string_view journal_arrete = "journalctl a cessé de suivre le journal, statut ";
inline constexpr std::string_view journal_dit = "journalctl : ";
inline constexpr std::string_view journal_lancement = "journalctl ne démarre pas : ";
inline constexpr std::string_view etat_illisible = "curseur illisible : ";
inline constexpr std::string_view etat_inscriptible = "curseur non enregistré : ";
inline constexpr std::string_view etats_illisibles = "dernières lectures illisibles (elles ne seront pas republiées) : ";
inline constexpr std::string_view etats_inscriptibles = "dernière lecture non enregistrée (elle ne sera pas republiée) : ";
}  // namespace textes

// Waits between connection attempts, in seconds: short while the broker is merely away (it comes
// back), long when it refuses our name and password (it will not change by itself).
namespace delais {
inline constexpr int absent_premier = 1;
inline constexpr int absent_dernier = 30;
inline constexpr int refus_premier = 30;
inline constexpr int refus_dernier = 900;
inline constexpr int garde_vie = 60;             // MQTT keepalive
inline constexpr int une_fois_connexion_ms = 10000;  // --une-fois: CONNACK
inline constexpr int une_fois_accuse_ms = 10000;     // --une-fois: PUBACK of a run
inline constexpr int fin_accuse_ms = 2000;       // "offline" before a clean end
}  // namespace delais
