// The program's version, alone in its unit: the build names it (the
// project's version), and a build of the same program that reports another
// version replaces just this unit.
#include "config/application_config.h"

#ifndef ZARVEL_APP_VERSION
#error "the build names the program's version (ZARVEL_APP_VERSION)"
#endif

namespace zarvel {

std::string app_version_text() { return ZARVEL_APP_VERSION; }

}  // namespace zarvel
