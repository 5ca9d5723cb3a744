// The water surface of one render: one 32-bit float height per pixel of the output world, held in
// a host world of 8-bit pixel format whose 4-byte pixels carry the floats (column x, row y at byte
// y * rowbytes + x * 4). It covers exactly the output world, and so in a smart render only the
// requested rectangle of the layer.
#pragma once

#include "host_calls/scratch_world.h"
#include "hostapi/pf_entry.h"

struct CommandContext;

// Makes the field in height_field with the output world's size and sets every height to 0. A
// failed creation is returned as the host gave it; a failed clear gives the world back first.
PF_Err CreateHeightField(CommandContext& context, ScratchWorld& height_field);
