#include "releves/graphique_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

#include "releves/sorties.h"
#include "releves/temps_local.h"

namespace {

constexpr double us_par_heure = 3600e6;
constexpr double us_par_jour = 86400e6;

// The frame, in pixels.
constexpr double gauche = 70, droite = largeur_graphique - 20;
constexpr double haut_temperature = 60, bas_temperature = 380;
constexpr double haut_pannes = 392, bas_pannes = 408;  // the failed runs' strip
constexpr double haut_signal = 430, bas_signal = 570;
constexpr double ligne_heures = 590;  // labels of the time axis
// Colours of the peers' series, then those of the two kinds of failed runs.
constexpr std::array<const char*, 6> couleurs{"#1f6fb4", "#e07b10", "#2a9d3c", "#8e44ad", "#b5651d", "#17a2b8"};
constexpr const char* couleur_echec = "#c0392b";
constexpr const char* couleur_interrompue = "#7f8c8d";
// Hour steps for the labels of a short span; a label wants this many pixels.
constexpr std::array<int, 6> pas_heures{1, 2, 3, 6, 12, 24};
constexpr double place_etiquette = 56;
// Readings of one peer closer than this (times the usual interval) are one line; farther, a gap.
constexpr double facteur_trou = 1.5;

std::string n1(double valeur) {
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.1f", valeur);
    return texte;
}

std::string xml(std::string_view texte) {
    std::string sortie;
    for (const char c : texte) {
        switch (c) {
        case '&':
            sortie += "&amp;";
            break;
        case '<':
            sortie += "&lt;";
            break;
        case '>':
            sortie += "&gt;";
            break;
        case '"':
            sortie += "&quot;";
            break;
        default:
            sortie += c;
        }
    }
    return sortie;
}

// A step of 1, 2 or 5 times a power of ten giving about `voulues` ticks over the span.
double pas_rond(double etendue, int voulues) {
    const double brut = etendue / voulues;
    const double puissance = std::pow(10.0, std::floor(std::log10(brut)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * puissance >= brut) {
            return m * puissance;
        }
    }
    return 10 * puissance;
}

struct echelle {
    double mini = 0, maxi = 1, haut = 0, bas = 0, pas = 1;
    double y(double v) const { return bas - (v - mini) / (maxi - mini) * (bas - haut); }
};

echelle echelle_de(double mini, double maxi, double haut, double bas, double marge_minimale) {
    if (!(mini <= maxi)) {
        mini = 0;
        maxi = 1;
    }
    if (maxi - mini < marge_minimale) {
        const double milieu = (mini + maxi) / 2;
        mini = milieu - marge_minimale / 2;
        maxi = milieu + marge_minimale / 2;
    }
    const double pas = pas_rond(maxi - mini, 5);
    return {std::floor(mini / pas) * pas, std::ceil(maxi / pas) * pas, haut, bas, pas};
}

struct point {
    std::int64_t t;
    double v;
    bool coupe_avant = false;  // a reading was missed since the series' previous point
};

// The usual interval between two runs (the timer's) or two readings of a peer, the median of
// those forward in time: a longer one is readings missed.
double ecart_usuel(std::vector<std::int64_t> ecarts) {
    std::erase_if(ecarts, [](std::int64_t e) { return e <= 0; });
    if (ecarts.empty()) {
        return std::numeric_limits<double>::infinity();
    }
    std::nth_element(ecarts.begin(), ecarts.begin() + ecarts.size() / 2, ecarts.end());
    return static_cast<double>(ecarts[ecarts.size() / 2]);
}

class dessin {
public:
    dessin(std::int64_t debut, std::int64_t fin) : debut_(debut), fin_(fin) {}
    double x(std::int64_t t) const {
        return gauche + static_cast<double>(t - debut_) / static_cast<double>(fin_ - debut_) * (droite - gauche);
    }

    // One series: lines through close readings, a dot for a lone one; past one reading per
    // two pixels, per pixel column the band from lowest to highest and the mean through it.
    void serie(const std::vector<point>& points, const echelle& e, const char* couleur) {
        if (points.empty()) {
            return;
        }
        if (static_cast<double>(points.size()) > (droite - gauche) / 2) {
            serie_dense(points, e, couleur);
            return;
        }
        std::vector<std::int64_t> ecarts;
        for (std::size_t i = 1; i < points.size(); ++i) {
            ecarts.push_back(points[i].t - points[i - 1].t);
        }
        const double seuil = facteur_trou * ecart_usuel(std::move(ecarts));
        std::size_t debut = 0;
        for (std::size_t i = 1; i <= points.size(); ++i) {
            const bool coupe = i == points.size() || points[i].coupe_avant || points[i].t <= points[i - 1].t ||
                               static_cast<double>(points[i].t - points[i - 1].t) > seuil;
            if (!coupe) {
                continue;
            }
            if (i - debut == 1) {
                svg_ += "<circle cx=\"" + n1(x(points[debut].t)) + "\" cy=\"" + n1(e.y(points[debut].v)) +
                        "\" r=\"2\" fill=\"" + couleur + "\"/>\n";
            } else {
                svg_ += "<polyline fill=\"none\" stroke=\"" + std::string(couleur) +
                        "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" points=\"";
                for (std::size_t k = debut; k < i; ++k) {
                    svg_ += n1(x(points[k].t)) + "," + n1(e.y(points[k].v)) + " ";
                }
                svg_.back() = '"';
                svg_ += "/>\n";
            }
            debut = i;
        }
    }

    std::string svg_;

private:
    void serie_dense(const std::vector<point>& points, const echelle& e, const char* couleur) {
        struct colonne {
            double mini = std::numeric_limits<double>::infinity(), maxi = -std::numeric_limits<double>::infinity();
            double somme = 0;
            int nombre = 0;
        };
        const auto colonnes = static_cast<std::size_t>(droite - gauche) + 1;
        std::vector<colonne> c(colonnes);
        for (const point& p : points) {
            const auto i = static_cast<std::size_t>(std::clamp(x(p.t) - gauche, 0.0, droite - gauche));
            c[i].mini = std::min(c[i].mini, p.v);
            c[i].maxi = std::max(c[i].maxi, p.v);
            c[i].somme += p.v;
            ++c[i].nombre;
        }
        std::size_t i = 0;
        while (i < colonnes) {
            if (c[i].nombre == 0) {
                ++i;
                continue;
            }
            std::size_t fin = i;
            while (fin < colonnes && c[fin].nombre > 0) {
                ++fin;
            }
            // The band: along the highest values, back along the lowest.
            std::string bande, moyenne;
            for (std::size_t k = i; k < fin; ++k) {
                bande += n1(gauche + static_cast<double>(k) + 0.5) + "," + n1(e.y(c[k].maxi)) + " ";
                moyenne += n1(gauche + static_cast<double>(k) + 0.5) + "," + n1(e.y(c[k].somme / c[k].nombre)) + " ";
            }
            for (std::size_t k = fin; k-- > i;) {
                bande += n1(gauche + static_cast<double>(k) + 0.5) + "," + n1(e.y(c[k].mini)) + " ";
            }
            bande.pop_back();
            moyenne.pop_back();
            svg_ += "<polygon fill=\"" + std::string(couleur) + "\" fill-opacity=\"0.25\" stroke=\"" + couleur +
                    "\" stroke-opacity=\"0.25\" stroke-width=\"0.5\" points=\"" + bande + "\"/>\n";
            if (fin - i > 1) {
                svg_ += "<polyline fill=\"none\" stroke=\"" + std::string(couleur) +
                        "\" stroke-width=\"1\" points=\"" + moyenne + "\"/>\n";
            }
            i = fin;
        }
    }

    std::int64_t debut_, fin_;
};

void axe_vertical(std::string& svg, const echelle& e, const char* unite, const char* titre) {
    const double pas = e.pas;
    for (double v = e.mini; v <= e.maxi + pas / 1000; v += pas) {
        const double y = e.y(v);
        svg += "<line x1=\"" + n1(gauche) + "\" x2=\"" + n1(droite) + "\" y1=\"" + n1(y) + "\" y2=\"" + n1(y) +
               "\" stroke=\"#ddd\"/>\n";
        char valeur[32];
        std::snprintf(valeur, sizeof valeur, pas < 1 ? "%.1f" : "%.0f", std::abs(v) < pas / 1000 ? 0.0 : v);
        svg += "<text x=\"" + n1(gauche - 6) + "\" y=\"" + n1(y + 4) + "\" text-anchor=\"end\">" + valeur + unite +
               "</text>\n";
    }
    svg += "<text x=\"14\" y=\"" + n1((e.haut + e.bas) / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
           n1((e.haut + e.bas) / 2) + ")\">" + titre + "</text>\n";
    svg += "<rect x=\"" + n1(gauche) + "\" y=\"" + n1(e.haut) + "\" width=\"" + n1(droite - gauche) + "\" height=\"" +
           n1(e.bas - e.haut) + "\" fill=\"none\" stroke=\"#888\"/>\n";
}

// Vertical lines across both panels at a time, and its label under the axis.
void trait_temps(std::string& svg, double x, const char* couleur, double epaisseur) {
    for (const auto& [haut, bas] : {std::pair{haut_temperature, bas_temperature}, std::pair{haut_signal, bas_signal}}) {
        svg += "<line x1=\"" + n1(x) + "\" x2=\"" + n1(x) + "\" y1=\"" + n1(haut) + "\" y2=\"" + n1(bas) +
               "\" stroke=\"" + couleur + "\" stroke-width=\"" + n1(epaisseur) + "\"/>\n";
    }
}

void etiquette(std::string& svg, double x, double y, const std::string& texte, bool grasse = false) {
    svg += "<text x=\"" + n1(x) + "\" y=\"" + n1(y) + "\" text-anchor=\"middle\"" +
           (grasse ? " font-weight=\"bold\"" : "") + ">" + xml(texte) + "</text>\n";
}

void axe_temps(std::string& svg, const dessin& d, std::int64_t debut, std::int64_t fin) {
    const double largeur = droite - gauche;
    const double px_par_heure = largeur / (static_cast<double>(fin - debut) / us_par_heure);
    const double px_par_jour = px_par_heure * 24;
    const auto dedans = [&](std::int64_t t) { return t >= debut && t <= fin; };
    if (px_par_jour >= place_etiquette * 4) {
        // Up to a few days: hours labelled, days marked and named under them.
        int pas = pas_heures.back();
        for (const int p : pas_heures) {
            if (p * px_par_heure >= place_etiquette) {
                pas = p;
                break;
            }
        }
        for (std::int64_t jour = minuit_local(debut); jour <= fin; jour = minuit_suivant(jour)) {
            for (int h = 0; h < 24; h += pas) {
                const std::int64_t t = heure_du_jour(jour, h);
                if (!dedans(t) || heure_locale(t) != h) {
                    continue;  // an hour the day lacks (summer time begins)
                }
                trait_temps(svg, d.x(t), h == 0 ? "#999" : "#eee", h == 0 ? 1.2 : 1);
                etiquette(svg, d.x(t), ligne_heures, std::to_string(h) + " h");
            }
            // The day's name under the middle of what the frame shows of it, when that is wide enough.
            const double gauche_jour = d.x(std::max(jour, debut));
            const double droite_jour = d.x(std::min(minuit_suivant(jour), fin));
            if (droite_jour - gauche_jour >= place_etiquette) {
                etiquette(svg, (gauche_jour + droite_jour) / 2, ligne_heures + 18, jour_mois(jour), true);
            }
        }
        return;
    }
    if (px_par_jour >= place_etiquette / 2) {
        // Up to a few weeks: days labelled (every other one if tight), 6 hours marked.
        const int saut = px_par_jour >= place_etiquette ? 1 : 2;
        int n = 0;
        for (std::int64_t jour = minuit_local(debut); jour <= fin; jour = minuit_suivant(jour), ++n) {
            if (px_par_heure * 6 >= 8) {
                for (const int h : {6, 12, 18}) {
                    const std::int64_t t = heure_du_jour(jour, h);
                    if (dedans(t)) {
                        trait_temps(svg, d.x(t), "#f2f2f2", 1);
                    }
                }
            }
            if (!dedans(jour)) {
                continue;
            }
            trait_temps(svg, d.x(jour), "#ccc", 1);
            if (n % saut == 0) {
                etiquette(svg, d.x(jour), ligne_heures, jour_mois(jour));
            }
        }
        return;
    }
    // Months and more: months labelled, days as small ticks on the axis when they fit.
    if (px_par_jour >= 2.5) {
        for (std::int64_t jour = minuit_local(debut); jour <= fin; jour = minuit_suivant(jour)) {
            if (dedans(jour)) {
                svg += "<line x1=\"" + n1(d.x(jour)) + "\" x2=\"" + n1(d.x(jour)) + "\" y1=\"" + n1(bas_signal) +
                       "\" y2=\"" + n1(bas_signal + 4) + "\" stroke=\"#888\" stroke-width=\"0.5\"/>\n";
            }
        }
    }
    const double px_par_mois = px_par_jour * 30.4;
    const int saut = px_par_mois >= place_etiquette * 1.3 ? 1 : px_par_mois * 3 >= place_etiquette * 1.3 ? 3 : 12;
    for (std::int64_t mois = debut_mois(debut); mois <= fin; mois = mois_suivant(mois)) {
        if (!dedans(mois)) {
            continue;
        }
        trait_temps(svg, d.x(mois), "#ccc", 1);
        const std::string nom = mois_annee(mois);
        const std::int64_t milieu = mois + static_cast<std::int64_t>(15 * us_par_jour);
        if (saut == 1 && milieu <= fin) {
            etiquette(svg, d.x(milieu), ligne_heures, nom);
        } else if (saut > 1) {
            etiquette(svg, d.x(mois), ligne_heures, nom);
        }
    }
}

}  // namespace

std::string graphique_svg(const std::vector<execution>& runs) {
    std::int64_t debut = std::numeric_limits<std::int64_t>::max(), fin = std::numeric_limits<std::int64_t>::min();
    double t_min = std::numeric_limits<double>::infinity(), t_max = -t_min, s_min = t_min, s_max = -t_min;
    std::map<std::string, std::size_t> pairs;  // address → series, in order of appearance below
    std::vector<std::string> noms;
    std::vector<std::vector<point>> temperatures, signaux;
    // A reading missed cuts the lines: a failed or interrupted run, or a gap in the runs, cuts
    // every series; a reading without a figure, its own. The cut is taken by the next point.
    std::vector<std::int64_t> ecarts;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        ecarts.push_back(runs[i].instant_us - runs[i - 1].instant_us);
    }
    const double seuil_runs = facteur_trou * ecart_usuel(std::move(ecarts));
    std::vector<bool> coupe_temperature, coupe_signal;
    const auto couper_tout = [&] {
        std::fill(coupe_temperature.begin(), coupe_temperature.end(), true);
        std::fill(coupe_signal.begin(), coupe_signal.end(), true);
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const execution& run = runs[i];
        debut = std::min(debut, run.instant_us);
        fin = std::max(fin, run.instant_us);
        if (i > 0 && static_cast<double>(run.instant_us - runs[i - 1].instant_us) > seuil_runs) {
            couper_tout();
        }
        if (run.resultat != resultat_execution::lecture) {
            couper_tout();
            continue;
        }
        auto [it, nouvelle] = pairs.emplace(run.adresse, noms.size());
        if (nouvelle) {
            noms.push_back(texte_echappe(run.adresse));
            temperatures.emplace_back();
            signaux.emplace_back();
            coupe_temperature.push_back(false);
            coupe_signal.push_back(false);
        }
        const std::size_t s = it->second;
        if (run.temperature) {
            temperatures[s].push_back({run.instant_us, *run.temperature, coupe_temperature[s]});
            coupe_temperature[s] = false;
            t_min = std::min(t_min, *run.temperature);
            t_max = std::max(t_max, *run.temperature);
        } else {
            coupe_temperature[s] = true;
        }
        if (run.signal) {
            signaux[s].push_back({run.instant_us, static_cast<double>(*run.signal), coupe_signal[s]});
            coupe_signal[s] = false;
            s_min = std::min(s_min, static_cast<double>(*run.signal));
            s_max = std::max(s_max, static_cast<double>(*run.signal));
        } else {
            coupe_signal[s] = true;
        }
    }
    if (runs.empty()) {
        debut = fin = 0;
    }
    // At least an hour across, the runs off the frame's edges.
    const std::int64_t marge = std::max<std::int64_t>((fin - debut) / 100, 0);
    debut -= marge;
    fin += marge;
    if (fin - debut < static_cast<std::int64_t>(us_par_heure)) {
        const std::int64_t milieu = debut + (fin - debut) / 2;
        debut = milieu - static_cast<std::int64_t>(us_par_heure / 2);
        fin = milieu + static_cast<std::int64_t>(us_par_heure / 2);
    }
    const echelle et = echelle_de(t_min, t_max, haut_temperature, bas_temperature, 2);
    const echelle es = echelle_de(s_min, s_max, haut_signal, bas_signal, 10);

    dessin d(debut, fin);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(largeur_graphique) + "\" height=\"" + std::to_string(hauteur_graphique) +
                      "\" viewBox=\"0 0 " + std::to_string(largeur_graphique) + " " +
                      std::to_string(hauteur_graphique) +
                      "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::string titre = "Quento : relevés";
    if (!runs.empty()) {
        titre += " du " + date_lisible(runs.front().instant_us) + " au " + date_lisible(runs.back().instant_us);
    }
    svg += "<text x=\"" + n1(gauche) + "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">" + xml(titre) + "</text>\n";
    axe_vertical(svg, et, " °C", "température (°C)");
    axe_vertical(svg, es, "", "signal");
    axe_temps(svg, d, debut, fin);

    // The failed runs, on the strip between the panels.
    svg += "<text x=\"" + n1(gauche - 6) + "\" y=\"" + n1(bas_pannes - 3) +
           "\" text-anchor=\"end\" font-size=\"10\">échecs</text>\n";
    for (const execution& run : runs) {
        if (run.resultat == resultat_execution::lecture) {
            continue;
        }
        const double x = d.x(run.instant_us);
        svg += "<line x1=\"" + n1(x) + "\" x2=\"" + n1(x) + "\" y1=\"" + n1(haut_pannes) + "\" y2=\"" +
               n1(bas_pannes) + "\" stroke=\"" +
               (run.resultat == resultat_execution::echec ? couleur_echec : couleur_interrompue) +
               "\" stroke-width=\"1.5\"/>\n";
    }
    for (std::size_t i = 0; i < noms.size(); ++i) {
        d.serie(temperatures[i], et, couleurs[i % couleurs.size()]);
        d.serie(signaux[i], es, couleurs[i % couleurs.size()]);
    }
    svg += d.svg_;

    // The legend: the peers, then the two kinds of failed runs.
    double x = droite;
    std::vector<std::pair<std::string, const char*>> legende;
    for (std::size_t i = 0; i < noms.size(); ++i) {
        legende.emplace_back(noms[i].empty() ? std::string("(sans adresse)") : noms[i], couleurs[i % couleurs.size()]);
    }
    legende.emplace_back("échec", couleur_echec);
    legende.emplace_back("interrompue", couleur_interrompue);
    for (auto it = legende.rbegin(); it != legende.rend(); ++it) {
        const double largeur = 8.5 * static_cast<double>(it->first.size()) + 26;
        x -= largeur;
        svg += "<rect x=\"" + n1(x) + "\" y=\"38\" width=\"12\" height=\"12\" fill=\"" + it->second + "\"/>\n";
        svg += "<text x=\"" + n1(x + 16) + "\" y=\"48\">" + xml(it->first) + "</text>\n";
    }
    if (runs.empty()) {
        etiquette(svg, (gauche + droite) / 2, (haut_temperature + bas_temperature) / 2, "aucune exécution");
    }
    svg += "</svg>\n";
    return svg;
}
