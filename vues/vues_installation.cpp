#include "vues/vues_installation.h"

#include "vues/capture_vcd.h"
#include "vues/chronogramme_svg.h"
#include "vues/trace_installation.h"

source_evenements& vues_installation::evenements() {
    if (!source_) {
        source_ = std::make_unique<source_evenements>(temps_);
        suivre_(*source_);
    }
    return *source_;
}

void vues_installation::ajouter(std::unique_ptr<vue_installation> vue) { evenements().ajouter(std::move(vue)); }

void vues_installation::tracer(std::ostream& sortie) { ajouter(std::make_unique<trace_installation>(sortie)); }

void vues_installation::capturer(std::ostream& sortie, instant retenue) {
    ajouter(std::make_unique<capture_vcd>(sortie, evenements().postes(), retenue));
}

void vues_installation::dessiner(std::ostream& sortie, std::string titre, std::string centrale,
                                 std::string peripherique) {
    ajouter(std::make_unique<chronogramme_svg>(sortie, std::move(titre), std::move(centrale), std::move(peripherique)));
}
