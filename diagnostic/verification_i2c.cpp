// The header's I2C bus and the two devices on it. The bus is opened (that puts nothing on the
// wires); each device gets one SMBus receive-byte, a read: no register write, no quick write.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commun/descripteur.h"
#include "board/linux/racine.h"
#include "diagnostic/messages.h"
#include "diagnostic/peripheriques.h"
#include "diagnostic/systeme.h"
#include "diagnostic/verifications.h"

namespace {

// "I2C 0x68, puce d'horloge"
std::string sujet_puce(const puce_i2c& puce) {
    char adresse[8] = {};
    std::snprintf(adresse, sizeof adresse, "0x%02x", static_cast<unsigned>(puce.adresse));
    return std::string("I2C ") + adresse + ", " + std::string(puce.nom);
}

// The driver sysfs shows bound to the address, e.g. "rtc-ds1307".
std::optional<std::string> pilote_lie(int adresse) {
    char numero[8] = {};
    std::snprintf(numero, sizeof numero, "%02x", static_cast<unsigned>(adresse));
    const std::string lien = std::string(peripheriques_i2c) + numero + std::string(lien_pilote);
    const auto cible = cible_lien(lien);
    return cible ? std::optional(dernier_element(*cible)) : std::nullopt;
}

void verifier_puce(const sondes& noyau, int bus, const puce_i2c& puce, std::vector<verification>& faites) {
    const std::string sujet = sujet_puce(puce);
    if (const auto pilote = pilote_lie(puce.adresse)) {
        faites.push_back(echouee(sujet, std::string(message::pilote) + *pilote + std::string(message::pilote_fin)));
        faites.push_back(sautee(sujet, message::reponse_non_verifiee));
        return;
    }
    if (bus < 0) {
        faites.push_back(sautee(sujet, message::pilote_non_verifie));
        faites.push_back(sautee(sujet, message::reponse_non_verifiee));
        return;
    }
    if (const int erreur = noyau.choisir_adresse(bus, puce.adresse); erreur != 0) {
        // EBUSY: a driver has it although sysfs did not say which (or bound it meanwhile).
        faites.push_back(echouee(sujet, erreur == EBUSY
                                            ? std::string(message::pilote_anonyme) + std::string(message::pilote_fin)
                                            : std::string(message::adresse_refusee) + std::strerror(erreur)));
        faites.push_back(sautee(sujet, message::reponse_non_verifiee));
        return;
    }
    faites.push_back(reussie(sujet, message::sans_pilote));
    const reponse<int> lu = noyau.recevoir_octet(bus);
    if (!lu.valeur) {
        faites.push_back(echouee(sujet, std::string(message::muette) + std::strerror(lu.erreur)));
    } else {
        faites.push_back(reussie(sujet, message::repond));
    }
}

}  // namespace

std::vector<verification> verifier_i2c(const sondes& noyau) {
    std::vector<verification> faites;
    const std::filesystem::path noeud = chemin_sous_racine(i2c::chemin_bus);
    struct stat etat {};
    descripteur bus;
    if (::stat(noeud.c_str(), &etat) != 0) {
        faites.push_back(echouee(i2c::chemin_bus, message::bus_absent));
        faites.push_back(sautee(i2c::chemin_bus, message::acces_non_verifie));
    } else {
        faites.push_back(reussie(i2c::chemin_bus, message::present));
        if (const int erreur = noyau.acces_lecture_ecriture(noeud); erreur != 0) {
            faites.push_back(echouee(i2c::chemin_bus, std::string(message::inaccessible) + std::strerror(erreur)));
        } else {
            // As the programs open it: i2c-dev's open only ties the descriptor to the adapter.
            bus = descripteur(::open(noeud.c_str(), O_RDWR | O_CLOEXEC));
            faites.push_back(bus.valide() ? reussie(i2c::chemin_bus, message::accessible)
                                          : echouee(i2c::chemin_bus, std::string(message::bus_ne_s_ouvre_pas) +
                                                                         std::strerror(errno)));
        }
    }
    for (const puce_i2c& puce : puces_i2c) {
        verifier_puce(noyau, bus.valeur(), puce, faites);
    }
    return faites;
}
