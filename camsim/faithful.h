// Installs the command classes that the simulated camera models faithfully (each topic adds
// its own in faithful.cpp); everything else gets the generic state-backed answer.
#pragma once

#include "camsim/camera.h"

namespace camsim {
void installFaithfulHandlers(Camera& cam);
}
