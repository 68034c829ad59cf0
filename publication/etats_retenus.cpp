/*
 * Converts the last reading of each topic to and from lines of text, and picks those still worth
 * publishing. Reading the text back goes through the same replacement by topic as a new reading,
 * so a list built this way holds one entry a topic.
 */
#include "publication/etats_retenus.h"

#include <algorithm>
#include <charconv>

std::string texte_etats(const std::vector<etat_retenu>& etats) {
    std::string texte;
    for (const etat_retenu& etat : etats) {
        texte += std::to_string(etat.instant_us) + "\t" + etat.contenu + "\t" + etat.sujet + "\n";
    }
    return texte;
}

std::vector<etat_retenu> etats_du_texte(std::string_view texte) {
    std::vector<etat_retenu> etats;
    while (!texte.empty()) {
        const std::size_t fin = texte.find('\n');
        const std::string_view ligne = texte.substr(0, fin);
        texte = fin == std::string_view::npos ? std::string_view{} : texte.substr(fin + 1);
        const std::size_t premier = ligne.find('\t');
        const std::size_t second = premier == std::string_view::npos ? premier : ligne.find('\t', premier + 1);
        // Without its line end the last line may have lost part of its topic, so it is dropped
        // even when both tabs are there.
        if (second == std::string_view::npos || fin == std::string_view::npos) {
            continue;  // a line cut short
        }
        etat_retenu etat;
        const auto [fin_nombre, code] = std::from_chars(ligne.data(), ligne.data() + premier, etat.instant_us);
        // The time must fill its whole field, and the topic may not be empty.
        if (code != std::errc{} || fin_nombre != ligne.data() + premier || second + 1 == ligne.size()) {
            continue;
        }
        etat.contenu = ligne.substr(premier + 1, second - premier - 1);
        etat.sujet = ligne.substr(second + 1);
        // If a topic appears twice, the later line wins, in the place of the first.
        retenir(etats, std::move(etat));
    }
    return etats;
}

void retenir(std::vector<etat_retenu>& etats, etat_retenu etat) {
    const auto meme = std::find_if(etats.begin(), etats.end(), [&](const etat_retenu& e) { return e.sujet == etat.sujet; });
    if (meme != etats.end()) {
        *meme = std::move(etat);
    } else {
        etats.push_back(std::move(etat));
    }
}

std::vector<etat_retenu> etats_a_redonner(const std::vector<etat_retenu>& etats, const std::vector<std::string>& sujets,
                                          std::int64_t maintenant_us, std::int64_t expiration_s) {
    std::vector<etat_retenu> choisis;
    for (const etat_retenu& etat : etats) {
        const bool connu = std::find(sujets.begin(), sujets.end(), etat.sujet) != sujets.end();
        // The limit itself is too old: with 2400 s, a reading aged 2399 s is kept and one aged
        // 2400 s is not. A time ahead of `maintenant_us` gives a negative age and counts as fresh.
        const bool frais = expiration_s == 0 || maintenant_us - etat.instant_us < expiration_s * 1000000;
        if (connu && frais) {
            choisis.push_back(etat);
        }
    }
    return choisis;
}
