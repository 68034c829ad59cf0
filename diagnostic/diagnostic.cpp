#include "diagnostic/diagnostic.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/linux/i2c.h"
#include "diagnostic/peripheriques.h"
#include "diagnostic/verifications.h"

int diagnostiquer(const sondes& noyau, std::ostream& sortie) {
    const identite appelant = noyau.appelant();
    std::vector<verification> faites = verifier_port(noyau, appelant.uid == 0);
    std::ranges::move(verifier_i2c(noyau), std::back_inserter(faites));
    verifications_gpio gpio = verifier_gpio(noyau);
    std::ranges::move(gpio.faites, std::back_inserter(faites));

    std::vector<std::string> peripheriques{std::string(chemin_port), std::string(i2c::chemin_bus)};
    if (gpio.puce) {
        peripheriques.push_back(*gpio.puce);
    }
    faites.push_back(verifier_groupes(noyau, appelant, peripheriques));

    for (const verification& v : faites) {
        sortie << ligne_verification(v) << '\n';
    }
    sortie << ligne_bilan(faites) << '\n';
    const bool echec = std::ranges::any_of(faites, [](const verification& v) { return v.etat == etat_verification::echec; });
    return echec ? statut_diagnostic::echec : statut_diagnostic::tout_va_bien;
}
