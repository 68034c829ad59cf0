#include "publication/messages_mqtt.h"

#include <algorithm>
#include <charconv>

namespace {

std::string nombre_json(double valeur) {
    char texte[32];
    const auto resultat = std::to_chars(texte, texte + sizeof texte, valeur);
    return std::string(texte, resultat.ptr);
}

class objet_json {
public:
    objet_json& texte(std::string_view nom, std::string_view valeur) {
        return brut(nom, chaine_json(valeur));
    }
    objet_json& brut(std::string_view nom, std::string_view valeur) {
        texte_ += texte_.empty() ? "{" : ",";
        texte_ += chaine_json(nom);
        texte_ += ':';
        texte_ += valeur;
        return *this;
    }
    std::string fin() const { return texte_.empty() ? "{}" : texte_ + "}"; }

private:
    std::string texte_;
};

std::string temperature_json(const execution& run) {
    return run.temperature ? nombre_json(*run.temperature) : "null";
}

std::string signal_json(const execution& run) {
    return run.signal ? std::to_string(*run.signal) : "null";
}

}  // namespace

std::string sujet(const configuration_publication& configuration, std::string_view nom) {
    return configuration.prefixe + "/" + std::string(nom);
}

std::string contenu_etat(const execution& lecture) {
    return objet_json{}
        .texte("date", date_iso(lecture.instant_us))
        .brut("temperature", temperature_json(lecture))
        .texte("charge", lecture.charge)
        .brut("signal", signal_json(lecture))
        .texte("adresse", lecture.adresse)
        .fin();
}

std::string contenu_execution(const execution& run) {
    return objet_json{}
        .texte("date", date_iso(run.instant_us))
        .texte("resultat", nom_resultat(run.resultat))
        .brut("problemes_connexion", std::to_string(run.problemes_connexion))
        .texte("charge", run.charge)
        .brut("temperature", temperature_json(run))
        .brut("signal", signal_json(run))
        .texte("adresse", run.adresse)
        .texte("message", run.message)
        .fin();
}

namespace {

std::string en_minuscules(std::string texte) {
    for (char& c : texte) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return texte;
}

// The device's name: the prefix's last level, the board's hostname by default.
std::string nom_appareil(std::string_view prefixe) {
    return std::string(prefixe.substr(prefixe.rfind('/') + 1));
}

}  // namespace

appareil_mqtt appareil_de_la_carte(const configuration_publication& configuration) {
    return {sujet(configuration, sujets::etat), sujet(configuration, sujets::execution), configuration.identifiant,
            "Quento " + nom_appareil(configuration.prefixe), std::string(modele_central)};
}

appareil_mqtt appareil_du_pair(const configuration_publication& configuration, const pair_configure& pair) {
    const std::string sous_prefixe = configuration.prefixe + "/" + pair.adresse + "/";
    return {sous_prefixe + std::string(sujets::etat), sous_prefixe + std::string(sujets::execution),
            configuration.identifiant + "_" + en_minuscules(pair.adresse),
            "Quento " + (pair.nom.empty() ? pair.adresse : pair.nom), std::string(modele_peripherique)};
}

std::vector<appareil_mqtt> appareils(const configuration_publication& configuration) {
    std::vector<appareil_mqtt> liste;
    for (const pair_configure& pair : configuration.pairs) {
        liste.push_back(appareil_du_pair(configuration, pair));
    }
    if (liste.empty()) {
        liste.push_back(appareil_de_la_carte(configuration));
    }
    return liste;
}

namespace {

// A run as one of its result lines tells it: that peer's payload, figure and address.
execution vue_de_la_lecture(const execution& run, const lecture_execution& lecture) {
    execution vue = run;
    vue.charge = lecture.charge;
    vue.temperature = lecture.temperature;
    vue.signal = lecture.signal;
    vue.adresse = lecture.adresse;
    return vue;
}

void ajouter(std::vector<message_mqtt>& messages, const appareil_mqtt& cible, const execution& run) {
    messages.push_back({cible.sujet_execution, contenu_execution(run), true});
    if (run.resultat == resultat_execution::lecture) {
        messages.push_back({cible.sujet_etat, contenu_etat(run), true});
    }
}

}  // namespace

std::vector<message_mqtt> messages_execution(const configuration_publication& configuration,
                                             const execution& run) {
    std::vector<message_mqtt> messages;
    if (configuration.pairs.empty()) {
        // One device: the run's first result line, as before the list existed.
        ajouter(messages, appareil_de_la_carte(configuration), run);
        return messages;
    }
    if (run.lectures.empty()) {
        // A run that read nobody (a device of the board failed, the run was stopped): every
        // peer's last outcome.
        for (const appareil_mqtt& cible : appareils(configuration)) {
            ajouter(messages, cible, run);
        }
        return messages;
    }
    // Each peer read, on its own device. A listed peer the run missed gets nothing: its reading
    // expires in Home Assistant as it would for a run that did not happen.
    for (const lecture_execution& lecture : run.lectures) {
        const auto pair = std::find_if(configuration.pairs.begin(), configuration.pairs.end(),
                                       [&](const pair_configure& p) { return p.adresse == lecture.adresse; });
        // A peer that is not listed (the journal of before the list): the board's topics.
        ajouter(messages,
                pair != configuration.pairs.end() ? appareil_du_pair(configuration, *pair)
                                                  : appareil_de_la_carte(configuration),
                vue_de_la_lecture(run, lecture));
    }
    return messages;
}

namespace {

// One entity of the device, as Home Assistant's MQTT sensor takes it.
struct entite {
    std::string_view nom_objet;       // the discovery topic's object id, after the device's id
    std::string_view nom;             // shown in Home Assistant beside the device's name
    std::string_view sujet;           // the topic its value is read from
    std::string_view gabarit;         // value_template
    std::string_view classe;          // device_class
    std::string_view unite;           // unit_of_measurement, "" for none
    std::string_view categorie;       // entity_category, "" for a primary entity
    bool expire;                      // a reading's figure: unavailable once too old
};

constexpr entite entites[] = {
    {"temperature", "Température", sujets::etat, "{{ value_json.temperature }}", "temperature", "°C", "", true},
    {"signal", "Signal", sujets::etat, "{{ value_json.signal }}", "signal_strength", "dB", "diagnostic", true},
    {"resultat", "Dernier résultat", sujets::execution, "{{ value_json.resultat }}", "enum", "", "diagnostic", false},
};

}  // namespace

std::vector<message_mqtt> messages_decouverte(const configuration_publication& configuration,
                                              std::string_view version) {
    std::vector<message_mqtt> messages;
    for (const appareil_mqtt& cible : appareils(configuration)) {
        const std::string appareil = objet_json{}
                                         .brut("identifiers", "[" + chaine_json(cible.identifiant) + "]")
                                         .texte("name", cible.nom)
                                         .texte("manufacturer", "Quento")
                                         .texte("model", cible.modele)
                                         .texte("sw_version", version)
                                         .fin();
        for (const entite& e : entites) {
            const std::string unique = cible.identifiant + "_" + std::string(e.nom_objet);
            const std::string& source = e.sujet == sujets::etat ? cible.sujet_etat : cible.sujet_execution;
            objet_json config;
            config.texte("name", e.nom)
                .texte("unique_id", unique)
                .texte("state_topic", source)
                .texte("value_template", e.gabarit)
                .texte("device_class", e.classe);
            if (!e.unite.empty()) {
                config.texte("unit_of_measurement", e.unite).texte("state_class", "measurement");
            } else {
                // An enum sensor lists its states; the run's details ride along as attributes.
                config.brut("options", "[\"lecture\",\"échec\",\"interrompue\"]")
                    .texte("json_attributes_topic", source);
            }
            if (e.expire && configuration.expiration_s > 0) {
                config.brut("expire_after", std::to_string(configuration.expiration_s));
            }
            if (!e.categorie.empty()) {
                config.texte("entity_category", e.categorie);
            }
            config.texte("availability_topic", sujet(configuration, sujets::disponibilite))
                .texte("payload_available", en_ligne)
                .texte("payload_not_available", hors_ligne)
                .brut("qos", "1")
                .brut("device", appareil);
            messages.push_back({configuration.prefixe_decouverte + "/sensor/" + unique + "/config",
                                config.fin(), true});
        }
    }
    return messages;
}
