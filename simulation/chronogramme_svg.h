#pragma once
#include <ostream>
#include <string>
#include "simulation/evenement_installation.h"
class chronogramme_svg final : public vue_installation {
public:
    chronogramme_svg(std::ostream& sortie, std::string titre, std::string centrale, std::string peripherique)
        : sortie_(sortie), titre_(std::move(titre)), centrale_(std::move(centrale)), peripherique_(std::move(peripherique)) {}
    void recevoir(const evenement_installation&) override {}
    void terminer(instant) override {}
private:
    std::ostream& sortie_;
    std::string titre_, centrale_, peripherique_;
};
