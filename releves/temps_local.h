// Times of quento-releves: the dates it prints, in local time with the offset of that instant,
// so that both daylight-saving changes and a clock set back read right. Durations (--verifier) are read as every program reads them.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "commun/date_iso.h"
#include "commun/valeurs.h"

// The local calendar fields of an instant (localtime_r).
std::tm champs_locaux(std::int64_t instant_us);
// "2026-12-25 06:00:07 +0100", for the table.
std::string date_lisible(std::int64_t instant_us);
// "3 j 2 h", "2 h 5 min", "12 min", "40 s": how long ago, to the two largest units.
std::string duree_lisible(std::int64_t duree_us);

// Local midnight at or before an instant, and that of the day after: the picture's day ticks.
std::int64_t minuit_local(std::int64_t instant_us);
std::int64_t minuit_suivant(std::int64_t minuit_us);
// Local hour of an instant (0-23), and the local instant of hour h of the day of a midnight.
int heure_locale(std::int64_t instant_us);
std::int64_t heure_du_jour(std::int64_t minuit_us, int heure);
// Day and month of an instant in local time, for labels: "25/12", and "déc. 2026".
std::string jour_mois(std::int64_t instant_us);
std::string mois_annee(std::int64_t instant_us);
// The first day of the month of a local midnight, and of the next month.
std::int64_t debut_mois(std::int64_t instant_us);
std::int64_t mois_suivant(std::int64_t debut_us);
// The start of the local hour holding an instant, and the month (0 for January) of an instant:
// the picture's columns are whole local hours or days, its long axis names every n-th month.
std::int64_t debut_heure_locale(std::int64_t instant_us);
int mois_local(std::int64_t instant_us);
// "lundi 1er janvier 2024" and "6 h 05" ("6 h" on the hour), for the picture's title and ticks.
std::string jour_en_lettres(std::int64_t instant_us);
std::string heure_minute(std::int64_t instant_us);
