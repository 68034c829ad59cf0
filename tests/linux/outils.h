// What the Linux back end's tests share: a scratch directory tree, a root redirected into it,
// a pseudo-terminal standing in for the module's UART, and the count of open descriptors.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "commun/descripteur.h"
#include "board/linux/racine.h"

// Under a cross build the tests run in qemu's user-mode emulator, which passes on only the
// ioctls it knows (others fail with ENOSYS) and translates line speeds up to 460800 baud only.
inline constexpr bool sous_emulateur = std::string_view(QUENTO_EMULATEUR) != "";

// A fresh directory, removed with everything in it when the object goes.
class dossier_temporaire {
public:
    dossier_temporaire() {
        std::string modele = (std::filesystem::temp_directory_path() / "quento-XXXXXX").string();
        if (mkdtemp(modele.data()) != nullptr) {
            chemin_ = modele;
        }
    }
    dossier_temporaire(const dossier_temporaire&) = delete;
    dossier_temporaire& operator=(const dossier_temporaire&) = delete;
    ~dossier_temporaire() {
        std::error_code ignoree;
        std::filesystem::remove_all(chemin_, ignoree);
    }

    const std::filesystem::path& chemin() const { return chemin_; }

    // Writes `contenu` into the file at `relatif`, making its directories.
    void fichier(std::string_view relatif, std::string_view contenu = {}) const {
        const std::filesystem::path cible = chemin_ / relatif;
        std::filesystem::create_directories(cible.parent_path());
        std::ofstream(cible, std::ios::binary) << contenu;
    }

private:
    std::filesystem::path chemin_;
};

// The back end looks up its devices under `racine` while the object lives.
class racine_essai {
public:
    explicit racine_essai(const std::filesystem::path& racine) { changer_racine(racine); }
    racine_essai(const racine_essai&) = delete;
    racine_essai& operator=(const racine_essai&) = delete;
    ~racine_essai() { changer_racine("/"); }
};

// A pseudo-terminal: the test holds the master side, the back end opens the slave by name as
// it would open the module's UART.
class paire_pty {
public:
    paire_pty() : maitre_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (maitre_.valide() && grantpt(maitre_.valeur()) == 0 &&
            unlockpt(maitre_.valeur()) == 0) {
            char nom[128] = {};
            if (ptsname_r(maitre_.valeur(), nom, sizeof nom) == 0) {
                esclave_ = nom;
            }
        }
    }

    int maitre() const { return maitre_.valeur(); }
    // The other end goes away: the kernel hangs the slave side up.
    void fermer_maitre() { maitre_.fermer(); }
    const char* esclave() const { return esclave_.c_str(); }
    bool prete() const { return maitre_.valide() && !esclave_.empty(); }

private:
    descripteur maitre_;
    std::string esclave_;
};

inline int descripteurs_ouverts() {
    int nombre = 0;
    for ([[maybe_unused]] const auto& entree : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++nombre;
    }
    return nombre;
}
