#include "vues/source_evenements.h"

#include "emulation/temps_liaison.h"

void source_evenements::diffuser(const evenement_installation& e) {
    for (const auto& vue : vues_) {
        vue->recevoir(e);
    }
}

void source_evenements::suivre_poste(const std::string& nom, carte_simulee* carte, console_carte* console,
                                          module_emule* module) {
    postes_.push_back({nom, module != nullptr});
    if (carte != nullptr) {
        suivre(nom, *carte);
    }
    if (console != nullptr) {
        suivre(nom, *console);
    }
    if (module != nullptr) {
        suivre(nom, *module);
    }
}

void source_evenements::suivre(const std::string& nom, carte_simulee& carte) {
    emissions_[nom];
    carte.observer([this, nom](const entree_journal& entree) {
        evenement_installation e{.quand = entree.quand, .carte = nom, .entree = &entree};
        emission& tx = emissions_.find(nom)->second;
        if (entree.genre == genre_entree::ouverture_serie && entree.resultat >= 0) {
            tx.bauds = entree.valeur;
        } else if (entree.genre == genre_entree::envoi && tx.bauds > 0) {
            // The UART sends what was written once what was written before is out.
            const instant d = duree_octet(tx.bauds);
            e.ligne = {tx.ligne.occuper(entree.quand, entree.texte.size(), d), d, tx.bauds};
        }
        diffuser(e);
    });
}

void source_evenements::suivre(const std::string& nom, module_emule& module) {
    module.observer([this, nom](const activite_module& activite) {
        evenement_installation e{.quand = temps_.maintenant(), .carte = nom,
                                 .quoi_genre = evenement_installation::genre::module, .module = &activite};
        if (activite.quoi == activite_module::genre::emet) {
            e.ligne = {activite.debut, activite.duree_octet, activite.bauds};
        }
        diffuser(e);
    });
}

void source_evenements::console_ligne(ligne_en_cours& ligne, bool fin_ligne) {
    diffuser({.quand = ligne.debut, .carte = ligne.nom, .quoi_genre = evenement_installation::genre::console,
              .canal = ligne.canal, .fin_ligne = fin_ligne, .texte = ligne.texte});
    ligne.texte.clear();
}

void source_evenements::suivre(const std::string& nom, console_carte& console) {
    auto sortie = std::make_shared<ligne_en_cours>(ligne_en_cours{nom, canal_console::sortie, {}, 0});
    auto erreur = std::make_shared<ligne_en_cours>(ligne_en_cours{nom, canal_console::erreur, {}, 0});
    lignes_.push_back(sortie);
    lignes_.push_back(erreur);
    console.observer([this, sortie, erreur](canal_console canal, std::string_view texte) {
        ligne_en_cours& ligne = canal == canal_console::sortie ? *sortie : *erreur;
        for (const char c : texte) {
            if (ligne.texte.empty()) {
                ligne.debut = temps_.maintenant();
            }
            if (c == '\n') {
                console_ligne(ligne, true);
            } else {
                ligne.texte += c;
            }
        }
    });
}

void source_evenements::octets_ligne(std::string_view carte, std::string_view octets, int bauds) {
    // Read off the line once they are through: they are drawn from now on, as a write would be.
    const instant quand = temps_.maintenant();
    const instant d = duree_octet(bauds);
    auto tx = emissions_.try_emplace(std::string(carte)).first;
    diffuser({.quand = quand, .carte = carte, .quoi_genre = evenement_installation::genre::ligne, .texte = octets,
              .ligne = {tx->second.ligne.occuper(quand, octets.size(), d), d, bauds}});
}

void source_evenements::noter(instant quand, std::string_view qui, std::string_view quoi,
                                    std::string_view texte) {
    diffuser({.quand = quand, .carte = qui, .quoi_genre = evenement_installation::genre::note,
              .quoi = quoi, .texte = texte});
}

void source_evenements::vider_consoles() {
    for (const auto& ligne : lignes_) {
        if (!ligne->texte.empty()) {
            console_ligne(*ligne, false);
        }
    }
}

void source_evenements::terminer(instant fin) {
    if (termine_) {
        return;
    }
    termine_ = true;
    for (const auto& vue : vues_) {
        vue->terminer(fin);
    }
}
