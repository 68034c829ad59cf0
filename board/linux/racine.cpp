#include "board/linux/racine.h"

#include <utility>

namespace {
std::filesystem::path& racine_courante() {
    static std::filesystem::path racine = "/";
    return racine;
}
}  // namespace

std::filesystem::path chemin_sous_racine(std::string_view chemin) {
    return racine_courante() / std::filesystem::path(chemin).relative_path();
}

void changer_racine(std::filesystem::path racine) { racine_courante() = std::move(racine); }
