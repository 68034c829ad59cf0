#include "vues/chronogramme_svg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

#include "board/simulee/journal.h"
#include "commun/xml.h"
#include "emulation/cablage_module.h"
#include "vues/trace_installation.h"

namespace {

using g = chronogramme_svg::geometrie;
using colonne = chronogramme_svg::colonne;
using forme = chronogramme_svg::forme;
using element = chronogramme_svg::element;

// A gap this long between two rows is folded and its length written.
constexpr instant pli_min = secondes(1);
// Labels longer than this are cut (the whole text stays in the element's tooltip): 26 monospace
// characters and the ellipsis fit between a board's axis and its module's.
constexpr std::size_t octets_max = 26;
constexpr std::size_t console_max = 44;

struct couleur_etat {
    etat_module etat;
    const char* couleur;
    const char* legende;
};
constexpr std::array<couleur_etat, 5> couleurs_etats{{
    {etat_module::endormi, "#c8c8c8", "endormi"},
    {etat_module::redemarrage, "#f2c94c", "redémarrage"},
    {etat_module::commande, "#5b8def", "mode commande"},
    {etat_module::lie, "#f2994a", "lié"},
    {etat_module::donnees, "#27ae60", "mode données (MLDP)"},
}};

// The arrows' colours: commands, status texts, GPIO lines, the radio.
constexpr std::array<const char*, 4> teintes_fleches{"#1f4e8c", "#2d7a3e", "#888888", "#8e44ad"};

const char* couleur(etat_module etat) {
    for (const auto& c : couleurs_etats) {
        if (c.etat == etat) {
            return c.couleur;
        }
    }
    return "#000";
}

// Cut after `max` characters (UTF-8 ones, not bytes), with an ellipsis.
std::string coupe(const std::string& texte, std::size_t max) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80 && ++caracteres > max) {
            return texte.substr(0, i) + "…";
        }
    }
    return texte;
}

std::string format(const char* modele, auto... valeurs) {
    char tampon[96];
    std::snprintf(tampon, sizeof tampon, modele, valeurs...);
    return tampon;
}

// "100 ms", "1.8 s", "4 min 0 s", "2 h 5 min": a duration as a person reads it.
std::string duree_lisible(instant d) {
    if (d < secondes(1)) {
        return format("%lld ms", static_cast<long long>((d + 500) / 1000));
    }
    if (d < secondes(60)) {
        const long long dixiemes = (d + 50000) / 100000;
        return dixiemes % 10 == 0 ? format("%lld s", dixiemes / 10) : format("%lld.%lld s", dixiemes / 10, dixiemes % 10);
    }
    const long long s = (d + 500000) / 1000000;
    if (s < 3600) {
        return format("%lld min %lld s", s / 60, s % 60);
    }
    return format("%lld h %lld min", s / 3600, s % 3600 / 60);
}

std::string heure(instant t) { return format("%.6f s", static_cast<double>(t) / 1e6); }

colonne colonne_de(const element& e) {
    switch (e.genre) {
        case forme::commande:
        case forme::statut:
        case forme::broches:
        case forme::perdu:
        case forme::retenu: return e.centrale ? colonne::entre_c : colonne::entre_p;
        case forme::radio:
        case forme::note_radio:
        case forme::ecoute:
        case forme::entendu: return colonne::radio;
        case forme::console:
            // What the central program prints is the run's outcome: a row of its own, across.
            return e.centrale ? colonne::toutes : colonne::dehors_p;
        case forme::pause:
        case forme::attente:
        case forme::vidage: return e.centrale ? colonne::dehors_c : colonne::dehors_p;
        case forme::fin_execution: return colonne::toutes;
    }
    return colonne::toutes;
}

// The rows: one per moment that has something, more where things at one moment share a column.
struct rangees {
    struct rangee {
        instant quand;
        std::set<colonne> prises;
        int y = 0;
        bool pli = false;  // a folded wait just above it
    };
    std::vector<rangee> liste;

    // `plancher`: the row of the last thing on the same side. What one board did at one moment
    // reads downwards in the order it was done.
    std::size_t placer(instant quand, colonne c, std::size_t plancher = 0) {
        // The rows already at this moment are the last ones: the first of them with the column free.
        std::size_t premiere = liste.size();
        while (premiere > 0 && liste[premiere - 1].quand == quand) {
            --premiere;
        }
        premiere = std::max(premiere, plancher);
        for (std::size_t i = premiere; i < liste.size(); ++i) {
            auto& prises = liste[i].prises;
            if (c == colonne::toutes ? prises.empty() : !prises.contains(c) && !prises.contains(colonne::toutes)) {
                prises.insert(c);
                return i;
            }
        }
        liste.push_back({quand, {c}});
        return liste.size() - 1;
    }

    // A row across (the result line, a connection problem, the run's end) keeps a margin on either
    // side: the labels above the next row's arrows would otherwise reach into its band.
    bool en_travers(std::size_t i) const { return liste[i].prises.contains(colonne::toutes); }

    void disposer(int haut) {
        int y = haut;
        for (std::size_t i = 0; i < liste.size(); ++i) {
            if (i > 0) {
                y += g::rangee;
                if (en_travers(i) || en_travers(i - 1)) {
                    y += g::marge_bande;
                }
                if (liste[i].quand - liste[i - 1].quand >= pli_min) {
                    liste[i].pli = true;
                    y += g::pli;
                }
            }
            liste[i].y = y;
        }
    }

    // The height of a moment: the first row at it, or between the rows around it.
    int y(instant t) const {
        if (liste.empty()) {
            return 0;
        }
        if (t <= liste.front().quand) {
            return liste.front().y;
        }
        const auto apres = std::lower_bound(liste.begin(), liste.end(), t,
                                            [](const rangee& r, instant v) { return r.quand < v; });
        if (apres == liste.end()) {
            return liste.back().y;
        }
        if (apres->quand == t) {
            return apres->y;
        }
        const auto avant = apres - 1;
        const double part = static_cast<double>(t - avant->quand) / static_cast<double>(apres->quand - avant->quand);
        return avant->y + static_cast<int>(part * (apres->y - avant->y));
    }
};

}  // namespace

chronogramme_svg::chronogramme_svg(std::ostream& sortie, std::string titre, std::string centrale,
                                   std::string peripherique)
    : sortie_(sortie), titre_(std::move(titre)), centrale_(std::move(centrale)), peripherique_(std::move(peripherique)) {}

bool chronogramme_svg::ajouter(element e) {
    if (elements_.size() >= elements_max) {
        tronque_ = true;
        return false;
    }
    e.ordre = elements_.size();
    derniers_[e.centrale] = elements_.size() + 1;
    elements_.push_back(std::move(e));
    return true;
}

void chronogramme_svg::recevoir(const evenement_installation& e) {
    const std::size_t avant = elements_.size();
    dessiner_evenement(e);
    if (elements_.size() > avant) {
        carte_derniere_[cote(e.carte)] = std::string(e.carte);
    }
    // The other peripheral boards share the peripheral's lane: each of their texts says whose it is.
    if (e.quoi_genre != evenement_installation::genre::note && !cote(e.carte) && e.carte != peripherique_) {
        for (std::size_t i = avant; i < elements_.size(); ++i) {
            elements_[i].texte = std::string(e.carte) + " : " + elements_[i].texte;
        }
    }
}

void chronogramme_svg::dessiner_evenement(const evenement_installation& e) {
    using genre = evenement_installation::genre;
    const bool c = cote(e.carte);
    if (e.quoi_genre != genre::note) {
        presents_[c] = true;
    }
    switch (e.quoi_genre) {
        case genre::programme: {
            const entree_journal& j = *e.entree;
            switch (j.genre) {
                case genre_entree::envoi:
                    ajouter({.genre = forme::commande, .centrale = c, .quand = j.quand, .texte = litteral(j.texte)});
                    break;
                case genre_entree::pause:
                    ajouter({.genre = forme::pause, .centrale = c, .quand = j.quand,
                             .fin = j.quand + millisecondes(j.valeur), .texte = "pause " + duree_lisible(millisecondes(j.valeur))});
                    break;
                case genre_entree::lecture:
                    if (j.resultat < 0) {
                        const instant debut = j.quand - carte_simulee::delai_lecture;
                        // Time-outs back to back are one wait.
                        element* avant = derniers_[c] > 0 && carte_derniere_[c] == e.carte ? &elements_[derniers_[c] - 1] : nullptr;
                        if (avant != nullptr && avant->genre == forme::attente && avant->fin == debut) {
                            avant->fin = j.quand;
                            ++avant->nombre;
                        } else {
                            ajouter({.genre = forme::attente, .centrale = c, .quand = debut, .fin = j.quand});
                        }
                    }
                    break;
                case genre_entree::niveau_broche: {
                    if (j.numero != broche_module::reveil && j.numero != broche_module::mode_donnees &&
                        j.numero != broche_module::reveil_materiel) {
                        break;
                    }
                    const std::string texte = format("%d%s", j.numero, j.valeur != 0 ? "↑" : "↓");
                    element* avant = derniers_[c] > 0 && carte_derniere_[c] == e.carte ? &elements_[derniers_[c] - 1] : nullptr;
                    if (avant != nullptr && avant->genre == forme::broches && avant->quand == j.quand) {
                        avant->texte += " " + texte;
                    } else {
                        ajouter({.genre = forme::broches, .centrale = c, .quand = j.quand, .texte = "broche " + texte});
                    }
                    break;
                }
                case genre_entree::vidage:
                    if (j.valeur > 0) {
                        ajouter({.genre = forme::vidage, .centrale = c, .quand = j.quand,
                                 .texte = format("vidage : %d octets perdus", j.valeur)});
                    }
                    break;
                default:
                    break;
            }
            break;
        }
        case genre::module: {
            const activite_module& m = *e.module;
            switch (m.quoi) {
                case activite_module::genre::emet:
                    ajouter({.genre = forme::statut, .centrale = c, .quand = e.quand, .texte = litteral(m.texte)});
                    break;
                case activite_module::genre::perdu:
                    ajouter({.genre = forme::perdu, .centrale = c, .quand = e.quand, .texte = litteral(m.texte)});
                    break;
                case activite_module::genre::retenu:
                    ajouter({.genre = forme::retenu, .centrale = c, .quand = e.quand, .texte = litteral(m.texte)});
                    break;
                case activite_module::genre::relaie:
                    en_vol_[c].emplace_back(e.quand, litteral(m.texte));
                    break;
                case activite_module::genre::recu_radio: {
                    auto& file = en_vol_[!c];
                    if (!file.empty()) {
                        ajouter({.genre = forme::radio, .centrale = !c, .quand = file.front().first, .fin = e.quand,
                                 .texte = file.front().second});
                        file.pop_front();
                    }
                    break;
                }
                case activite_module::genre::radio: {
                    const std::string_view mots = m.texte;
                    const std::string texte = mots.starts_with("liaison avec le voisin")
                                                  ? "liaison avec un voisin " + std::string(mots.substr(std::min(mots.find('('), mots.size())))
                                              : mots.starts_with("liaison") ? "liaison établie"
                                              : mots == "canal MLDP ouvert" ? "canal MLDP ouvert"
                                              : mots == "canal MLDP ferme"  ? "canal MLDP fermé"
                                                                            : "fin de liaison";
                    // Both ends say it: once is enough.
                    const bool deja = std::any_of(elements_.rbegin(), elements_.rend(), [&](const element& x) {
                        return x.quand == e.quand && x.genre == forme::note_radio && x.texte == texte;
                    });
                    if (!deja) {
                        ajouter({.genre = forme::note_radio, .centrale = c, .quand = e.quand, .texte = texte});
                    }
                    break;
                }
                case activite_module::genre::etat:
                    if (c || e.carte == peripherique_) {  // the lane's axis is the first peripheral's module
                        etats_[c].push_back({e.quand, m.etat});
                    }
                    break;
                case activite_module::genre::ecoute:
                    if (m.texte == "debut") {
                        const bool ajoute =
                            ajouter({.genre = forme::ecoute, .centrale = c, .quand = e.quand, .fin = -1, .texte = "scan"});
                        ecoutes_[c] = ajoute ? elements_.size() : 0;
                    } else if (ecoutes_[c] > 0) {
                        elements_[ecoutes_[c] - 1].fin = e.quand;
                        ecoutes_[c] = 0;
                    }
                    break;
                case activite_module::genre::entendu: {
                    const instant depuis = ecoutes_[c] > 0 ? elements_[ecoutes_[c] - 1].quand : e.quand;
                    ajouter({.genre = forme::entendu, .centrale = c, .quand = e.quand, .fin = depuis,
                             .texte = (m.texte.starts_with("voisin") ? "annonce du " : "annonce de ") +
                                      std::string(m.texte)});
                    break;
                }
            }
            break;
        }
        case genre::ligne:
            ajouter({.genre = forme::commande, .centrale = c, .quand = e.quand, .texte = litteral(e.texte)});
            break;
        case genre::console:
            ajouter({.genre = forme::console, .centrale = c, .quand = e.quand,
                     .texte = lisible(e.texte) + (e.fin_ligne ? "" : " (sans fin de ligne)"),
                     .erreur = e.canal == canal_console::erreur});
            break;
        case genre::note:
            elements_.push_back({.genre = forme::fin_execution, .centrale = true, .quand = e.quand,
                                 .texte = std::string(e.quoi) + " : " + std::string(e.texte),
                                 .ordre = elements_.size()});
            break;
    }
}

void chronogramme_svg::terminer(instant fin) {
    for (auto& e : elements_) {
        if (e.genre == forme::ecoute && e.fin < 0) {
            e.fin = fin;  // still scanning when the run ended
        }
    }
    std::stable_sort(elements_.begin(), elements_.end(), [](const element& a, const element& b) {
        return a.quand != b.quand ? a.quand < b.quand : a.ordre < b.ordre;
    });
    rangees r;
    std::vector<std::size_t> rang(elements_.size());
    std::size_t dernier_c = 0;
    std::size_t dernier_p = 0;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const element& e = elements_[i];
        const colonne c = colonne_de(e);
        const bool deux_cotes = c == colonne::toutes || e.genre == forme::note_radio;
        const std::size_t plancher = deux_cotes ? std::max(dernier_c, dernier_p) : e.centrale ? dernier_c : dernier_p;
        rang[i] = r.placer(e.quand, c, plancher);
        if (deux_cotes || e.centrale) {
            dernier_c = rang[i];
        }
        if (deux_cotes || !e.centrale) {
            dernier_p = rang[i];
        }
    }
    if (r.liste.empty() || r.liste.back().quand < fin) {
        r.placer(fin, colonne::toutes);
    }
    r.disposer(g::entete + 10);
    const int bas = r.liste.back().y + g::rangee;
    const int hauteur = bas + g::pied;
    const auto y = [&](instant t) { return r.y(t); };

    auto& o = sortie_;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << g::largeur << "\" height=\"" << hauteur
      << "\" viewBox=\"0 0 " << g::largeur << ' ' << hauteur << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
      << "<title>" << texte_xml(titre_) << "</title>\n"
      << "<defs>";
    // One arrowhead per colour: older renderers know no "context-stroke".
    for (const char* teinte : teintes_fleches) {
        o << "<marker id=\"pointe" << (teinte + 1) << "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"7\" "
          << "markerHeight=\"7\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"" << teinte << "\"/></marker>";
    }
    o << "</defs>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

    // The lanes' backgrounds and titles.
    const int haut_voies = g::entete - 8;
    o << "<rect x=\"" << g::colonne_temps + 4 << "\" y=\"" << haut_voies << "\" width=\""
      << g::module_central - g::colonne_temps - 4 << "\" height=\"" << bas - haut_voies << "\" fill=\"#eef4fb\"/>\n"
      << "<rect x=\"" << g::module_central << "\" y=\"" << haut_voies << "\" width=\""
      << g::module_peripherique - g::module_central << "\" height=\"" << bas - haut_voies << "\" fill=\"#f6f1fa\"/>\n"
      << "<rect x=\"" << g::module_peripherique << "\" y=\"" << haut_voies << "\" width=\""
      << g::largeur - g::module_peripherique << "\" height=\"" << bas - haut_voies << "\" fill=\"#fdf3ea\"/>\n";
    o << "<text x=\"10\" y=\"20\" font-size=\"14\" font-weight=\"bold\">" << texte_xml(titre_) << "</text>\n";
    int x_legende = 10;
    o << "<text x=\"" << x_legende << "\" y=\"42\" fill=\"#555\">état des modules :</text>\n";
    x_legende += 100;
    for (const auto& c : couleurs_etats) {
        o << "<rect x=\"" << x_legende << "\" y=\"33\" width=\"10\" height=\"10\" fill=\"" << c.couleur << "\"/>"
          << "<text x=\"" << x_legende + 14 << "\" y=\"42\">" << c.legende << "</text>\n";
        x_legende += 40 + static_cast<int>(std::string_view(c.legende).size()) * 6;
    }
    o << "<rect x=\"" << x_legende + 20 << "\" y=\"33\" width=\"6\" height=\"10\" fill=\"#9aa5b1\"/><text x=\""
      << x_legende + 30 << "\" y=\"42\">pause</text><rect x=\"" << x_legende + 80
      << "\" y=\"33\" width=\"6\" height=\"10\" fill=\"#e57373\"/><text x=\"" << x_legende + 90
      << "\" y=\"42\">lecture sans réponse (délai dépassé)</text>\n";
    const struct {
        int x;
        const char* nom;
    } titres[] = {{g::carte_centrale, "carte centrale"},
                  {g::module_central, "module central"},
                  {(g::module_central + g::module_peripherique) / 2, "radio"},
                  {g::module_peripherique, "module périphérique"},
                  {g::carte_peripherique, "carte périphérique"}};
    for (const auto& t : titres) {
        o << "<text x=\"" << t.x << "\" y=\"" << g::entete - 14 << "\" text-anchor=\"middle\" font-weight=\"bold\">"
          << t.nom << "</text>\n";
    }

    // Folded waits: a broken band across, the time that passed written in it.
    for (std::size_t i = 1; i < r.liste.size(); ++i) {
        if (!r.liste[i].pli) {
            continue;
        }
        const int milieu = r.liste[i].y - g::rangee / 2 - g::pli / 2;
        std::string zigzag;
        for (int x = g::colonne_temps + 4, k = 0; x <= g::largeur; x += 8, ++k) {
            zigzag += format("%d,%d ", x, milieu + (k % 2 == 0 ? -3 : 3));
        }
        o << "<polyline points=\"" << zigzag << "\" fill=\"none\" stroke=\"#b0b0b0\" stroke-width=\"1\"/>\n"
          << "<text x=\"" << g::colonne_temps << "\" y=\"" << milieu + 4
          << "\" text-anchor=\"end\" font-style=\"italic\" fill=\"#666\">+"
          << duree_lisible(r.liste[i].quand - r.liste[i - 1].quand) << "</text>\n";
    }

    // The boards' axes and the modules' states along theirs.
    for (const bool c : {true, false}) {
        const int x_carte = c ? g::carte_centrale : g::carte_peripherique;
        const int x_module = c ? g::module_central : g::module_peripherique;
        const bool present = presents_[c];
        o << "<line x1=\"" << x_carte << "\" y1=\"" << haut_voies << "\" x2=\"" << x_carte << "\" y2=\"" << bas
          << "\" stroke=\"#333\" stroke-width=\"1.5\"" << (present ? "" : " stroke-dasharray=\"4 4\"") << "/>\n";
        if (!present) {
            o << "<text x=\"" << x_carte << "\" y=\"" << g::entete + 24 << "\" text-anchor=\"middle\" fill=\"#888\">"
              << "pas de carte</text>\n";
        }
        const auto& etats = etats_[c];
        if (etats.empty()) {
            // Its axis a thin box, for the checks that find labels across an axis.
            o << "<rect class=\"axe_module\" x=\"" << x_module - 1 << "\" y=\"" << haut_voies
              << "\" width=\"2\" height=\"" << bas - haut_voies << "\" fill=\"none\"/>"
              << "<line x1=\"" << x_module << "\" y1=\"" << haut_voies << "\" x2=\"" << x_module << "\" y2=\"" << bas
              << "\" stroke=\"#999\" stroke-dasharray=\"4 4\"/>\n";
            if (present) {
                // Beside the axis, towards the radio.
                o << "<text x=\"" << x_module + (c ? 6 : -6) << "\" y=\"" << g::entete + 24 << "\" text-anchor=\""
                  << (c ? "start" : "end") << "\" fill=\"#888\">pas de module</text>\n";
            }
            continue;
        }
        instant debut = 0;
        etat_module etat = etat_module::endormi;
        const auto bande = [&](instant de, instant a, etat_module quel) {
            const int y1 = de == 0 ? haut_voies : y(de);
            const int y2 = y(a);
            if (y2 > y1) {
                o << "<rect class=\"etat\" x=\"" << x_module - 4 << "\" y=\"" << y1 << "\" width=\"8\" height=\"" << y2 - y1
                  << "\" fill=\"" << couleur(quel) << "\"><title>" << nom(quel) << "</title></rect>\n";
            }
        };
        for (const auto& changement : etats) {
            bande(debut, changement.quand, etat);
            debut = changement.quand;
            etat = changement.etat;
        }
        bande(debut, fin, etat);
        // The last state down to the picture's foot.
        o << "<rect class=\"etat\" x=\"" << x_module - 4 << "\" y=\"" << y(fin) << "\" width=\"8\" height=\"" << bas - y(fin)
          << "\" fill=\"" << couleur(etat) << "\"/>\n";
    }

    // Time labels, one per moment.
    instant derniere = -1;
    for (const auto& rangee : r.liste) {
        if (rangee.quand != derniere) {
            o << "<text x=\"" << g::colonne_temps << "\" y=\"" << rangee.y + 4
              << "\" text-anchor=\"end\" font-family=\"monospace\" font-size=\"10\" fill=\"#777\">"
              << heure(rangee.quand) << "</text>\n";
            derniere = rangee.quand;
        }
    }

    // The result line and each connection problem: a band across the picture, under the rest.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const element& e = elements_[i];
        if (e.genre == forme::console && (e.erreur || e.centrale)) {
            o << "<rect class=\"bande\" x=\"" << g::colonne_temps + 4 << "\" y=\"" << r.liste[rang[i]].y - g::rangee / 2 - 1
              << "\" width=\"" << g::largeur - g::colonne_temps - 4 << "\" height=\"" << g::bande << "\" fill=\""
              << (e.erreur ? "#fbd5d5" : "#cdeecf") << "\"/>\n";
        }
    }

    // What happened.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const element& e = elements_[i];
        const int yr = r.liste[rang[i]].y;
        const int x_carte = e.centrale ? g::carte_centrale : g::carte_peripherique;
        const int x_module = e.centrale ? g::module_central : g::module_peripherique;
        const int dehors = e.centrale ? -1 : 1;  // outwards, away from the radio
        const char* ancre_dehors = e.centrale ? "end" : "start";
        const auto fleche = [&](int x1, int x2, const char* trait, const std::string& texte, const char* couleur_texte,
                                bool tirets) {
            o << "<g><title>" << texte_xml(heure(e.quand) + "  " + texte) << "</title><line x1=\"" << x1 << "\" y1=\"" << yr
              << "\" x2=\"" << x2 << "\" y2=\"" << yr << "\" stroke=\"" << trait << "\" stroke-width=\"1.2\""
              << (tirets ? " stroke-dasharray=\"3 2\"" : "") << " marker-end=\"url(#pointe" << (trait + 1) << ")\"/>"
              << "<text x=\"" << (x1 + x2) / 2 << "\" y=\"" << yr - 3
              << "\" text-anchor=\"middle\" font-family=\"monospace\" fill=\"" << couleur_texte << "\">"
              << texte_xml(coupe(texte, octets_max)) << "</text></g>\n";
        };
        switch (e.genre) {
            case forme::commande:
                // A write of nothing (the silent peer's empty payload) is still a call: said so.
                fleche(x_carte, x_module, "#1f4e8c", e.texte.empty() ? "(aucun octet)" : e.texte, "#1f4e8c", false);
                break;
            case forme::statut:
                fleche(x_module, x_carte, "#2d7a3e", e.texte, "#2d7a3e", false);
                break;
            case forme::broches:
                fleche(x_carte, x_module, "#888888", e.texte, "#666", true);
                break;
            case forme::perdu:
                o << "<text x=\"" << x_module - dehors * 6 << "\" y=\"" << yr + 4 << "\" text-anchor=\""
                  << (e.centrale ? "end" : "start") << "\" font-family=\"monospace\" fill=\"#c0392b\">✗ perdu : "
                  << texte_xml(coupe(e.texte, octets_max - 8)) << "</text>\n";
                break;
            case forme::retenu:
                // A status that never left the module: dashed, in red, the way statuses go.
                fleche(x_module, x_carte, "#888888", "✗ " + e.texte + " (CTS)", "#c0392b", true);
                break;
            case forme::radio: {
                const std::string duree = " (" + duree_lisible(e.fin - e.quand) + ")";  // within the label's width
                const int x1 = x_module;
                const int x2 = e.centrale ? g::module_peripherique : g::module_central;
                const int y2 = y(e.fin);
                o << "<g><title>" << texte_xml(heure(e.quand) + " → " + heure(e.fin) + "  " + e.texte) << "</title>"
                  << "<line x1=\"" << x1 << "\" y1=\"" << yr << "\" x2=\"" << x2 << "\" y2=\"" << y2
                  << "\" stroke=\"#8e44ad\" stroke-width=\"1.2\" marker-end=\"url(#pointe8e44ad)\"/>"
                  << "<text x=\"" << (x1 + x2) / 2 << "\" y=\"" << std::min(yr, y2) - 3
                  << "\" text-anchor=\"middle\" font-family=\"monospace\" fill=\"#8e44ad\">"
                  << texte_xml(coupe(e.texte, octets_max - duree.size())) << duree << "</text></g>\n";
                break;
            }
            case forme::ecoute: {
                // Its length under the bar: beside it stand what the scan heard, each on its row.
                const int x = e.centrale ? g::module_central + 10 : g::module_peripherique - 14;
                const int y2 = std::max(y(e.fin), yr + 3);
                o << "<g><title>" << texte_xml(heure(e.quand) + " → " + heure(e.fin) + "  scan") << "</title>"
                  << "<rect x=\"" << x << "\" y=\"" << yr << "\" width=\"4\" height=\"" << y2 - yr
                  << "\" fill=\"#c39bd3\"/><text x=\"" << x + (e.centrale ? 8 : -4) << "\" y=\"" << y2 + 11
                  << "\" text-anchor=\"" << (e.centrale ? "start" : "end") << "\" fill=\"#8e44ad\">scan "
                  << duree_lisible(e.fin - e.quand) << "</text></g>\n";
                break;
            }
            case forme::entendu: {
                // A neighbour is no board of the picture: its advertising comes out of the air.
                const bool voisin = e.texte.starts_with("annonce du voisin");
                const int x1 = voisin ? (g::module_central + g::module_peripherique) / 2
                               : e.centrale ? g::module_peripherique
                                            : g::module_central;
                const std::string apres = duree_lisible(e.quand - e.fin);
                o << "<g><title>" << texte_xml(heure(e.quand) + "  " + e.texte + ", " + apres + " après le début du scan")
                  << "</title><line x1=\"" << x1 << "\" y1=\""
                  << yr << "\" x2=\"" << x_module << "\" y2=\"" << yr
                  << "\" stroke=\"#8e44ad\" stroke-dasharray=\"5 3\" marker-end=\"url(#pointe8e44ad)\"/><text x=\"";
                if (voisin) {
                    // Short, and clear of the statuses on the board's side of the module. Above
                    // its arrow, as every label of the picture: below, it read as the next row's.
                    o << x_module + (e.centrale ? 16 : -16) << "\" y=\"" << yr - 3 << "\" text-anchor=\""
                      << (e.centrale ? "start" : "end") << "\" fill=\"#8e44ad\">d'un voisin, +";
                } else {
                    o << (x1 + x_module) / 2 << "\" y=\"" << yr - 3
                      << "\" text-anchor=\"middle\" fill=\"#8e44ad\">annonce entendue, +";
                }
                o << apres << "</text></g>\n";
                break;
            }
            case forme::note_radio:
                o << "<line x1=\"" << g::module_central + 6 << "\" y1=\"" << yr << "\" x2=\"" << g::module_peripherique - 6
                  << "\" y2=\"" << yr << "\" stroke=\"#8e44ad\" stroke-dasharray=\"1 3\"/>"
                  << "<text x=\"" << (g::module_central + g::module_peripherique) / 2 << "\" y=\"" << yr - 3
                  << "\" text-anchor=\"middle\" font-style=\"italic\" fill=\"#8e44ad\">" << texte_xml(e.texte) << "</text>\n";
                break;
            case forme::pause:
            case forme::attente: {
                const bool attente = e.genre == forme::attente;
                const int y2 = std::max(y(e.fin), yr + 3);
                const std::string texte =
                    attente ? (e.nombre == 1 ? "délai dépassé, 10 s"
                                             : format("%d délais dépassés, ", e.nombre) + duree_lisible(e.fin - e.quand))
                            : e.texte;
                o << "<g><title>" << texte_xml(heure(e.quand) + " → " + heure(e.fin) + "  " + texte) << "</title>"
                  << "<rect x=\"" << x_carte - 3 << "\" y=\"" << yr << "\" width=\"6\" height=\"" << y2 - yr
                  << "\" fill=\"" << (attente ? "#e57373" : "#9aa5b1") << "\"/>"
                  << "<text x=\"" << x_carte + dehors * 8 << "\" y=\"" << yr + 4 << "\" text-anchor=\"" << ancre_dehors
                  << "\" fill=\"" << (attente ? "#b03a2e" : "#5d6d7e") << "\">" << texte_xml(texte) << "</text></g>\n";
                break;
            }
            case forme::console: {
                const bool resultat = e.centrale && !e.erreur;
                if (e.centrale) {
                    o << "<text x=\"" << g::colonne_temps + 10 << "\" y=\"" << yr + 4 << "\" fill=\"#555\">"
                      << (e.erreur ? "erreur de la carte centrale :" : "sortie de la carte centrale :") << "</text>";
                }
                o << "<g><title>" << texte_xml(heure(e.quand) + "  " + e.texte) << "</title><text x=\""
                  << (e.centrale ? g::colonne_temps + 180 : x_carte + dehors * 8) << "\" y=\"" << yr + 4
                  << "\" text-anchor=\"" << (e.centrale ? "start" : ancre_dehors) << "\""
                  << (e.erreur ? " fill=\"#b03a2e\" font-weight=\"bold\""
                               : resultat ? " fill=\"#1e7b34\" font-weight=\"bold\" font-family=\"monospace\""
                                          : " fill=\"#333\"")
                  << ">" << (e.erreur || resultat ? "" : "» ") << texte_xml(resultat ? e.texte : coupe(e.texte, console_max))
                  << "</text></g>\n";
                break;
            }
            case forme::vidage:
                o << "<text x=\"" << x_carte + dehors * 8 << "\" y=\"" << yr + 4 << "\" text-anchor=\"" << ancre_dehors
                  << "\" font-style=\"italic\" fill=\"#7f6000\">" << texte_xml(e.texte) << "</text>\n";
                break;
            case forme::fin_execution:
                // In the central's lane, where the result line is read: clear of the modules' axes.
                o << "<line x1=\"" << g::colonne_temps + 4 << "\" y1=\"" << yr << "\" x2=\"" << g::largeur << "\" y2=\""
                  << yr << "\" stroke=\"#333\"/>"
                  << "<text x=\"" << g::colonne_temps + 10 << "\" y=\"" << yr - 3 << "\" font-weight=\"bold\">"
                  << texte_xml(e.texte) << "</text>\n";
                break;
        }
    }
    if (tronque_) {
        o << "<text x=\"" << g::largeur / 2 << "\" y=\"" << bas + 18 << "\" text-anchor=\"middle\" fill=\"#b03a2e\">"
          << "la suite n'est pas dessinée : plus de " << elements_max << " éléments</text>\n";
    }
    o << "</svg>\n";
    o.flush();
}
