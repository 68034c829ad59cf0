// Runs a fuzz target once on every file of its corpus, without libFuzzer: the targets build with
// any compiler, and the committed corpus becomes a regression test. Arguments: files or folders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

namespace {

bool rejouer(const std::filesystem::path& fichier) {
    std::ifstream flux(fichier, std::ios::binary);
    if (!flux) {
        std::fprintf(stderr, "rejeu : impossible de lire %s\n", fichier.c_str());
        return false;
    }
    const std::vector<char> octets{std::istreambuf_iterator<char>(flux),
                                   std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "rejeu : %s (%zu octets)\n", fichier.c_str(), octets.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> fichiers;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path chemin(argv[i]);
        if (std::filesystem::is_directory(chemin)) {
            for (const auto& entree : std::filesystem::directory_iterator(chemin)) {
                if (entree.is_regular_file()) {
                    fichiers.push_back(entree.path());
                }
            }
        } else {
            fichiers.push_back(chemin);
        }
    }
    std::sort(fichiers.begin(), fichiers.end());
    if (fichiers.empty()) {
        std::fputs("rejeu : aucune entrée à rejouer\n", stderr);
        return 1;
    }
    for (const auto& fichier : fichiers) {
        if (!rejouer(fichier)) {
            return 1;
        }
    }
    return 0;
}
