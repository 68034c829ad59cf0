// The publisher's work: the runs after the saved cursor read from the journal, sent to the
// broker in order, one run at a time, the cursor moved past a run only once the broker has
// acknowledged (QoS 1 PUBACK) every message of it.
#pragma once

#include <ostream>
#include <string>

#include "publication/configuration.h"
#include "publication/options.h"

// Runs until SIGTERM (or, with --une-fois, until what is new is published). Returns the
// program's exit status; messages go to `erreurs`, one line each.
int publier(const options_publication& options, const configuration_publication& configuration,
            const std::string& dossier_etat, std::ostream& erreurs);
