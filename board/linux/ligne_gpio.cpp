#include "board/linux/ligne_gpio.h"

#include <sys/ioctl.h>

#include <cstring>

namespace {

constexpr const char* consommateur = "quento";  // shown by the kernel as the line's user
constexpr __u64 premiere_ligne = 1;             // bit 0: the only line of each request

int demander_au_noyau(int puce, gpio_v2_line_request* requete) {
    return ::ioctl(puce, GPIO_V2_GET_LINE_IOCTL, requete);
}

int valeurs_au_noyau(int requete, gpio_v2_line_values* valeurs) {
    return ::ioctl(requete, GPIO_V2_LINE_SET_VALUES_IOCTL, valeurs);
}

appels_ligne& appels() {
    static appels_ligne courants = appels_du_noyau();
    return courants;
}

}  // namespace

appels_ligne appels_du_noyau() { return {demander_au_noyau, valeurs_au_noyau}; }

void remplacer_appels_ligne(appels_ligne nouveaux) { appels() = nouveaux; }

std::optional<ligne_gpio> ligne_gpio::demander(int puce, unsigned decalage, sens_ligne sens,
                                               bool niveau) {
    gpio_v2_line_request requete{};  // reserved fields must be zero
    requete.offsets[0] = decalage;
    requete.num_lines = 1;
    std::strncpy(requete.consumer, consommateur, sizeof requete.consumer - 1);
    if (sens == sens_ligne::sortie) {
        requete.config.flags = GPIO_V2_LINE_FLAG_OUTPUT;
        // Without it an output starts low; say so explicitly.
        requete.config.num_attrs = 1;
        requete.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
        requete.config.attrs[0].attr.values = niveau ? premiere_ligne : 0;
        requete.config.attrs[0].mask = premiere_ligne;
    } else {
        requete.config.flags = GPIO_V2_LINE_FLAG_INPUT;
    }
    if (appels().demander(puce, &requete) < 0) {
        return std::nullopt;
    }
    // The kernel makes the request's descriptor close-on-exec.
    return ligne_gpio(descripteur(requete.fd), sens);
}

int ligne_gpio::ecrire(bool niveau) const {
    gpio_v2_line_values valeurs{};
    valeurs.bits = niveau ? premiere_ligne : 0;
    valeurs.mask = premiere_ligne;
    return appels().valeurs(requete_.valeur(), &valeurs) < 0 ? -1 : 0;
}
