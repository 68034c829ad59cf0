// The clock chip: date text to registers, registers to French date text, and the bit helper.
#include <array>
#include <cstdint>
#include <ctime>

#include "tests/banc.h"
#include "board/board.h"
#include "node/devices/tobin.h"
#include "node/quento.h"

namespace {

using registres = horloge_arretee::registres;

// Runs Quento's two clock routines against a simulated chip whose seven registers the test can
// fill and inspect. ecrire sends a date text to the chip and returns the registers it leaves; lire
// goes the other way, from given registers to text. Both helpers open a handle and release it
// before returning, so a table of cases can call them in a loop. The failure tests use the board's
// journal as well, which records register accesses with their results.
class horloge_test : public banc {
protected:
    // The registers are filled with 0xAA before the write, a value no expected date in these tests
    // contains, so a register that was left alone shows up in the returned contents.
    registres ecrire(const std::string& date) {
        const int h = wiringPiI2CSetup(adresse_horloge);
        horloge->regler({0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
        quento.ecriture_RTC(h, date);
        liberation_i2c(h);
        return horloge->contenu();
    }
    // The registers are loaded before recup_date is called, and the handle is released after the
    // text has been taken.
    std::string lire(const registres& contenu) {
        horloge->regler(contenu);
        const int h = wiringPiI2CSetup(adresse_horloge);
        std::string texte = quento.recup_date(h);
        liberation_i2c(h);
        return texte;
    }
    Quento quento;
};

// Must stay equal to the fill pattern in ecrire: the refusal tests take this value to mean that no
// register changed.
constexpr registres inchange{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

// Checks the journal and not just the final contents, so the order counts too: seconds, minutes,
// hours, weekday, day, month, year. Here 14 hours becomes 0x14, Mon becomes 1 and 2016 keeps only
// 0x16.
TEST_F(horloge_test, une_date_ctime_s_ecrit_en_sept_registres_dans_l_ordre) {
    const int h = wiringPiI2CSetup(adresse_horloge);
    quento.ecriture_RTC(h, "Mon Sep  5 14:03:07 2016\n");
    EXPECT_EQ(ecritures(adresse_horloge),
              (std::vector<std::pair<int, int>>{
                  {0, 0x07}, {1, 0x03}, {2, 0x14}, {3, 0x01}, {4, 0x05}, {5, 0x09}, {6, 0x16}}));
}

// The newline that ctime puts at the end is the 25th character; without it the same registers must
// result.
TEST_F(horloge_test, les_vingt_quatre_premiers_caracteres_suffisent) {
    EXPECT_EQ(ecrire("Mon Sep  5 14:03:07 2016"), (registres{0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16}));
}

// The month is held as the register value, in BCD, so October is 0x10 and not 0x0A.
struct cas_nom {
    const char* date;
    int jour_semaine;
    int mois;
};

// The weekday number must come from the name in the text, not from the calendar: 1 February 2024
// was a Thursday, yet the case says Tue and expects 2.
TEST_F(horloge_test, chaque_jour_et_chaque_mois_a_son_numero) {
    const cas_nom cas[] = {
        {"Mon Jan  1 00:00:00 2024", 1, 0x01}, {"Tue Feb  1 00:00:00 2024", 2, 0x02},
        {"Wed Mar  1 00:00:00 2024", 3, 0x03}, {"Thu Apr  1 00:00:00 2024", 4, 0x04},
        {"Fri May  1 00:00:00 2024", 5, 0x05}, {"Sat Jun  1 00:00:00 2024", 6, 0x06},
        {"Sun Jul  1 00:00:00 2024", 7, 0x07}, {"Mon Aug  1 00:00:00 2024", 1, 0x08},
        {"Mon Sep  1 00:00:00 2024", 1, 0x09}, {"Mon Oct  1 00:00:00 2024", 1, 0x10},
        {"Mon Nov  1 00:00:00 2024", 1, 0x11}, {"Mon Dec  1 00:00:00 2024", 1, 0x12},
    };
    for (const auto& c : cas) {
        const auto contenu = ecrire(c.date);
        EXPECT_EQ(contenu[3], c.jour_semaine) << c.date;
        EXPECT_EQ(contenu[5], c.mois) << c.date;
    }
}

// Two decimal digits go into the two halves of a byte, so 59 is written as 0x59. Only the last two
// digits of the year are kept: 2099 gives 0x99 and 2000 gives 0x00.
TEST_F(horloge_test, les_champs_numeriques_s_ecrivent_en_bcd) {
    const struct {
        const char* date;
        registres attendu;
    } cas[] = {
        {"Sun Dec 31 23:59:59 2099", {0x59, 0x59, 0x23, 0x07, 0x31, 0x12, 0x99}},
        {"Sat Jan  1 00:00:00 2000", {0x00, 0x00, 0x00, 0x06, 0x01, 0x01, 0x00}},
        {"Thu Feb 12 20:10:30 2026", {0x30, 0x10, 0x20, 0x04, 0x12, 0x02, 0x26}},
        // every tens digit of the year counts
        {"Sun Jan  1 00:00:00 2045", {0x00, 0x00, 0x00, 0x07, 0x01, 0x01, 0x45}},
        {"Wed Jan  1 00:00:00 2070", {0x00, 0x00, 0x00, 0x03, 0x01, 0x01, 0x70}},
        // a leap second
        {"Sat Dec 31 23:59:60 2016", {0x60, 0x59, 0x23, 0x06, 0x31, 0x12, 0x16}},
        // a day written with a leading zero is still a day
        {"Mon Sep 05 14:03:07 2016", {0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16}},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(ecrire(c.date), c.attendu) << c.date;
    }
}

// The bounds are the starts of 2000 and 2100 in UTC, the end excluded, so the two-digit year never
// wraps within the walk. The text comes from ctime, which uses local time, while the expected
// fields come from gmtime_r; they agree only when the process runs in UTC.
TEST_F(horloge_test, tout_texte_de_ctime_s_ecrit_tel_quel) {
    // A walk through a century, with a stride that visits every field's values; with a 32-bit
    // time_t (armhf), as far as it goes.
    for (std::int64_t seconde = 946684800; seconde < 4102444800; seconde += 86400 * 37 + 3600 * 5 + 60 * 7 + 11) {
        const auto t = static_cast<std::time_t>(seconde);
        // A value that does not survive the cast is past what time_t can hold, and the walk ends
        // there instead of testing a wrapped date.
        if (static_cast<std::int64_t>(t) != seconde) {
            break;
        }
        std::tm champs{};
        gmtime_r(&t, &champs);
        // For example 59 gives 5 * 16 + 9 = 89, which is 0x59.
        const auto bcd = [](int v) { return static_cast<std::uint8_t>((v / 10) * 16 + v % 10); };
        // struct tm needs three adjustments: Sunday is 0 there but 7 in the chip, months start at
        // 0, and years count from 1900, so 2016 is 116 and 116 % 100 gives 16.
        const registres attendu{bcd(champs.tm_sec), bcd(champs.tm_min), bcd(champs.tm_hour),
                                static_cast<std::uint8_t>(champs.tm_wday == 0 ? 7 : champs.tm_wday),
                                bcd(champs.tm_mday), bcd(champs.tm_mon + 1), bcd(champs.tm_year % 100)};
        ASSERT_EQ(ecrire(std::ctime(&t)), attendu) << std::ctime(&t);
    }
}

// The whole text has to be checked before the first write. In "20x6" the bad character is in the
// last field, yet the seconds register, written first for a good date, must still hold 0xAA.
// Second 61 is refused where 60 is accepted above.
TEST_F(horloge_test, un_texte_qui_n_est_pas_une_date_ne_touche_pas_l_horloge) {
    const char* cas[] = {
        "",
        "Mon Sep  5 14:03:07 201",    // 23 characters
        "Xyz Sep  5 14:03:07 2016",   // unknown weekday
        "Mxx Sep  5 14:03:07 2016",
        "Mon Sxp  5 14:03:07 2016",   // unknown month
        "mon sep  5 14:03:07 2016",
        "Mon Sep  x 14:03:07 2016",   // non-digits where digits stand
        "Mon Sep  5 1a:03:07 2016",
        "Mon Sep  5 14:0 :07 2016",
        "Mon Sep  5 14:03: 7 2016",
        "Mon Sep  5 14:03:07 20x6",
        "Mon Sep  5 14:03:07 2 16",
        "Mon Sep    14:03:07 2016",   // a day of spaces
        "Mon Sep  0 14:03:07 2016",   // out of range
        "Mon Sep 32 14:03:07 2016",
        "Mon Sep  5 24:03:07 2016",
        "Mon Sep  5 14:60:07 2016",
        "Mon Sep  5 14:03:61 2016",
    };
    for (const char* date : cas) {
        EXPECT_EQ(ecrire(date), inchange) << "\"" << date << "\"";
    }
}

// Twenty-four ff characters are what a date transfer yields when none of its bytes arrive. The
// length is right, so the content has to cause the refusal, and the journal confirms that no write
// was even tried.
TEST_F(horloge_test, un_transfert_en_delai_depasse_laisse_l_horloge_comme_elle_etait) {
    EXPECT_EQ(ecrire(std::string(24, ff)), inchange);
    EXPECT_TRUE(ecritures(adresse_horloge).empty());
}

// Numbers are printed without leading zeros, so year 0x00 reads as 0. An hour register of 0xD4
// loses its two top bits and becomes 0x14, hence 14, while seconds of 0x87 give 8 * 10 + 7 = 87.
// The comparison is exact, including the case of the weekday's first letter.
TEST_F(horloge_test, les_registres_se_lisent_en_date_francaise) {
    const struct {
        registres contenu;
        const char* texte;
    } cas[] = {
        {{0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16}, "Lundi 5/9/16 14:3:7"},
        {{0x59, 0x59, 0x23, 0x02, 0x31, 0x12, 0x99}, "mardi 31/12/99 23:59:59"},
        {{0x00, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00}, "Mercredi 1/1/0 0:0:0"},
        {{0x10, 0x20, 0x09, 0x04, 0x10, 0x10, 0x45}, "Jeudi 10/10/45 9:20:10"},
        {{0x00, 0x00, 0x12, 0x05, 0x01, 0x01, 0x00}, "Vendredi 1/1/0 12:0:0"},
        {{0x00, 0x00, 0x00, 0x06, 0x01, 0x01, 0x00}, "Samedi 1/1/0 0:0:0"},
        {{0x00, 0x00, 0x00, 0x07, 0x01, 0x01, 0x00}, "Dimanche 1/1/0 0:0:0"},
        // a weekday out of 1..7 leaves an empty name before the space
        {{0x07, 0x03, 0x14, 0x00, 0x05, 0x09, 0x16}, " 5/9/16 14:3:7"},
        {{0x07, 0x03, 0x14, 0x08, 0x05, 0x09, 0x16}, " 5/9/16 14:3:7"},
        // the seconds' top bit counts as eighty
        {{0x87, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16}, "Lundi 5/9/16 14:3:87"},
        // the hours' bits 6 and 7 are not part of the hour
        {{0x07, 0x03, 0xD4, 0x01, 0x05, 0x09, 0x16}, "Lundi 5/9/16 14:3:7"},
        {{0x07, 0x03, 0x23, 0x01, 0x05, 0x09, 0x16}, "Lundi 5/9/16 23:3:7"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(lire(c.contenu), c.texte);
    }
}

// The returned text is ignored here; only the register numbers in the journal matter.
TEST_F(horloge_test, la_lecture_prend_les_sept_registres_dans_l_ordre) {
    lire({0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16});
    std::vector<int> lus;
    for (const auto& e : carte.entrees(genre_entree::lecture_registre)) {
        lus.push_back(e.registre);
    }
    EXPECT_EQ(lus, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

// The registers hold a good date, so only the failing reads can explain the empty text.
TEST_F(horloge_test, une_lecture_en_echec_donne_le_texte_vide) {
    carte.echec_lectures_i2c(adresse_horloge);
    EXPECT_EQ(lire({0x07, 0x03, 0x14, 0x01, 0x05, 0x09, 0x16}), "");
}

TEST_F(horloge_test, une_horloge_absente_donne_le_texte_vide_et_n_ecrit_rien) {
    carte.debrancher_i2c(adresse_horloge);
    const int h = wiringPiI2CSetup(adresse_horloge);
    EXPECT_EQ(quento.recup_date(h), "");
    quento.ecriture_RTC(h, "Mon Sep  5 14:03:07 2016");  // the writes fail without trace
    for (const auto& e : carte.entrees(genre_entree::ecriture_registre)) {
        EXPECT_EQ(e.resultat, -1);
    }
}

// A device that answers one fixed byte at every register but one, which fails.
class registre_defaillant : public peripherique_i2c {
public:
    // The answer 0x01 is valid in all seven date fields, which leaves the failing register as the
    // only reason for an empty text.
    explicit registre_defaillant(int en_echec) : en_echec_(en_echec) {}
    int lire_octet(int registre) override { return registre == en_echec_ ? -1 : 0x01; }
    bool ecrire_octet(int, int) override { return true; }

private:
    int en_echec_;
};

TEST_F(horloge_test, une_seule_lecture_en_echec_suffit_au_texte_vide) {
    for (int registre = 0; registre < 7; ++registre) {
        carte.brancher_i2c(adresse_horloge, std::make_shared<registre_defaillant>(registre));
        // Without this the journal would still hold the reads of the previous pass and the
        // comparison below would fail.
        carte.oublier_journal();
        const int h = wiringPiI2CSetup(adresse_horloge);
        EXPECT_EQ(quento.recup_date(h), "") << "register " << registre;
        // The reads after the failed one are still made, in order.
        std::vector<std::pair<int, int>> lus;
        for (const auto& e : carte.entrees(genre_entree::lecture_registre)) {
            lus.emplace_back(e.registre, e.resultat);
        }
        std::vector<std::pair<int, int>> attendus;
        for (int r = 0; r < 7; ++r) {
            attendus.emplace_back(r, r == registre ? -1 : 0x01);
        }
        EXPECT_EQ(lus, attendus) << "register " << registre;
        liberation_i2c(h);
    }
    // Register 99 is outside 0 to 6, so no read fails. This control shows that the device does
    // give a date when nothing goes wrong.
    carte.brancher_i2c(adresse_horloge, std::make_shared<registre_defaillant>(99));
    const int h = wiringPiI2CSetup(adresse_horloge);
    EXPECT_EQ(quento.recup_date(h), "Lundi 1/1/1 1:1:1");
}

// Bits come out lowest first: 0x14 is 00010100 in binary and gives 0, 0, 1, 0, 1, 0, 0, 0. The
// count may exceed the width of int, and a count of 0 must write nothing.
TEST(tobin_test, donne_les_bits_du_moins_significatif_au_plus_significatif) {
    const struct {
        int valeur;
        int nombre;
        std::vector<int> bits;
    } cas[] = {
        {0x14, 8, {0, 0, 1, 0, 1, 0, 0, 0}},
        {0xD4, 8, {0, 0, 1, 0, 1, 0, 1, 1}},
        {0, 3, {0, 0, 0}},
        {5, 2, {1, 0}},
        {-1, 16, std::vector<int>(16, 1)},
        {1, 0, {}},
        // the shift is arithmetic: a negative value goes on giving its sign bit
        {-2, 40, [] { std::vector<int> b(40, 1); b[0] = 0; return b; }()},
        {0x40000000, 33, [] { std::vector<int> b(33, 0); b[30] = 1; return b; }()},
    };
    for (const auto& c : cas) {
        // The guard holds 7, which no bit can equal, so a write one place too far is noticed.
        std::vector<int> bits(c.bits.size() + 1, 7);  // one guard element past the count
        tobin(c.valeur, c.nombre, bits.data());
        EXPECT_EQ(std::vector<int>(bits.begin(), bits.end() - 1), c.bits) << c.valeur;
        EXPECT_EQ(bits.back(), 7) << "wrote past the count for " << c.valeur;
    }
}

}  // namespace
