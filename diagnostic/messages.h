// Every text quento-diagnostic prints, once. A line is a status column, a subject, " : ", and
// what was found; pieces that end with a space or an opening bracket are followed by a value
// (an error text, a driver's or a process's name).
#pragma once

#include <string_view>

namespace message {

// The status column, eight wide.
inline constexpr std::string_view colonne_ok = "ok      ";
inline constexpr std::string_view colonne_echec = "ÉCHEC   ";
inline constexpr std::string_view colonne_sautee = "sauté   ";
inline constexpr std::string_view separateur = " : ";

// Both device nodes.
inline constexpr std::string_view present = "présent";
inline constexpr std::string_view pas_caracteres = "n'est pas un périphérique de caractères";
inline constexpr std::string_view accessible = "accessible en lecture et en écriture";
inline constexpr std::string_view inaccessible = "pas accessible en lecture et en écriture : ";
inline constexpr std::string_view acces_non_verifie = "accès non vérifié";

// The serial port.
inline constexpr std::string_view port_absent =
    "absent (UART non activé : enable_uart=1 dans config.txt)";
inline constexpr std::string_view port_absent_bluetooth =
    "absent, le Bluetooth de la carte a pris le UART";
inline constexpr std::string_view sans_bluetooth = "pas pris par le Bluetooth de la carte";
inline constexpr std::string_view bluetooth_serdev =
    "pris par le Bluetooth de la carte (dtoverlay=disable-bt dans config.txt)";
inline constexpr std::string_view bluetooth_processus = "pris par le Bluetooth de la carte, ";
inline constexpr std::string_view bluetooth_processus_fin = " (sudo systemctl disable hciuart)";
inline constexpr std::string_view pas_console = "n'est pas la console du noyau";
inline constexpr std::string_view console = "console du noyau (";
inline constexpr std::string_view console_fin = ") : retirer ce mot, puis redémarrer";
inline constexpr std::string_view console_jusqu_au_demarrage = "console du noyau jusqu'au prochain démarrage (";
inline constexpr std::string_view console_jusqu_au_demarrage_fin = ") : redémarrer";
inline constexpr std::string_view console_au_demarrage = "console du noyau au prochain démarrage (";
inline constexpr std::string_view console_au_demarrage_fin = ") : retirer ce mot";
inline constexpr std::string_view dans = " dans ";
inline constexpr std::string_view libre_root = "ouvert par aucun autre processus";
inline constexpr std::string_view libre_utilisateur =
    "ouvert par aucun de vos processus (ceux des autres utilisateurs ne se voient qu'en root)";
inline constexpr std::string_view ouvert_par = "déjà ouvert par ";
// The port left in exclusive mode: the programs' open() then fails with EBUSY's text, in between.
inline constexpr std::string_view exclusif = "en mode exclusif, ouverture refusée (";
inline constexpr std::string_view exclusif_tant_que = ") tant que ";
inline constexpr std::string_view exclusif_fin_un = " le tient ouvert";
inline constexpr std::string_view exclusif_fin_plusieurs = " le tiennent ouvert";
inline constexpr std::string_view pid_commande = " : ";
inline constexpr std::string_view processus_non_verifies = "processus non vérifiés";
inline constexpr std::string_view pid = " (pid ";
inline constexpr std::string_view pid_fin = ")";
inline constexpr std::string_view entre_processus = ", ";

// The I2C bus and its two devices.
inline constexpr std::string_view bus_absent =
    "absent (dtparam=i2c_arm=on dans config.txt, i2c-dev dans /etc/modules)";
inline constexpr std::string_view bus_ne_s_ouvre_pas = "ne s'ouvre pas : ";
inline constexpr std::string_view sans_pilote = "aucun pilote du noyau sur l'adresse";
inline constexpr std::string_view pilote = "adresse prise par le pilote du noyau ";
inline constexpr std::string_view pilote_anonyme = "adresse prise par un pilote du noyau";
inline constexpr std::string_view pilote_fin = " (retirer son dtoverlay de config.txt)";
inline constexpr std::string_view adresse_refusee = "adresse refusée : ";
inline constexpr std::string_view pilote_non_verifie = "pilote non vérifié";
inline constexpr std::string_view repond = "répond";
inline constexpr std::string_view muette = "ne répond pas (câblage, alimentation) : ";
inline constexpr std::string_view reponse_non_verifiee = "réponse non vérifiée";
inline constexpr std::string_view horloge = "puce d'horloge";
inline constexpr std::string_view capteur = "capteur de température";

// The GPIO chip and the module's three lines.
inline constexpr std::string_view puce = "puce GPIO";
inline constexpr std::string_view puce_par_ligne = "), reconnue à sa ligne ";
inline constexpr std::string_view puce_par_etiquette = "), reconnue à son étiquette";
inline constexpr std::string_view aucune_puce = "aucun /dev/gpiochip*";
inline constexpr std::string_view aucune_puce_pi = "aucune puce de Raspberry Pi parmi les /dev/gpiochip*";
inline constexpr std::string_view puces_fermees = "les /dev/gpiochip* ne s'ouvrent pas : ";
inline constexpr std::string_view ligne_libre = "libre";
inline constexpr std::string_view ligne_utilisee = "utilisée par ";
inline constexpr std::string_view ligne_utilisee_anonyme = "utilisée, sans nom d'utilisateur";
inline constexpr std::string_view ligne_illisible = "état illisible : ";
inline constexpr std::string_view ligne_non_verifiee = "état non vérifié";
inline constexpr std::string_view reveil = "réveil du module";
inline constexpr std::string_view reveil_materiel = "réveil matériel du module";
inline constexpr std::string_view mode_donnees = "mode commande/données du module";

// The caller's groups.
inline constexpr std::string_view groupes = "groupes";
inline constexpr std::string_view groupes_root = "root, aucun n'est nécessaire";
inline constexpr std::string_view groupes_membre = "membre de ";
inline constexpr std::string_view groupes_inutiles = "aucun n'est nécessaire, les périphériques sont ouverts à tous";
inline constexpr std::string_view groupes_aucun_peripherique = "non vérifiés, aucun périphérique présent";
inline constexpr std::string_view groupes_manquants = "il manque ";
inline constexpr std::string_view groupes_commande = " (sudo usermod -aG ";
inline constexpr std::string_view groupes_commande_fin = " \"$USER\", puis se reconnecter)";
inline constexpr std::string_view groupe_root = " n'appartient qu'au groupe root";
inline constexpr std::string_view entre_groupes = ", ";
inline constexpr std::string_view entre_constats = " ; ";

// The last line.
inline constexpr std::string_view bilan_ok = "Bilan : tout est en ordre (";
inline constexpr std::string_view bilan_ok_fin = " vérifications).";
inline constexpr std::string_view bilan = "Bilan : ";
inline constexpr std::string_view bilan_un_echec = " échec sur ";
inline constexpr std::string_view bilan_echecs = " échecs sur ";
inline constexpr std::string_view bilan_fin = " vérifications.";

}  // namespace message
