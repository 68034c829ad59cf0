// A Raspberry Pi 4 as the board check sees it, in a scratch tree: /dev, /proc, /sys, /boot and
// /etc, and the kernel's answers to the probes that need a real one (the caller's identity, the
// access check, I2C and GPIO ioctls). Built healthy; each test then puts it wrong in one way.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "board/linux/puce_gpio.h"
#include "diagnostic/sondes.h"
#include "tests/linux/outils.h"

// What the kernel answers, by the board's own paths ("/dev/gpiochip0"). Access is judged as the
// kernel judges it, from the caller's identity and the prepared file's owner, group and mode.
struct etat_noyau {
    identite appelant;
    std::map<int, int> refus_adresse;                   // I2C address: errno of I2C_SLAVE
    std::map<int, int> silences;                        // I2C address: errno of the read
    std::map<std::string, description_puce> puces;      // chips that answer the chip ioctls
    std::map<unsigned, reponse<etat_ligne>> lignes;     // line info on the Pi's chip; else free
    std::map<int, reponse<bool>> exclusif;              // the port's mode through pid's descriptor;
                                                        // else not exclusive
};

class sondes_preparees final : public sondes {
public:
    explicit sondes_preparees(const etat_noyau& etat);
    ~sondes_preparees() override;

    identite appelant() const override;
    int acces_lecture_ecriture(const std::filesystem::path& chemin) const override;
    int choisir_adresse(int fd, int adresse) const override;
    reponse<int> recevoir_octet(int fd) const override;
    lecteur_description lecteur_puce() const override;
    reponse<etat_ligne> lire_ligne(int fd, unsigned decalage) const override;
    reponse<bool> mode_exclusif(int pid, int numero) const override;

private:
    const etat_noyau& etat_;
    mutable std::map<int, int> adresses_choisies_;  // by bus descriptor
};

class carte_preparee {
public:
    // Gids of the board's device groups, as in its /etc/group.
    static constexpr gid_t gid_dialout = 20;
    static constexpr gid_t gid_i2c = 998;
    static constexpr gid_t gid_gpio = 997;
    static constexpr uid_t uid_pi = 1000;

    carte_preparee();

    // False where device nodes cannot be made (mknod needs CAP_MKNOD): the test is skipped.
    bool prete() const { return prete_; }

    // Paths are the board's, absolute: "/dev/ttyAMA0".
    void fichier(std::string_view chemin, std::string_view contenu = {}, gid_t groupe = 0);
    void dossier(std::string_view chemin);
    void lien(std::string_view chemin, const std::string& cible);
    void lien_vers_noeud(std::string_view chemin, std::string_view noeud);  // to the tree's own node
    void noeud_port(gid_t groupe = gid_dialout);                           // /dev/ttyAMA0
    void retirer(std::string_view chemin);
    void groupe(std::string_view chemin, gid_t groupe);
    void droits(std::string_view chemin, mode_t mode);

    // A process with a descriptor (number 3) open on `noeud` (a path of the board), started as
    // `commande` (its words separated by spaces).
    void processus(int pid, std::string_view nom, std::string_view noeud, std::string_view commande = {});

    etat_noyau noyau;

    // The report and the status, run on this board.
    struct rapport {
        std::string texte;
        int statut;
    };
    rapport diagnostiquer() const;

private:
    std::filesystem::path sous_arbre(std::string_view chemin) const;

    dossier_temporaire arbre_;
    racine_essai racine_;
    bool prete_ = true;
};
