#include "releves/temps_local.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

constexpr std::int64_t us_par_s = 1000000;

std::tm local(std::int64_t instant_us) {
    return champs_locaux(instant_us);
}

// Local calendar time to an instant; tm_isdst = -1 lets the zone say whether summer time holds.
std::optional<std::int64_t> instant_local(int annee, int mois, int jour, int heure, int minute, int seconde) {
    if (mois < 1 || mois > 12 || jour < 1 || jour > 31 || heure > 23 || minute > 59 || seconde > 60) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = annee - 1900;
    tm.tm_mon = mois - 1;
    tm.tm_mday = jour;
    tm.tm_hour = heure;
    tm.tm_min = minute;
    tm.tm_sec = seconde;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime moves 31 February to March: a day the month does not have is no date.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != jour || tm.tm_mon != mois - 1) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(t) * us_par_s;
}

// "+0100": the table's offset (the ISO one, with its colon, is commun/date_iso's).
std::string decalage(const std::tm& tm) {
    const int minutes = static_cast<int>(tm.tm_gmtoff / 60);
    const int absolu = (minutes < 0 ? -minutes : minutes) % (100 * 60);
    char texte[32];
    std::snprintf(texte, sizeof texte, "%c%02d%02d", minutes < 0 ? '-' : '+', absolu / 60, absolu % 60);
    return texte;
}

}  // namespace

std::tm champs_locaux(std::int64_t instant_us) {
    // Floor, not truncation: an instant before the epoch belongs to the second before.
    std::time_t secondes = static_cast<std::time_t>(instant_us / us_par_s - (instant_us % us_par_s < 0 ? 1 : 0));
    std::tm tm{};
    localtime_r(&secondes, &tm);
    return tm;
}

std::string date_lisible(std::int64_t instant_us) {
    const std::tm tm = local(instant_us);
    char texte[64];
    std::snprintf(texte, sizeof texte, "%04d-%02d-%02d %02d:%02d:%02d ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return texte + decalage(tm);
}

std::string duree_lisible(std::int64_t duree_us) {
    const bool negative = duree_us < 0;
    std::int64_t s = (negative ? -duree_us : duree_us) / us_par_s;
    const std::int64_t j = s / 86400, h = s / 3600 % 24, m = s / 60 % 60;
    s %= 60;
    std::string texte = negative ? "-" : "";
    if (j > 0) {
        return texte + std::to_string(j) + " j " + std::to_string(h) + " h";
    }
    if (h > 0) {
        return texte + std::to_string(h) + " h " + std::to_string(m) + " min";
    }
    if (m > 0) {
        return texte + std::to_string(m) + " min";
    }
    return texte + std::to_string(s) + " s";
}

std::int64_t minuit_local(std::int64_t instant_us) {
    const std::tm tm = local(instant_us);
    const auto minuit = instant_local(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0);
    return minuit ? *minuit : instant_us;
}

std::int64_t minuit_suivant(std::int64_t minuit_us) {
    // 25 hours on: past the next midnight whatever summer time does that day.
    return minuit_local(minuit_us + 25 * 3600 * us_par_s);
}

int heure_locale(std::int64_t instant_us) {
    return local(instant_us).tm_hour;
}

std::int64_t heure_du_jour(std::int64_t minuit_us, int heure) {
    const std::tm tm = local(minuit_us);
    const auto t = instant_local(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, heure, 0, 0);
    return t ? *t : minuit_us + heure * 3600 * us_par_s;
}

std::string jour_mois(std::int64_t instant_us) {
    const std::tm tm = local(instant_us);
    char texte[16];
    std::snprintf(texte, sizeof texte, "%02d/%02d", tm.tm_mday, tm.tm_mon + 1);
    return texte;
}

std::string mois_annee(std::int64_t instant_us) {
    static constexpr const char* noms[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                           "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    const std::tm tm = local(instant_us);
    return std::string(noms[tm.tm_mon]) + " " + std::to_string(tm.tm_year + 1900);
}

std::int64_t debut_mois(std::int64_t instant_us) {
    const std::tm tm = local(instant_us);
    const auto t = instant_local(tm.tm_year + 1900, tm.tm_mon + 1, 1, 0, 0, 0);
    return t ? *t : instant_us;
}

std::int64_t mois_suivant(std::int64_t debut_us) {
    return debut_mois(debut_us + 32 * 86400 * us_par_s);
}

std::int64_t debut_heure_locale(std::int64_t instant_us) {
    const std::tm tm = local(instant_us);
    const std::int64_t secondes = instant_us / us_par_s - (instant_us % us_par_s < 0 ? 1 : 0);
    return (secondes - tm.tm_min * 60 - tm.tm_sec) * us_par_s;
}

int mois_local(std::int64_t instant_us) {
    return local(instant_us).tm_mon;
}

std::string jour_en_lettres(std::int64_t instant_us) {
    static constexpr const char* jours[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    static constexpr const char* mois[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                           "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    const std::tm tm = local(instant_us);
    return std::string(jours[tm.tm_wday]) + " " + std::to_string(tm.tm_mday) + (tm.tm_mday == 1 ? "er " : " ") +
           mois[tm.tm_mon] + " " + std::to_string(tm.tm_year + 1900);
}

std::string heure_minute(std::int64_t instant_us) {
    const std::tm tm = local(instant_us);
    char texte[16];
    if (tm.tm_min == 0) {
        std::snprintf(texte, sizeof texte, "%d h", tm.tm_hour);
    } else {
        std::snprintf(texte, sizeof texte, "%d h %02d", tm.tm_hour, tm.tm_min);
    }
    return texte;
}
