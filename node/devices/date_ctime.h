// Reading the fields of a date text in the layout ctime writes: "Mon Sep  5 14:03:07 2016\n".
#pragma once

#include <optional>
#include <string_view>

struct champs_date {
    int secondes;      // 0..60
    int minutes;       // 0..59
    int heures;        // 0..23
    int jour_semaine;  // 1 (Monday)..7 (Sunday)
    int jour;          // 1..31
    int mois;          // 1..12
    int annee;         // 0..99, within the century
};

// The fields of the first 24 characters, or nothing when they are not a date: too short, an
// unknown weekday or month name, a non-digit where a digit stands (the day's tens may be a
// space) or a value out of range. A transfer that timed out (bytes 0xFF) is not a date.
std::optional<champs_date> lire_date_ctime(std::string_view texte);
