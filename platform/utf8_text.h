// UTF-8 checks for text that comes from the system (arguments, file names).
// One implementation serves the whole program; it lives with the desk code
// that needed it first.
#pragma once

#include "desk/utf8.h"
