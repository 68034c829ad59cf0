#include "releves/date_saisie.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

#include "commun/valeurs.h"
#include "releves/temps_local.h"

namespace {

constexpr std::int64_t us_par_s = 1000000;
constexpr std::int64_t us_par_jour = 86400 * us_par_s;

// The words of a day, in journalctl's sense (its midnight, an instant) and in French (the day).
struct mot_jour {
    std::string_view mot;
    int decalage_jours;
    bool jour_entier;
};
constexpr mot_jour mots_jours[] = {
    {"today", 0, false},      {"yesterday", -1, false},  {"tomorrow", 1, false},
    {"aujourd'hui", 0, true}, {"aujourd\u2019hui", 0, true}, {"hier", -1, true},
    {"demain", 1, true},      {"avant-hier", -2, true},  {"après-demain", 2, true},
};
constexpr std::string_view mots_maintenant[] = {"now", "maintenant"};
constexpr std::string_view avant_fr = "il y a ", apres_fr = "dans ", avant_en = " ago";

std::optional<int> chiffres(std::string_view texte, std::size_t combien) {
    if (texte.size() != combien || texte.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int valeur = 0;
    std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    return valeur;
}

std::tm local(std::int64_t instant_us) {
    return champs_locaux(instant_us);
}

struct champs {
    int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0;
};

// The fields as mktime and timegm take them; the daylight-saving flag is the caller's.
std::tm tm_des_champs(const champs& c) {
    std::tm tm{};
    tm.tm_year = c.annee - 1900;
    tm.tm_mon = c.mois - 1;
    tm.tm_mday = c.jour;
    tm.tm_hour = c.heure;
    tm.tm_min = c.minute;
    tm.tm_sec = c.seconde;
    return tm;
}

bool valides(const champs& c) {
    return c.mois >= 1 && c.mois <= 12 && c.jour >= 1 && c.jour <= 31 && c.heure <= 23 && c.minute <= 59 &&
           c.seconde <= 60;
}

// The day exists in its month: 31 February is no date (mktime and timegm would carry it on).
bool jour_existe(const champs& c) {
    std::tm tm{};
    tm.tm_year = c.annee - 1900;
    tm.tm_mon = c.mois - 1;
    tm.tm_mday = c.jour;
    tm.tm_hour = 12;
    const std::time_t t = ::timegm(&tm);
    return t != static_cast<std::time_t>(-1) && tm.tm_mday == c.jour && tm.tm_mon == c.mois - 1;
}

// Every instant at which the local clock read these fields: two in autumn's repeated hour, one
// otherwise; in spring's missing hour, the instant mktime moves the reading to.
std::optional<date_saisie> instants_locaux(const champs& c) {
    if (!valides(c) || !jour_existe(c)) {
        return std::nullopt;
    }
    std::vector<std::int64_t> trouves;
    for (const int ete : {-1, 0, 1}) {
        std::tm tm = tm_des_champs(c);
        tm.tm_isdst = ete;
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) {
            continue;
        }
        const std::tm relu = local(static_cast<std::int64_t>(t) * us_par_s);
        const bool meme = relu.tm_hour == c.heure && relu.tm_min == c.minute && relu.tm_mday == c.jour;
        if (meme || (ete == -1 && trouves.empty())) {
            trouves.push_back(static_cast<std::int64_t>(t) * us_par_s);
        }
    }
    if (trouves.empty()) {
        return std::nullopt;
    }
    date_saisie d{trouves.front(), trouves.front()};
    for (const std::int64_t t : trouves) {
        d.premier_us = std::min(d.premier_us, t);
        d.dernier_us = std::max(d.dernier_us, t);
    }
    return d;
}

// From the first instant of a day to the last before the next day's midnight.
std::optional<date_saisie> jour_entier(champs c) {
    c.heure = c.minute = c.seconde = 0;
    const auto debut = instants_locaux(c);
    if (!debut) {
        return std::nullopt;
    }
    // 26 hours on lands in the next day whatever summer time does; its midnight ends this one.
    const std::tm suivant = local(debut->premier_us + 26 * 3600 * us_par_s);
    const auto fin = instants_locaux({suivant.tm_year + 1900, suivant.tm_mon + 1, suivant.tm_mday, 0, 0, 0});
    if (!fin) {
        return std::nullopt;
    }
    return date_saisie{debut->premier_us, fin->premier_us - 1};
}

// "HH:MM" or "HH:MM:SS".
bool lire_heure(std::string_view texte, champs& c) {
    c.seconde = 0;
    if (texte.size() != 5 && texte.size() != 8) {
        return false;
    }
    const auto h = chiffres(texte.substr(0, 2), 2);
    const auto m = chiffres(texte.substr(3, 2), 2);
    if (!h || !m || texte[2] != ':') {
        return false;
    }
    c.heure = *h;
    c.minute = *m;
    if (texte.size() == 8) {
        const auto s = chiffres(texte.substr(6, 2), 2);
        if (!s || texte[5] != ':') {
            return false;
        }
        c.seconde = *s;
    }
    return true;
}

// "Z", "+01:00", "+0100", "+01": the offset from UTC in seconds.
std::optional<int> lire_decalage(std::string_view texte) {
    if (texte == "Z") {
        return 0;
    }
    if (texte.size() < 3 || (texte[0] != '+' && texte[0] != '-')) {
        return std::nullopt;
    }
    const auto heures = chiffres(texte.substr(1, 2), 2);
    std::optional<int> minutes = 0;
    if (texte.size() == 6 && texte[3] == ':') {
        minutes = chiffres(texte.substr(4, 2), 2);
    } else if (texte.size() == 5) {
        minutes = chiffres(texte.substr(3, 2), 2);
    } else if (texte.size() != 3) {
        return std::nullopt;
    }
    if (!heures || !minutes || *heures > 23 || *minutes > 59) {
        return std::nullopt;
    }
    const int secondes = *heures * 3600 + *minutes * 60;
    return texte[0] == '-' ? -secondes : secondes;
}

// A duration written with spaces between its number and its unit, as French writes "3 j".
std::optional<std::int64_t> duree_ecrite(std::string_view texte) {
    std::string serree;
    for (const char c : texte) {
        if (c != ' ') {
            serree += c;
        }
    }
    return serree.empty() ? std::nullopt : lire_duree(serree);
}

std::optional<date_saisie> instant(std::optional<std::int64_t> t) {
    return t ? std::optional<date_saisie>(date_saisie{*t, *t}) : std::nullopt;
}

std::optional<date_saisie> date_et_heure(std::string_view t, const std::tm& aujourdhui) {
    champs c;
    if (lire_heure(t, c)) {
        c.annee = aujourdhui.tm_year + 1900;
        c.mois = aujourdhui.tm_mon + 1;
        c.jour = aujourdhui.tm_mday;
        return instants_locaux(c);
    }
    // YYYY-MM-DD, then " HH:MM[:SS]" or "THH:MM[:SS]", then an offset, with or without a space.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') {
        return std::nullopt;
    }
    const auto annee = chiffres(t.substr(0, 4), 4);
    const auto mois = chiffres(t.substr(5, 2), 2);
    const auto jour = chiffres(t.substr(8, 2), 2);
    if (!annee || !mois || !jour) {
        return std::nullopt;
    }
    c.annee = *annee;
    c.mois = *mois;
    c.jour = *jour;
    if (t.size() == 10) {
        return jour_entier(c);
    }
    if (t[10] != ' ' && t[10] != 'T') {
        return std::nullopt;
    }
    std::string_view heure = t.substr(11);
    std::optional<int> decalage;
    const std::size_t fin_heure = heure.find_first_of(" Z+-");
    if (fin_heure != std::string_view::npos) {
        std::string_view reste = heure.substr(fin_heure);
        heure = heure.substr(0, fin_heure);
        if (reste.front() == ' ') {
            reste.remove_prefix(1);
        }
        decalage = lire_decalage(reste);
        if (!decalage) {
            return std::nullopt;
        }
    }
    if (!lire_heure(heure, c)) {
        return std::nullopt;
    }
    if (!decalage) {
        return instants_locaux(c);
    }
    if (!valides(c) || !jour_existe(c)) {
        return std::nullopt;
    }
    std::tm tm = tm_des_champs(c);
    return instant((static_cast<std::int64_t>(::timegm(&tm)) - *decalage) * us_par_s);
}

}  // namespace

std::optional<date_saisie> lire_date(const std::string& texte, std::int64_t maintenant_us) {
    const std::string_view t = texte;
    const std::tm aujourdhui = local(maintenant_us);
    for (const std::string_view mot : mots_maintenant) {
        if (t == mot) {
            return instant(maintenant_us);
        }
    }
    for (const mot_jour& m : mots_jours) {
        if (t != m.mot) {
            continue;
        }
        // From noon, so that a day of 23 or 25 hours still lands on the day asked.
        const std::tm jour = local(maintenant_us - (aujourdhui.tm_hour - 12) * 3600 * us_par_s +
                                   m.decalage_jours * us_par_jour);
        const auto d = jour_entier({jour.tm_year + 1900, jour.tm_mon + 1, jour.tm_mday, 0, 0, 0});
        if (!d || m.jour_entier) {
            return d;
        }
        return date_saisie{d->premier_us, d->premier_us};
    }
    if (t.size() > 1 && t.front() == '@') {
        const std::string secondes(t.substr(1));
        if (secondes.find_first_not_of("0123456789.") != std::string::npos) {
            return std::nullopt;
        }
        const auto s = lire_nombre(secondes);
        if (!s || *s > 9e12) {
            return std::nullopt;
        }
        return instant(static_cast<std::int64_t>(std::llround(*s * 1e6)));
    }
    const auto relatif = [&](std::string_view duree, int sens) -> std::optional<date_saisie> {
        const auto d = duree_ecrite(duree);
        return d ? instant(maintenant_us + sens * *d) : std::nullopt;
    };
    if (t.size() > 1 && (t.front() == '-' || t.front() == '+')) {
        return relatif(t.substr(1), t.front() == '-' ? -1 : 1);
    }
    if (t.starts_with(avant_fr)) {
        return relatif(t.substr(avant_fr.size()), -1);
    }
    if (t.starts_with(apres_fr)) {
        return relatif(t.substr(apres_fr.size()), 1);
    }
    if (t.ends_with(avant_en)) {
        return relatif(t.substr(0, t.size() - avant_en.size()), -1);
    }
    return date_et_heure(t, aujourdhui);
}
