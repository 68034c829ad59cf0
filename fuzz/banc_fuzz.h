// The bench a fuzz target runs the node on: the tests' single board (banc/banc_carte.h), the
// fuzz input read as a module's bytes at times, and checks that stop the run loudly so that the
// fuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "banc/banc_carte.h"

// A broken promise ends the run with abort(): libFuzzer and the replay both report it, with the
// input that led there.
[[noreturn]] inline void promesse_rompue(const char* condition, const char* fichier, int ligne) {
    std::fprintf(stderr, "%s:%d: promesse rompue : %s\n", fichier, ligne, condition);
    std::abort();
}

#define EXIGER(condition) \
    ((condition) ? static_cast<void>(0) : promesse_rompue(#condition, __FILE__, __LINE__))

// The fuzz input, read from the front; past its end every byte reads as 0.
class entree_fuzz {
public:
    entree_fuzz(const std::uint8_t* donnees, std::size_t taille)
        : donnees_(donnees), reste_(taille) {}

    bool vide() const { return reste_ == 0; }
    std::size_t reste() const { return reste_; }

    std::uint8_t octet() {
        if (reste_ == 0) {
            return 0;
        }
        --reste_;
        return *donnees_++;
    }

    // Up to `nombre` bytes, fewer at the end of the input.
    std::string octets(std::size_t nombre) {
        const std::size_t pris = nombre < reste_ ? nombre : reste_;
        std::string texte(reinterpret_cast<const char*>(donnees_), pris);
        donnees_ += pris;
        reste_ -= pris;
        return texte;
    }

    std::string tout() { return octets(reste_); }

private:
    const std::uint8_t* donnees_;
    std::size_t reste_;
};

// What the module keeps sending once the scripted bytes are over: every status text a wait of
// the node looks for, again and again, so that every operation ends in virtual time. A wait
// that has not ended after this many repeats never will: that is a fault, not a slow input.
inline constexpr std::string_view octets_secours = "Connected\r\nMLDP\r\ndeco";
inline constexpr instant periode_secours = secondes(1);
inline constexpr unsigned repetitions_secours_max = 2000;

// The gap before a scripted chunk of bytes, from one input byte: 0-199 in steps of 10 ms (a
// module's answers and line times), 200-255 from 2 s to 57 s (beyond the port's 10 s time-out).
inline instant ecart_depuis_octet(std::uint8_t octet) {
    constexpr std::uint8_t debut_secondes = 200;
    return octet < debut_secondes ? millisecondes(10 * octet)
                                  : secondes(2 + (octet - debut_secondes));
}

class banc_fuzz : public banc_carte {
public:
    // The rest of the input as the module's bytes: chunks of [gap][length][bytes], each chunk
    // reaching the port its gap after the one before; then, `attente_secours` later, the
    // repeated status texts.
    void scripter_module(entree_fuzz& entree, instant attente_secours) {
        instant quand = 0;
        while (!entree.vide()) {
            quand += ecart_depuis_octet(entree.octet());
            module.a(quand, entree.octets(entree.octet()));
        }
        planifier_secours(quand + attente_secours);
    }

private:
    void planifier_secours(instant quand) {
        ordo.planifier(quand, [this, quand] {
            EXIGER(++repetitions_secours_ <= repetitions_secours_max);
            carte.livrer(octets_secours);
            planifier_secours(quand + periode_secours);
        });
    }

    unsigned repetitions_secours_ = 0;
};

// The journal's serial traffic (reads, sends, flushes), walked in order to check what the node
// did against what the module sent.
class trafic_serie {
public:
    // The whole journal, or its entries [debut, fin).
    explicit trafic_serie(const carte_simulee& carte, std::size_t debut = 0,
                          std::size_t fin = std::string::npos) {
        const auto& journal = carte.journal();
        for (std::size_t i = debut; i < journal.size() && i < fin; ++i) {
            const auto& e = journal[i];
            if (e.genre == genre_entree::lecture || e.genre == genre_entree::envoi ||
                e.genre == genre_entree::vidage) {
                entrees_.push_back(e);
            }
        }
    }

    bool fini() const { return position_ == entrees_.size(); }

    bool prendre_vidage() { return prendre(genre_entree::vidage) != nullptr; }

    // The next entry is this exact send.
    bool prendre_envoi(std::string_view texte) {
        const auto* e = prendre(genre_entree::envoi);
        return e != nullptr && e->texte == texte;
    }

    // The text of the next send; none if the next entry is not a send.
    const entree_journal* prendre_un_envoi() { return prendre(genre_entree::envoi); }

    // Every read up to the next send or flush: byte 0..255, or -1 for a time-out.
    std::vector<int> prendre_lectures() {
        std::vector<int> lues;
        while (position_ < entrees_.size() && entrees_[position_].genre == genre_entree::lecture) {
            lues.push_back(entrees_[position_++].resultat);
        }
        return lues;
    }

private:
    const entree_journal* prendre(genre_entree genre) {
        if (position_ == entrees_.size() || entrees_[position_].genre != genre) {
            return nullptr;
        }
        return &entrees_[position_++];
    }

    std::vector<entree_journal> entrees_;
    std::size_t position_ = 0;
};

// How a wait of the node for `attendu` must go over the reads `lues`, from `debut`: the hunt
// for the first character drops anything else and starts again after a time-out; a mismatch or
// a time-out in the rest drops the bytes read so far and starts the hunt again after them.
// Returns where the wait ends (just after its last read), or npos if the reads never show it.
inline std::size_t fin_attente(const std::vector<int>& lues, std::size_t debut,
                               std::string_view attendu) {
    if (attendu.empty()) {
        return debut;
    }
    std::size_t i = debut;
    for (;;) {
        while (i < lues.size() && lues[i] != static_cast<unsigned char>(attendu[0])) {
            ++i;
        }
        if (i == lues.size()) {
            return std::string::npos;
        }
        ++i;
        std::size_t vus = 1;
        while (vus < attendu.size() && i < lues.size() &&
               lues[i] == static_cast<unsigned char>(attendu[vus])) {
            ++i;
            ++vus;
        }
        if (vus == attendu.size()) {
            return i;
        }
        if (i == lues.size()) {
            return std::string::npos;
        }
        ++i;  // the byte that broke the match is gone with it
    }
}

// Reads as the node stores them: a time-out becomes the byte 0xFF.
inline std::string octets_lus(const std::vector<int>& lues, std::size_t debut, std::size_t nombre) {
    std::string texte;
    for (std::size_t i = debut; i < debut + nombre && i < lues.size(); ++i) {
        texte += static_cast<char>(static_cast<unsigned char>(lues[i]));
    }
    return texte;
}

inline std::string jusqu_au_premier_zero(const std::string& octets) {
    return octets.substr(0, octets.find('\0'));
}

// The scan-and-connect step in the traffic: flush, "f", "x", exactly 23 reads, the connect
// command with scan reply bytes 5-16 (stopping at a zero byte, as a C string does). Returns the
// connection report the node must have made of those bytes: the address, the time-out flag
// ('1' exactly when an address byte is 0xFF) and bytes 20-22, cut at a zero byte.
inline std::string verifier_scan(trafic_serie& trafic) {
    constexpr std::size_t taille_scan = 23;
    EXIGER(trafic.prendre_vidage());
    EXIGER(trafic.prendre_envoi("f\r"));
    EXIGER(trafic.prendre_envoi("x\r"));
    const auto lues = trafic.prendre_lectures();
    EXIGER(lues.size() == taille_scan);
    const std::string reponse = octets_lus(lues, 0, taille_scan);
    const std::string adresse = reponse.substr(5, 12);
    const char drapeau = adresse.find('\xFF') != std::string::npos ? '1' : '0';
    EXIGER(trafic.prendre_envoi(jusqu_au_premier_zero("E,0," + adresse + "\r")));
    const std::string rapport = jusqu_au_premier_zero(adresse + drapeau + reponse.substr(20, 3));
    EXIGER(rapport.size() <= 16);
    return rapport;
}

// The central's set-up in the traffic: a flush and its five commands, nothing read.
inline void verifier_initialisation_centrale(trafic_serie& trafic) {
    EXIGER(trafic.prendre_vidage());
    for (const char* commande : {"sb,4\r", "sf,1\r", "ss,00000000\r", "sr,92000000\r", "r,1\r"}) {
        EXIGER(trafic.prendre_envoi(commande));
    }
}

// The central's payload exchange in the traffic: the wait for "MLDP", six reads, "deco".
// Returns the received text the node must have made of them, cut at a zero byte.
inline std::string verifier_reception(trafic_serie& trafic) {
    constexpr std::size_t taille_charge = 6;
    const auto lues = trafic.prendre_lectures();
    const std::size_t fin = fin_attente(lues, 0, "MLDP");
    EXIGER(fin != std::string::npos && fin + taille_charge == lues.size());
    EXIGER(trafic.prendre_envoi("deco"));
    return jusqu_au_premier_zero(octets_lus(lues, fin, taille_charge));
}
