// Pauses and the wall clock. No test sleeps: the deadline arithmetic is checked on its own.
#include "board/linux/temps.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "board/board.h"

namespace {

TEST(echeance_pause_test, les_nanosecondes_restent_sous_la_seconde) {
    struct cas {
        timespec depart;
        unsigned millisecondes;
        timespec attendue;
    };
    for (const cas& essai : {
             cas{{0, 0}, 0, {0, 0}},
             cas{{10, 250'000'000}, 100, {10, 350'000'000}},
             cas{{1, 999'999'999}, 1, {2, 999'999}},
             cas{{5, 500'000'000}, 1500, {7, 0}},
             cas{{3, 0}, 3000, {6, 0}},
             cas{{0, 999'000'000}, UINT_MAX, {4'294'968, 294'000'000}},
         }) {
        const timespec obtenue = temps::echeance_apres(essai.depart, essai.millisecondes);
        EXPECT_EQ(obtenue.tv_sec, essai.attendue.tv_sec) << essai.millisecondes;
        EXPECT_EQ(obtenue.tv_nsec, essai.attendue.tv_nsec) << essai.millisecondes;
    }
}

TEST(horloge_test, heure_systeme_est_celle_du_noyau) {
    const std::time_t avant = std::time(nullptr);
    const std::time_t lue = heure_systeme();
    const std::time_t apres = std::time(nullptr);
    EXPECT_LE(avant, lue);
    EXPECT_LE(lue, apres);
    delay(0);  // a deadline already reached: returns at once
}

}  // namespace
