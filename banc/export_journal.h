// Journal export text written the way journalctl -o export writes it, for the tests: one entry
// per call, binary fields for the messages that are not plain text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct entree_export {
    std::int64_t instant_us = 0;
    std::string invocation;
    std::string message;
    std::uint64_t numero = 0;
    std::string sequence = "5eb0c5e0f2b94b0c9a5e1d2c3b4a5f60";
    std::string demarrage = "0b0f0e0d0c0b0a090807060504030201";
    std::string unite = "quento-centrale.service";
    std::string coupure;  // _LINE_BREAK, when the line did not end with a line feed
    std::string commande = "quento-centrale";  // _COMM: echo for the unit's end marker
    int pid = 1234;
    int uid = 61234;  // a dynamic user
};

// A field as the export format writes it: NAME=value, or NAME, its length and its bytes when the
// value holds a control byte or is not UTF-8 (any byte at or above 0x80 here, for simplicity).
inline std::string champ_export(std::string_view nom, std::string_view valeur, bool binaire) {
    std::string texte(nom);
    if (!binaire) {
        texte += '=';
        texte.append(valeur);
        texte += '\n';
        return texte;
    }
    texte += '\n';
    std::uint64_t longueur = valeur.size();
    for (int i = 0; i < 8; ++i) {
        texte += static_cast<char>((longueur >> (8 * i)) & 0xff);
    }
    texte.append(valeur);
    texte += '\n';
    return texte;
}

inline bool texte_simple(std::string_view valeur) {
    for (const char c : valeur) {
        const auto o = static_cast<unsigned char>(c);
        if ((o < 0x20 && o != '\t') || o == 0x7f) {
            return false;
        }
    }
    return true;
}

inline bool utf8_valide(std::string_view valeur) {
    std::size_t i = 0;
    while (i < valeur.size()) {
        const auto o = static_cast<unsigned char>(valeur[i]);
        const std::size_t suite = o < 0x80 ? 0 : (o >> 5) == 6 ? 1 : (o >> 4) == 14 ? 2 : (o >> 3) == 30 ? 3 : 4;
        if (suite == 4 || i + suite >= valeur.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= suite; ++k) {
            if ((static_cast<unsigned char>(valeur[i + k]) >> 6) != 2) {
                return false;
            }
        }
        i += suite + 1;
    }
    return true;
}

inline std::string curseur_export(const entree_export& e) {
    char numero[32];
    std::snprintf(numero, sizeof numero, "%llx", static_cast<unsigned long long>(e.numero));
    return "s=" + e.sequence + ";i=" + numero + ";b=" + e.demarrage + ";m=1;t=1;x=1";
}

inline std::string texte_export(const entree_export& e, bool avec_curseur = true) {
    std::string texte;
    if (avec_curseur) {
        texte += champ_export("__CURSOR", curseur_export(e), false);
    }
    texte += champ_export("__REALTIME_TIMESTAMP", std::to_string(e.instant_us), false);
    texte += champ_export("__MONOTONIC_TIMESTAMP", std::to_string(e.numero * 1000 + 1), false);
    texte += champ_export("_BOOT_ID", e.demarrage, false);
    // The fields journald adds to a line of a service's standard output, as it writes them.
    texte += champ_export("_TRANSPORT", "stdout", false);
    texte += champ_export("PRIORITY", "6", false);
    texte += champ_export("SYSLOG_FACILITY", "3", false);
    texte += champ_export("SYSLOG_IDENTIFIER", e.commande, false);
    texte += champ_export("_PID", std::to_string(e.pid), false);
    texte += champ_export("_UID", std::to_string(e.uid), false);
    texte += champ_export("_GID", std::to_string(e.uid), false);
    texte += champ_export("_COMM", e.commande, false);
    texte += champ_export("_EXE", e.commande == "echo" ? "/usr/bin/echo" : "/usr/bin/quento-centrale", false);
    texte += champ_export("_CMDLINE", e.commande == "echo" ? "/bin/echo fin_execution" : "/usr/bin/quento-centrale",
                          false);
    texte += champ_export("_CAP_EFFECTIVE", "0", false);
    texte += champ_export("_SYSTEMD_CGROUP", "/system.slice/quento-centrale.service", false);
    texte += champ_export("_SYSTEMD_SLICE", "system.slice", false);
    texte += champ_export("_MACHINE_ID", "a1b2c3d4e5f60718293a4b5c6d7e8f90", false);
    texte += champ_export("_HOSTNAME", "centrale", false);
    texte += champ_export("_NAMESPACE", "quento", false);
    texte += champ_export("_STREAM_ID", e.invocation.empty() ? "0" : e.invocation.substr(0, 16) + e.commande.substr(0, 4), false);
    if (!e.unite.empty()) {
        texte += champ_export("_SYSTEMD_UNIT", e.unite, false);
    }
    if (!e.invocation.empty()) {
        texte += champ_export("_SYSTEMD_INVOCATION_ID", e.invocation, false);
    }
    if (!e.coupure.empty()) {
        texte += champ_export("_LINE_BREAK", e.coupure, false);
    }
    texte += champ_export("MESSAGE", e.message, !texte_simple(e.message) || !utf8_valide(e.message));
    texte += '\n';
    return texte;
}
