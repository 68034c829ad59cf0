// The console of one board's program: what it printed on its standard output and error.
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

enum class canal_console { sortie, erreur };

class console_carte {
public:
    using observateur = std::function<void(canal_console, std::string_view)>;

    void ecrire(canal_console canal, std::string_view texte);

    const std::string& sortie() const { return sortie_; }
    const std::string& erreur() const { return erreur_; }

    // Also passes everything on to these (e.g. the process's own console); null: nowhere.
    void renvoyer_vers(std::streambuf* sortie, std::streambuf* erreur) {
        renvoi_sortie_ = sortie;
        renvoi_erreur_ = erreur;
    }
    // Keeping the texts costs memory on long runs; the observer and the passing on go on.
    void conserver(bool oui) { conserver_ = oui; }
    void observer(observateur o) { observateur_ = std::move(o); }

private:
    std::string sortie_;
    std::string erreur_;
    std::streambuf* renvoi_sortie_ = nullptr;
    std::streambuf* renvoi_erreur_ = nullptr;
    bool conserver_ = true;
    observateur observateur_;
};

// The console the calling program prints on; each program selects its own (propre_au_programme).
console_carte* console_courante();

class console_selectionnee {
public:
    explicit console_selectionnee(console_carte& console);
    ~console_selectionnee();
    console_selectionnee(const console_selectionnee&) = delete;
    console_selectionnee& operator=(const console_selectionnee&) = delete;

private:
    console_carte* precedente_;
};
