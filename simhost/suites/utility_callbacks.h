// The utility callbacks that work on whole worlds: copy (a rectangle of one world into another
// of the same format) and fill (a rectangle with one 8-bit colour, converted to the world's
// depth). Rectangles are in buffer pixels; a null rectangle is the whole world.
#pragma once

#include "hostapi/pf_callbacks.h"

namespace simhost {

void InstallWorldCallbacks(PF_UtilCallbacks& utils);

}  // namespace simhost
