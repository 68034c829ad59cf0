#include "simulation/chronogramme_svg.h"
