#include "board/simulee/console_carte.h"

#include "board/simulee/propre_au_programme.h"

namespace {
propre_au_programme<console_carte> console_du_fil;  // each program prints on its own console
}

void console_carte::ecrire(canal_console canal, std::string_view texte) {
    const bool sortie = canal == canal_console::sortie;
    if (conserver_) {
        (sortie ? sortie_ : erreur_).append(texte);
    }
    if (std::streambuf* renvoi = sortie ? renvoi_sortie_ : renvoi_erreur_; renvoi != nullptr) {
        renvoi->sputn(texte.data(), static_cast<std::streamsize>(texte.size()));
        renvoi->pubsync();
    }
    if (observateur_) {
        observateur_(canal, texte);
    }
}

console_carte* console_courante() { return console_du_fil.lire(); }

console_selectionnee::console_selectionnee(console_carte& console) : precedente_(console_du_fil.lire()) {
    console_du_fil.ecrire(&console);
}

console_selectionnee::~console_selectionnee() { console_du_fil.ecrire(precedente_); }
