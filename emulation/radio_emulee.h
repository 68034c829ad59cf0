// The air between the emulated modules: who advertises, who scans, who is linked to whom, and the
// MLDP data channel of each link. All modules on one radio are in range of each other.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board/simulee/ordonnanceur.h"
#include "emulation/calendrier_annonces.h"
#include "emulation/temps_liaison.h"

// What the radio knows of a module on the air, and what it tells it. The radio owns this
// interface; an emulated module implements it, so the radio never depends on the module.
class abonne_radio {
public:
    virtual const std::string& adresse() const = 0;
    virtual int signal() const = 0;  // the strength at which the others hear it, in dBm
    virtual bool disponible() const = 0;  // awake and not rebooting: it can take a link
    virtual bool mldp() const = 0;  // in its MLDP data mode
    virtual bool ligne_donnees_haute() const = 0;
    virtual bool adresse_aleatoire() const = 0;  // a random address: its scan line says ",1,"
    virtual bool accepte_liaison() const = 0;    // connectable when it advertises
    // What its advertisements carry beside its address, as a scanner's line shows them: its name
    // and its services' UUIDs, each empty when it advertises none.
    virtual std::string_view nom_annonce() const = 0;
    virtual std::string_view services_annonces() const = 0;
    // What it is, for a device that is not a module of the installation ("téléviseur"); empty
    // for a module.
    virtual std::string_view genre() const = 0;

    virtual void pair_entendu(const abonne_radio& pair) = 0;
    virtual void lie(const abonne_radio& pair) = 0;
    virtual void delie(bool annoncer_fin) = 0;
    virtual void canal_ouvert() = 0;
    virtual void canal_ferme() = 0;
    virtual void donnees(std::string_view octets) = 0;  // what its peer sent over the link

protected:
    ~abonne_radio() = default;
};

// How one station goes on the air where it differs from the radio's own settings.
struct allure_radio {
    std::optional<instant> decouverte;  // a scan hears it this long after starting
    std::optional<instant> intervalle;  // heard at its advertising events: its own interval
    instant decalage = 0;               // then its first event after the run starts, without a seed
};

class radio_emulee {
public:
    explicit radio_emulee(ordonnanceur& temps) : temps_(temps) {}
    radio_emulee(const radio_emulee&) = delete;
    radio_emulee& operator=(const radio_emulee&) = delete;

    // How long a scanner takes to hear an advertising peer (temps_liaison::decouverte unless set).
    void regler_decouverte(instant duree) { decouverte_ = duree; }
    // From now on every radio delay (discovery, link set-up, data latency) is drawn at random
    // around its nominal value, the same way for the same seed on every machine.
    void agiter(std::uint32_t graine);
    // From now on a scanner hears an advertiser only at its advertising events, one every
    // `intervalle` (or the station's own), each delayed by a random 0 to 10 ms under a seed; the
    // discovery time is not used then, and a link waits for the peer's next event.
    void rythmer_annonces(instant intervalle) { intervalle_annonce_ = intervalle; }
    // "E,0,..." until the link is up (temps_liaison::etablissement unless set), and the data
    // mode's latency (temps_liaison::latence_radio unless set).
    void regler_etablissement(instant duree) { etablissement_ = duree; }
    void regler_latence(instant duree) { latence_ = duree; }

    void ajouter(abonne_radio& module, allure_radio allure = {});

    // Advertising and scanning. A scanner hears each advertising peer once per scan, a moment
    // after the scan starts or after the peer starts advertising.
    void annoncer(abonne_radio& module, bool oui);
    void scanner(abonne_radio& module, bool oui);
    bool annonce(const abonne_radio& module) const;

    // A link to the connectable advertiser with that address and address type, a moment later;
    // nothing if there is none.
    void connecter(abonne_radio& central, bool aleatoire, std::string_view adresse);
    bool lie(const abonne_radio& module) const;
    // Ends the module's link, if any. The peer prints "Connection End"; the module itself too
    // when `annoncer_fin` (a "k"; a module that reboots or sleeps says so its own way).
    void couper(abonne_radio& module, bool annoncer_fin);

    // The data channel of a link is open while either end's data-mode line is high.
    void ligne_donnees_changee(abonne_radio& module);
    // Bytes one module took from its board in data mode, for its peer.
    void transmettre(abonne_radio& de, std::string octets);

private:
    struct station {
        abonne_radio* module = nullptr;
        bool annonce = false;
        bool scan = false;
        std::uint64_t numero_scan = 0;
        std::vector<const station*> entendus;  // peers reported in this scan
        station* pair = nullptr;
        std::uint64_t numero_liaison = 0;
        bool canal = false;
        instant derniere_arrivee = 0;  // data sent to the peer arrives in order, whatever the jitter
        allure_radio allure;
        std::uint32_t numero = 0;  // its place on the radio
        std::optional<calendrier_annonces> calendrier;  // with advertising events
    };

    station& de(const abonne_radio& module);
    const station& de(const abonne_radio& module) const;
    void entendre_plus_tard(station& scanner, station& annonceur);
    void mettre_a_jour_canal(station& a);
    instant delai(instant nominal);
    // When a scanner starting now hears `annonceur`, or a link to it can be made.
    instant prochaine_annonce(station& annonceur);

    ordonnanceur& temps_;
    std::deque<station> stations_;  // in the order they were added: ties go in that order
    std::uint64_t liaisons_ = 0;
    instant decouverte_ = temps_liaison::decouverte;
    instant etablissement_ = temps_liaison::etablissement;
    instant latence_ = temps_liaison::latence_radio;
    std::optional<instant> intervalle_annonce_;
    std::optional<std::uint32_t> graine_;
    std::optional<std::mt19937> alea_;
};
