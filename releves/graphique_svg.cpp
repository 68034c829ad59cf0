#include "releves/graphique_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commun/xml.h"
#include "releves/sorties.h"
#include "releves/temps_local.h"

namespace {

constexpr std::int64_t us_par_minute = 60LL * 1000000;
constexpr std::int64_t us_par_heure = 60 * us_par_minute;
constexpr std::int64_t us_par_jour = 24 * us_par_heure;
constexpr double infini = std::numeric_limits<double>::infinity();

// The frame, in pixels.
constexpr double gauche = 90, droite = largeur_graphique - 20;
constexpr double haut_temperature = 60, bas_temperature = 370;
constexpr double haut_pannes = 384, bas_pannes = 404;  // the strip of the runs without a reading
constexpr double haut_signal = 424, bas_signal = 564;
constexpr double ligne_heures = 584;  // labels of the time axis, the days' names under them
constexpr double ligne_jours = 602;
constexpr double haut_legende = 38;

// The peers' colours: a peer's address picks one, so that it keeps it from one picture to the
// next. None is the red or the grey of the runs without a reading.
constexpr std::array<const char*, 8> palette{"#1f6fb4", "#e07b10", "#2a9d3c", "#8e44ad",
                                             "#b5651d", "#17a2b8", "#d6338a", "#6b7a1f"};
constexpr const char* couleur_echec = "#c0392b";
constexpr const char* couleur_interrompue = "#7f8c8d";

// Up to this many readings a peer, and this many runs, every reading is a point of a line;
// past them, the readings are drawn as columns of whole local hours or days.
constexpr std::size_t lectures_une_a_une = static_cast<std::size_t>((droite - gauche) / 2);
constexpr std::size_t runs_un_a_un = 2000;
// A column's hours, the fewest that give it this many pixels (a day at most).
constexpr std::array<int, 6> heures_par_colonne{1, 2, 3, 6, 12, 24};
constexpr double pixels_par_colonne = 2;
// A column with no neighbour is a bar this wide at least, drawn darker than a band.
constexpr double largeur_colonne_seule = 3;
constexpr double opacite_bande = 0.25, opacite_colonne_seule = 0.5;
// Runs farther apart than this (times the timer's usual interval) are runs missed: a gap.
constexpr double facteur_trou = 1.5;
// The strip's full height is the highest share of runs without a reading a column has, rounded up.
constexpr std::array<int, 7> parts_pleines{1, 2, 5, 10, 20, 50, 100};

// The time axis: steps in minutes of its ticks, the room between two labels, the glyph width.
constexpr std::array<int, 10> pas_minutes{5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};
constexpr std::array<int, 5> pas_mois{1, 2, 3, 6, 12};
constexpr double espace_etiquettes = 12;
constexpr double taille_police = 12;
constexpr double chasse_moyenne = 0.64;  // DejaVu Sans, in em, digits and lower case alike
// Scales: the fewest ticks wanted, the least span (°C, dBm) and the margin around the data.
constexpr int graduations_voulues = 6;
constexpr double temperature_etendue_minimale = 2, signal_etendue_minimale = 10;
constexpr double part_marge = 0.05, temperature_marge_minimale = 0.5, signal_marge_minimale = 2;
// A window up to this long names the hours in its title.
constexpr std::int64_t titre_avec_heures = 7 * us_par_jour;

std::string n1(double valeur) {
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.1f", valeur);
    return texte;
}

// A label's width as drawn, from its characters (not its bytes: "é" is two).
double largeur_texte(std::string_view texte, double taille = taille_police) {
    const auto caracteres = std::count_if(texte.begin(), texte.end(), [](char c) { return (c & 0xc0) != 0x80; });
    return static_cast<double>(caracteres) * chasse_moyenne * taille;
}

// Figures of a column: lowest, highest, their sum and count.
struct cumul {
    double mini = infini, maxi = -infini, somme = 0;
    std::uint32_t nombre = 0;
    void ajouter(double v) {
        mini = std::min(mini, v);
        maxi = std::max(maxi, v);
        somme += v;
        ++nombre;
    }
    void fusionner(const cumul& autre) {
        mini = std::min(mini, autre.mini);
        maxi = std::max(maxi, autre.maxi);
        somme += autre.somme;
        nombre += autre.nombre;
    }
    double moyenne() const { return somme / nombre; }
};

struct heure_pair {
    cumul temperature, signal;
    void fusionner(const heure_pair& autre) {
        temperature.fusionner(autre.temperature);
        signal.fusionner(autre.signal);
    }
};

struct heure_runs {
    std::uint32_t total = 0, echecs = 0, interrompues = 0;
    void fusionner(const heure_runs& autre) {
        total += autre.total;
        echecs += autre.echecs;
        interrompues += autre.interrompues;
    }
};

struct pair_vu {
    std::string adresse;
    std::map<std::int64_t, heure_pair> heures;  // by the start of the local hour
    std::size_t lectures = 0;
};

// A run kept while few enough are seen to draw them one by one. No temperature: NaN; no
// signal: 0, which the module never reports of a peer it heard.
struct run_bref {
    std::int64_t t;
    resultat_execution resultat;
    std::uint32_t pair;
    double temperature;
    int signal;
};

struct echelle {
    double mini = 0, maxi = 1, haut = 0, bas = 0, pas = 1;
    double y(double v) const { return bas - (v - mini) / (maxi - mini) * (bas - haut); }
};

// A step of 1, 2 or 5 times a power of ten giving about `voulues` ticks over the span.
double pas_rond(double etendue, int voulues) {
    const double brut = etendue / voulues;
    const double puissance = std::pow(10.0, std::floor(std::log10(brut)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * puissance >= brut) {
            return m * puissance;
        }
    }
    return 10 * puissance;
}

// The data's span with a margin on both sides, at least `etendue_minimale` across.
echelle echelle_ajustee(const cumul& c, double haut, double bas, double etendue_minimale, double marge_minimale) {
    double mini = c.mini, maxi = c.maxi;
    if (maxi - mini < etendue_minimale) {
        const double milieu = (mini + maxi) / 2;
        mini = milieu - etendue_minimale / 2;
        maxi = milieu + etendue_minimale / 2;
    }
    const double marge = std::max((maxi - mini) * part_marge, marge_minimale);
    mini -= marge;
    maxi += marge;
    return {mini, maxi, haut, bas, pas_rond(maxi - mini, graduations_voulues)};
}

// The usual interval between two runs (the timer's), the median of those forward in time: a
// longer one is runs missed.
double ecart_usuel(std::vector<std::int64_t> ecarts) {
    std::erase_if(ecarts, [](std::int64_t e) { return e <= 0; });
    if (ecarts.empty()) {
        return infini;
    }
    std::nth_element(ecarts.begin(), ecarts.begin() + static_cast<std::ptrdiff_t>(ecarts.size() / 2), ecarts.end());
    return static_cast<double>(ecarts[ecarts.size() / 2]);
}

// A column of whole local hours or of a day, [debut, fin), and what fell in it.
template <typename T>
struct colonne {
    std::int64_t debut, fin;
    T valeur;
};

// The hours merged into columns of `heures` local hours (24: local days). The hours come in
// time order, and so do their columns: the repeated hour of autumn falls in one column.
template <typename T>
std::vector<colonne<T>> regrouper(const std::map<std::int64_t, T>& heures, int heures_colonne) {
    std::vector<colonne<T>> colonnes;
    for (const auto& [heure, valeur] : heures) {
        if (colonnes.empty() || heure >= colonnes.back().fin) {
            const std::int64_t minuit = minuit_local(heure);
            const std::int64_t lendemain = minuit_suivant(minuit);
            std::int64_t debut = minuit, fin = lendemain;
            if (heures_colonne < 24) {
                const int h = heure_locale(heure) / heures_colonne * heures_colonne;
                debut = heure_du_jour(minuit, h);
                fin = h + heures_colonne >= 24 ? lendemain : heure_du_jour(minuit, h + heures_colonne);
                if (debut > heure || fin <= heure) {  // an hour summer time moves: its own column
                    debut = heure;
                    fin = heure + us_par_heure;
                }
            }
            colonnes.push_back({debut, fin, valeur});
        } else {
            colonnes.back().valeur.fusionner(valeur);
        }
    }
    return colonnes;
}

class dessin {
public:
    dessin(std::int64_t debut, std::int64_t fin) : debut_(debut), fin_(fin) {}
    double x(std::int64_t t) const {
        return gauche + static_cast<double>(t - debut_) / static_cast<double>(fin_ - debut_) * (droite - gauche);
    }
    std::int64_t debut() const { return debut_; }
    std::int64_t fin() const { return fin_; }

private:
    std::int64_t debut_, fin_;
};

struct point {
    std::int64_t t;
    double v;
    bool coupe_avant = false;  // a reading was missed since the series' previous point
};

// One series read by read: lines through readings with none missed between them (the cuts
// come from the runs), a dot for a lone one; a time that goes back (the clock set back) cuts too.
void serie_une_a_une(std::string& svg, const dessin& d, const std::vector<point>& points, const echelle& e,
                     const char* couleur) {
    std::size_t debut = 0;
    for (std::size_t i = 1; i <= points.size(); ++i) {
        const bool coupe = i == points.size() || points[i].coupe_avant || points[i].t <= points[i - 1].t;
        if (!coupe) {
            continue;
        }
        if (i - debut == 1) {
            svg += "<circle cx=\"" + n1(d.x(points[debut].t)) + "\" cy=\"" + n1(e.y(points[debut].v)) +
                   "\" r=\"2\" fill=\"" + couleur + "\"/>\n";
        } else {
            svg += "<polyline fill=\"none\" stroke=\"" + std::string(couleur) +
                   "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" points=\"";
            for (std::size_t k = debut; k < i; ++k) {
                svg += n1(d.x(points[k].t)) + "," + n1(e.y(points[k].v)) + " ";
            }
            svg.back() = '"';
            svg += "/>\n";
        }
        debut = i;
    }
}

// One series by columns: per stretch of adjacent columns the band from lowest to highest
// (into `bandes`) and the mean through it (into `moyennes`, drawn over every band); a column
// alone is a bar wide enough to see, its mean across it.
void serie_par_colonnes(std::string& bandes, std::string& moyennes, const dessin& d,
                        const std::vector<colonne<cumul>>& colonnes, const echelle& e, const char* couleur) {
    const auto centre = [&](const colonne<cumul>& c) { return (d.x(c.debut) + d.x(c.fin)) / 2; };
    std::size_t i = 0;
    while (i < colonnes.size()) {
        std::size_t fin = i + 1;
        while (fin < colonnes.size() && colonnes[fin].debut == colonnes[fin - 1].fin) {
            ++fin;
        }
        if (fin - i == 1) {
            const cumul& c = colonnes[i].valeur;
            const double largeur = std::max(d.x(colonnes[i].fin) - d.x(colonnes[i].debut), largeur_colonne_seule);
            const double x = centre(colonnes[i]) - largeur / 2;
            bandes += "<rect x=\"" + n1(x) + "\" y=\"" + n1(e.y(c.maxi)) + "\" width=\"" + n1(largeur) +
                      "\" height=\"" + n1(std::max(e.y(c.mini) - e.y(c.maxi), 1.0)) + "\" fill=\"" + couleur +
                      "\" fill-opacity=\"" + n1(opacite_colonne_seule) + "\"/>\n";
            moyennes += "<line x1=\"" + n1(x) + "\" x2=\"" + n1(x + largeur) + "\" y1=\"" + n1(e.y(c.moyenne())) +
                        "\" y2=\"" + n1(e.y(c.moyenne())) + "\" stroke=\"" + couleur + "\" stroke-width=\"1.5\"/>\n";
            i = fin;
            continue;
        }
        // The band: along the highest values, back along the lowest.
        std::string bande, moyenne;
        for (std::size_t k = i; k < fin; ++k) {
            bande += n1(centre(colonnes[k])) + "," + n1(e.y(colonnes[k].valeur.maxi)) + " ";
            moyenne += n1(centre(colonnes[k])) + "," + n1(e.y(colonnes[k].valeur.moyenne())) + " ";
        }
        for (std::size_t k = fin; k-- > i;) {
            bande += n1(centre(colonnes[k])) + "," + n1(e.y(colonnes[k].valeur.mini)) + " ";
        }
        bande.pop_back();
        moyenne.pop_back();
        bandes += "<polygon fill=\"" + std::string(couleur) + "\" fill-opacity=\"" + n1(opacite_bande) +
                  "\" stroke=\"" + couleur + "\" stroke-opacity=\"" + n1(opacite_bande) +
                  "\" stroke-width=\"0.5\" points=\"" + bande + "\"/>\n";
        moyennes += "<polyline fill=\"none\" stroke=\"" + std::string(couleur) + "\" stroke-width=\"1.5\" points=\"" +
                    moyenne + "\"/>\n";
        i = fin;
    }
}

void texte(std::string& svg, double x, double y, std::string_view contenu, const char* ancre = "middle",
           const std::string& attributs = "") {
    svg += "<text x=\"" + n1(x) + "\" y=\"" + n1(y) + "\" text-anchor=\"" + ancre + "\"" + attributs + ">" +
           texte_xml(contenu) + "</text>\n";
}

// A label of the time axis centred on x, left out when it would spill past the frame.
void etiquette_temps(std::string& svg, double x, double y, const std::string& contenu, bool grasse = false) {
    const double demi = largeur_texte(contenu) * (grasse ? 1.1 : 1.0) / 2;
    if (x - demi < gauche || x + demi > droite) {
        return;
    }
    texte(svg, x, y, contenu, "middle", grasse ? " font-weight=\"bold\"" : "");
}

void cadre(std::string& svg, double haut, double bas) {
    svg += "<rect x=\"" + n1(gauche) + "\" y=\"" + n1(haut) + "\" width=\"" + n1(droite - gauche) + "\" height=\"" +
           n1(bas - haut) + "\" fill=\"none\" stroke=\"#888\"/>\n";
}

void titre_vertical(std::string& svg, double haut, double bas, const char* titre) {
    svg += "<text x=\"14\" y=\"" + n1((haut + bas) / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
           n1((haut + bas) / 2) + ")\">" + titre + "</text>\n";
}

void axe_vertical(std::string& svg, const echelle& e, const char* unite) {
    const double pas = e.pas;
    for (double v = std::ceil(e.mini / pas) * pas; v <= e.maxi; v += pas) {
        const double y = e.y(v);
        svg += "<line x1=\"" + n1(gauche) + "\" x2=\"" + n1(droite) + "\" y1=\"" + n1(y) + "\" y2=\"" + n1(y) +
               "\" stroke=\"#ddd\"/>\n";
        char valeur[32];
        std::snprintf(valeur, sizeof valeur, pas < 1 ? "%.1f" : "%.0f", std::abs(v) < pas / 1000 ? 0.0 : v);
        texte(svg, gauche - 6, y + 4, std::string(valeur) + unite, "end");
    }
}

// A vertical line across both panels at a time.
void trait_temps(std::string& svg, double x, const char* couleur, double epaisseur) {
    for (const auto& [haut, bas] : {std::pair{haut_temperature, bas_temperature}, std::pair{haut_signal, bas_signal}}) {
        svg += "<line x1=\"" + n1(x) + "\" x2=\"" + n1(x) + "\" y1=\"" + n1(haut) + "\" y2=\"" + n1(bas) +
               "\" stroke=\"" + couleur + "\" stroke-width=\"" + n1(epaisseur) + "\"/>\n";
    }
}

void axe_temps(std::string& svg, const dessin& d) {
    const std::int64_t debut = d.debut(), fin = d.fin();
    const double px_par_minute = (droite - gauche) / (static_cast<double>(fin - debut) / us_par_minute);
    const double px_par_jour = px_par_minute * 24 * 60;
    const double place = largeur_texte("00 h 00") + espace_etiquettes;
    const auto dedans = [&](std::int64_t t) { return t >= debut && t <= fin; };
    if (px_par_jour >= place * 4) {
        // Up to a few days: hours (or minutes) labelled, days marked and named under them.
        int pas = pas_minutes.back();
        for (const int p : pas_minutes) {
            if (p * px_par_minute >= place) {
                pas = p;
                break;
            }
        }
        if (pas < 60) {
            for (std::int64_t t = debut_heure_locale(debut); t <= fin; t += pas * us_par_minute) {
                if (dedans(t)) {
                    const bool heure = t == debut_heure_locale(t);
                    trait_temps(svg, d.x(t), heure ? "#ddd" : "#f0f0f0", 1);
                    etiquette_temps(svg, d.x(t), ligne_heures, heure_minute(t));
                }
            }
        }
        for (std::int64_t jour = minuit_local(debut); jour <= fin; jour = minuit_suivant(jour)) {
            for (int h = 0; pas >= 60 && h < 24; h += pas / 60) {
                const std::int64_t t = heure_du_jour(jour, h);
                if (!dedans(t) || heure_locale(t) != h) {
                    continue;  // an hour the day lacks (summer time begins)
                }
                trait_temps(svg, d.x(t), h == 0 ? "#999" : "#eee", h == 0 ? 1.2 : 1);
                etiquette_temps(svg, d.x(t), ligne_heures, heure_minute(t));
            }
            if (pas < 60 && dedans(jour)) {
                trait_temps(svg, d.x(jour), "#999", 1.2);
            }
            // The day's name under the middle of what the frame shows of it, when that is wide enough.
            const double gauche_jour = d.x(std::max(jour, debut));
            const double droite_jour = d.x(std::min(minuit_suivant(jour), fin));
            const std::string nom = jour_mois(jour);
            if (droite_jour - gauche_jour >= largeur_texte(nom) * 1.1 + espace_etiquettes) {
                etiquette_temps(svg, (gauche_jour + droite_jour) / 2, ligne_jours, nom, true);
            }
        }
        return;
    }
    const double place_jour = largeur_texte("00/00") + espace_etiquettes;
    if (px_par_jour * 2 >= place_jour) {
        // Up to a few weeks: days labelled (every other one if tight), 6 hours marked.
        const int saut = px_par_jour >= place_jour ? 1 : 2;
        int n = 0;
        for (std::int64_t jour = minuit_local(debut); jour <= fin; jour = minuit_suivant(jour), ++n) {
            if (px_par_minute * 6 * 60 >= 8) {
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
                etiquette_temps(svg, d.x(jour), ligne_heures, jour_mois(jour));
            }
        }
        return;
    }
    // Months and more: months labelled, every n-th one if tight, days as small ticks when they fit.
    if (px_par_jour >= 2.5) {
        for (std::int64_t jour = minuit_local(debut); jour <= fin; jour = minuit_suivant(jour)) {
            if (dedans(jour)) {
                svg += "<line x1=\"" + n1(d.x(jour)) + "\" x2=\"" + n1(d.x(jour)) + "\" y1=\"" + n1(bas_signal) +
                       "\" y2=\"" + n1(bas_signal + 4) + "\" stroke=\"#888\" stroke-width=\"0.5\"/>\n";
            }
        }
    }
    const double px_par_mois = px_par_jour * 30.44;
    const double place_mois = largeur_texte("sept. 0000") + espace_etiquettes;
    int saut = pas_mois.back();
    for (const int s : pas_mois) {
        if (px_par_mois * s >= place_mois) {
            saut = s;
            break;
        }
    }
    for (std::int64_t mois = debut_mois(debut); mois <= fin; mois = mois_suivant(mois)) {
        if (!dedans(mois) || mois_local(mois) % saut != 0) {
            continue;
        }
        trait_temps(svg, d.x(mois), "#ccc", 1);
        const std::int64_t milieu = mois + 15 * us_par_jour;
        if (saut == 1) {
            if (milieu <= fin) {
                etiquette_temps(svg, d.x(milieu), ligne_heures, mois_annee(mois));
            }
        } else {
            etiquette_temps(svg, d.x(mois), ligne_heures, mois_annee(mois));
        }
    }
}

// A peer's colour from its address (FNV-1a), the next free one when two of the picture's peers
// would share it. Peers are taken in the order of their addresses.
std::vector<const char*> couleurs_des_pairs(const std::vector<std::string>& adresses_triees) {
    std::array<bool, palette.size()> prise{};
    std::vector<const char*> couleurs;
    for (const std::string& adresse : adresses_triees) {
        std::uint32_t h = 2166136261u;
        for (const char c : adresse) {
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        std::size_t i = h % palette.size();
        for (std::size_t essai = 0; essai < palette.size() && prise[i]; ++essai) {
            i = (i + 1) % palette.size();
        }
        prise[i] = true;
        couleurs.push_back(palette[i]);
    }
    return couleurs;
}

}  // namespace

struct graphique_svg::etat {
    std::optional<std::int64_t> depuis, jusqua;
    std::size_t runs = 0;
    std::int64_t premier = std::numeric_limits<std::int64_t>::max();
    std::int64_t dernier = std::numeric_limits<std::int64_t>::min();
    cumul temperatures, signaux;  // over the whole picture: the scales
    std::map<std::string, std::uint32_t> index_pairs;
    std::vector<pair_vu> pairs;
    std::map<std::int64_t, heure_runs> heures;
    std::vector<run_bref> brut;
    bool par_colonnes = false;
    std::size_t sans_lecture = 0;
    // The last local hour met, [heure, heure + 1 h): most runs fall in the one before them.
    std::int64_t heure = std::numeric_limits<std::int64_t>::min();

    std::int64_t heure_de(std::int64_t t) {
        if (t < heure || t >= heure + us_par_heure) {
            heure = debut_heure_locale(t);
        }
        return heure;
    }
    void dessiner(std::ostream& sortie) const;
    std::string titre() const;
};

graphique_svg::graphique_svg(std::optional<std::int64_t> depuis_us, std::optional<std::int64_t> jusqua_us)
    : etat_(std::make_unique<etat>()) {
    etat_->depuis = depuis_us;
    etat_->jusqua = jusqua_us;
}
graphique_svg::~graphique_svg() = default;
graphique_svg::graphique_svg(graphique_svg&&) noexcept = default;
graphique_svg& graphique_svg::operator=(graphique_svg&&) noexcept = default;

void graphique_svg::ajouter(const execution& run) {
    etat& e = *etat_;
    ++e.runs;
    e.premier = std::min(e.premier, run.instant_us);
    e.dernier = std::max(e.dernier, run.instant_us);
    const std::int64_t heure = e.heure_de(run.instant_us);
    heure_runs& h = e.heures[heure];
    ++h.total;
    run_bref bref{run.instant_us, run.resultat, 0, std::numeric_limits<double>::quiet_NaN(), 0};
    if (run.resultat != resultat_execution::lecture) {
        ++(run.resultat == resultat_execution::echec ? h.echecs : h.interrompues);
        ++e.sans_lecture;
    } else {
        const auto [it, nouveau] = e.index_pairs.emplace(run.adresse, static_cast<std::uint32_t>(e.pairs.size()));
        if (nouveau) {
            e.pairs.push_back({run.adresse, {}, 0});
        }
        pair_vu& p = e.pairs[it->second];
        ++p.lectures;
        heure_pair& hp = p.heures[heure];
        bref.pair = it->second;
        if (run.temperature) {
            hp.temperature.ajouter(*run.temperature);
            e.temperatures.ajouter(*run.temperature);
            bref.temperature = *run.temperature;
        }
        // A signal figure of 0 is the module's answer for a peer it did not hear (a silent
        // peer), not a strength: left out, as a payload that is no number is.
        if (run.signal && *run.signal != 0) {
            hp.signal.ajouter(*run.signal);
            e.signaux.ajouter(*run.signal);
            bref.signal = *run.signal;
        }
        if (p.lectures > lectures_une_a_une) {
            e.par_colonnes = true;
        }
    }
    if (e.runs > runs_un_a_un || e.sans_lecture > lectures_une_a_une) {
        e.par_colonnes = true;
    }
    if (e.par_colonnes) {
        if (!e.brut.empty()) {
            e.brut = {};
        }
    } else {
        e.brut.push_back(bref);
    }
}

void graphique_svg::ecrire(std::ostream& sortie) const {
    etat_->dessiner(sortie);
}

std::string graphique_svg::etat::titre() const {
    const auto moment = [](std::int64_t t) { return jour_en_lettres(t) + " à " + heure_minute(t); };
    if (runs == 0) {
        if (depuis && jusqua) {
            return "Quento : aucun relevé du " + moment(*depuis) + " au " + moment(*jusqua);
        }
        if (depuis) {
            return "Quento : aucun relevé depuis le " + moment(*depuis);
        }
        if (jusqua) {
            return "Quento : aucun relevé jusqu'au " + moment(*jusqua);
        }
        return "Quento : aucun relevé dans le journal";
    }
    if (jour_en_lettres(premier) == jour_en_lettres(dernier)) {
        return "Quento : relevés du " + jour_en_lettres(premier) + ", de " + heure_minute(premier) + " à " +
               heure_minute(dernier);
    }
    if (dernier - premier <= titre_avec_heures) {
        return "Quento : relevés du " + moment(premier) + " au " + moment(dernier);
    }
    return "Quento : relevés du " + jour_en_lettres(premier) + " au " + jour_en_lettres(dernier);
}

void graphique_svg::etat::dessiner(std::ostream& sortie) const {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(largeur_graphique) + "\" height=\"" + std::to_string(hauteur_graphique) +
                      "\" viewBox=\"0 0 " + std::to_string(largeur_graphique) + " " +
                      std::to_string(hauteur_graphique) +
                      "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    texte(svg, gauche, 24, titre(), "start", " font-size=\"15\" font-weight=\"bold\"");
    titre_vertical(svg, haut_temperature, bas_temperature, "température (°C)");
    titre_vertical(svg, haut_signal, bas_signal, "signal (dBm)");

    // The span: the window asked where given, the runs' own with a margin elsewhere; an hour at least.
    std::optional<dessin> d;
    if (runs > 0 || (depuis && jusqua)) {
        const std::int64_t marge = runs > 0 ? (dernier - premier) / 100 : 0;
        std::int64_t debut = depuis ? (runs > 0 ? std::min(*depuis, premier) : *depuis) : premier - marge;
        std::int64_t fin = jusqua ? (runs > 0 ? std::max(*jusqua, dernier) : *jusqua) : dernier + marge;
        if (fin - debut < us_par_heure) {
            const std::int64_t milieu = debut + (fin - debut) / 2;
            debut = milieu - us_par_heure / 2;
            fin = milieu + us_par_heure / 2;
        }
        d.emplace(debut, fin);
        axe_temps(svg, *d);
    }
    std::optional<echelle> et, es;
    if (temperatures.nombre > 0) {
        et = echelle_ajustee(temperatures, haut_temperature, bas_temperature, temperature_etendue_minimale,
                             temperature_marge_minimale);
        axe_vertical(svg, *et, " °C");
    } else {
        texte(svg, (gauche + droite) / 2, (haut_temperature + bas_temperature) / 2, "aucun relevé");
    }
    if (signaux.nombre > 0) {
        es = echelle_ajustee(signaux, haut_signal, bas_signal, signal_etendue_minimale, signal_marge_minimale);
        axe_vertical(svg, *es, "");
    } else {
        texte(svg, (gauche + droite) / 2, (haut_signal + bas_signal) / 2, runs > 0 ? "aucun signal" : "aucun relevé");
    }
    cadre(svg, haut_temperature, bas_temperature);
    cadre(svg, haut_signal, bas_signal);

    std::vector<std::string> adresses;
    for (const auto& [adresse, _] : index_pairs) {
        adresses.push_back(adresse);
    }
    const std::vector<const char*> couleurs_triees = couleurs_des_pairs(adresses);
    std::vector<const char*> couleurs(pairs.size());
    {
        std::size_t k = 0;
        for (const auto& [_, i] : index_pairs) {
            couleurs[i] = couleurs_triees[k++];
        }
    }

    // The strip of the runs without a reading: each one marked, or per column the share of the
    // column's runs that failed (below) or were interrupted (above it).
    const int heures_colonne = [&] {
        if (!d) {
            return 24;
        }
        const double heures = static_cast<double>(d->fin() - d->debut()) / us_par_heure;
        for (const int h : heures_par_colonne) {
            if (heures / h <= (droite - gauche) / pixels_par_colonne) {
                return h;
            }
        }
        return heures_par_colonne.back();
    }();
    texte(svg, gauche - 6, haut_pannes + 9, "sans relevé", "end", " font-size=\"9\"");
    svg += "<rect x=\"" + n1(gauche) + "\" y=\"" + n1(haut_pannes) + "\" width=\"" + n1(droite - gauche) +
           "\" height=\"" + n1(bas_pannes - haut_pannes) + "\" fill=\"none\" stroke=\"#ddd\"/>\n";
    std::string bandes, moyennes;
    if (d && !par_colonnes) {
        for (const run_bref& run : brut) {
            if (run.resultat == resultat_execution::lecture) {
                continue;
            }
            const double x = d->x(run.t);
            svg += "<line x1=\"" + n1(x) + "\" x2=\"" + n1(x) + "\" y1=\"" + n1(haut_pannes) + "\" y2=\"" +
                   n1(bas_pannes) + "\" stroke=\"" +
                   (run.resultat == resultat_execution::echec ? couleur_echec : couleur_interrompue) +
                   "\" stroke-width=\"1.5\"/>\n";
        }
        // A reading missed cuts the lines: a failed or interrupted run, or a gap in the runs, cuts
        // every series; a reading without a figure, its own. The cut is taken by the next point.
        std::vector<std::int64_t> ecarts;
        for (std::size_t i = 1; i < brut.size(); ++i) {
            ecarts.push_back(brut[i].t - brut[i - 1].t);
        }
        const double seuil_runs = facteur_trou * ecart_usuel(std::move(ecarts));
        std::vector<std::vector<point>> temperatures_pairs(pairs.size()), signaux_pairs(pairs.size());
        std::vector<bool> coupe_temperature(pairs.size()), coupe_signal(pairs.size());
        const auto couper_tout = [&] {
            std::fill(coupe_temperature.begin(), coupe_temperature.end(), true);
            std::fill(coupe_signal.begin(), coupe_signal.end(), true);
        };
        for (std::size_t i = 0; i < brut.size(); ++i) {
            const run_bref& run = brut[i];
            if (i > 0 && static_cast<double>(run.t - brut[i - 1].t) > seuil_runs) {
                couper_tout();
            }
            if (run.resultat != resultat_execution::lecture) {
                couper_tout();
                continue;
            }
            const std::uint32_t s = run.pair;
            if (!std::isnan(run.temperature)) {
                temperatures_pairs[s].push_back({run.t, run.temperature, coupe_temperature[s]});
                coupe_temperature[s] = false;
            } else {
                coupe_temperature[s] = true;
            }
            if (run.signal != 0) {
                signaux_pairs[s].push_back({run.t, static_cast<double>(run.signal), coupe_signal[s]});
                coupe_signal[s] = false;
            } else {
                coupe_signal[s] = true;
            }
        }
        for (std::size_t s = 0; s < pairs.size(); ++s) {
            if (et) {
                serie_une_a_une(moyennes, *d, temperatures_pairs[s], *et, couleurs[s]);
            }
            if (es) {
                serie_une_a_une(moyennes, *d, signaux_pairs[s], *es, couleurs[s]);
            }
        }
    } else if (d) {
        const auto colonnes_runs = regrouper(heures, heures_colonne);
        double part_maxi = 0;
        for (const auto& c : colonnes_runs) {
            part_maxi = std::max(part_maxi, static_cast<double>(c.valeur.echecs + c.valeur.interrompues) / c.valeur.total);
        }
        int pleine = parts_pleines.back();
        for (const int p : parts_pleines) {
            if (part_maxi * 100 <= p) {
                pleine = p;
                break;
            }
        }
        texte(svg, gauche - 6, bas_pannes - 1,
              "≤ " + std::to_string(pleine) + " % / " +
                  (heures_colonne == 24  ? std::string("jour")
                   : heures_colonne == 1 ? std::string("heure")
                                         : std::to_string(heures_colonne) + " h"),
              "end", " font-size=\"9\"");
        const double echelle_pannes = (bas_pannes - haut_pannes) * 100 / pleine;
        for (const auto& c : colonnes_runs) {
            const heure_runs& r = c.valeur;
            if (r.echecs + r.interrompues == 0) {
                continue;
            }
            const double x = d->x(c.debut), largeur = std::max(d->x(c.fin) - x, 1.0);
            const double h_echecs = echelle_pannes * r.echecs / r.total;
            const double h_interrompues = echelle_pannes * r.interrompues / r.total;
            for (const auto& [y, h, couleur] : {std::tuple{bas_pannes - h_echecs, h_echecs, couleur_echec},
                                                std::tuple{bas_pannes - h_echecs - h_interrompues, h_interrompues,
                                                           couleur_interrompue}}) {
                if (h > 0) {
                    svg += "<rect x=\"" + n1(x) + "\" y=\"" + n1(y) + "\" width=\"" + n1(largeur) + "\" height=\"" +
                           n1(h) + "\" fill=\"" + couleur + "\"/>\n";
                }
            }
        }
        for (std::size_t s = 0; s < pairs.size(); ++s) {
            std::vector<colonne<cumul>> t, g;
            for (const auto& c : regrouper(pairs[s].heures, heures_colonne)) {
                if (c.valeur.temperature.nombre > 0) {
                    t.push_back({c.debut, c.fin, c.valeur.temperature});
                }
                if (c.valeur.signal.nombre > 0) {
                    g.push_back({c.debut, c.fin, c.valeur.signal});
                }
            }
            if (et) {
                serie_par_colonnes(bandes, moyennes, *d, t, *et, couleurs[s]);
            }
            if (es) {
                serie_par_colonnes(bandes, moyennes, *d, g, *es, couleurs[s]);
            }
        }
    }
    svg += bandes;
    svg += moyennes;

    // The legend: the peers in the order of their addresses, then the two kinds of runs without a reading.
    if (runs > 0) {
        std::vector<std::pair<std::string, const char*>> legende;
        for (const auto& [adresse, i] : index_pairs) {
            const std::string nom = texte_echappe(adresse);
            legende.emplace_back(nom.empty() ? std::string("(sans adresse)") : nom, couleurs[i]);
        }
        legende.emplace_back("échec", couleur_echec);
        legende.emplace_back("interrompue", couleur_interrompue);
        double x = droite;
        for (auto it = legende.rbegin(); it != legende.rend(); ++it) {
            x -= largeur_texte(it->first) + 16 + espace_etiquettes;
            svg += "<rect x=\"" + n1(x) + "\" y=\"" + n1(haut_legende) + "\" width=\"12\" height=\"12\" fill=\"" +
                   it->second + "\"/>\n";
            texte(svg, x + 16, haut_legende + 10, it->first, "start");
        }
    }
    svg += "</svg>\n";
    sortie << svg;
}
