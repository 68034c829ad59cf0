// How the module sits on each board's GPIO header: the same wiring the node drives.
#pragma once

#include "node/link/broches_module.h"

namespace broche_module = broche;
