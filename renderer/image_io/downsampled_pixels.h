// The host's downsampling, for what the renderer resamples itself as the host resamples the
// layer: the channels beyond colour and alpha, and the parts of a file that are not rendered.
// At a whole downsample factor k, pixel i of the reduced layer takes the full-resolution pixel
// under its centre, i * k + k / 2, or the layer's last pixel where that lies past it (as
// simhost's MakeLayerWorld does); no pixel is averaged, so a depth or an id stays a value the
// file held.
#pragma once

namespace plinket {

// The full-resolution pixel under reduced pixel i of a layer of full_size pixels.
int FullPixelUnder(int i, int factor, int full_size);

// The reduced pixels [first, end) whose full-resolution pixels lie in [begin, begin + size) of a
// layer of full_size pixels: where a window of the layer lies at the reduced resolution.
struct ReducedSpan {
  int first = 0;
  int end = 0;
};
ReducedSpan ReducedSpanOf(int begin, int size, int factor, int full_size);

// value / factor rounded down, for origins that may be negative.
int FloorDivide(int value, int factor);

}  // namespace plinket
