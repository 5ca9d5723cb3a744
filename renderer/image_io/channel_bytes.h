// A frame's channel values as the bytes of its file's type. A layer channel is taken as its
// fraction of full (8 bits over 255, 16 bits over 32768, float as it is), and put into the
// file's type: 8- and 16-bit files round the fraction, clamped to 0..1, onto 0..255 and
// 0..65535; half and float take it as it is. The colour and alpha of an integer layer can go
// through a table of every channel value, made by that same conversion, which gives the very
// bytes of the conversion pixel by pixel, many times faster. Rows of file pixels are written
// from `at` on, a pixel every `stride` bytes.
#pragma once

#include <OpenImageIO/typedesc.h>

#include <cstddef>
#include <vector>

#include "hostapi/pf_world.h"
#include "renderer/image_io/output_plan.h"
#include "simhost/pixels/world.h"

namespace plinket {

// The fractions of full of the pixels [x, x + width) of row y, four a pixel (red, green, blue,
// alpha).
void LayerRow(const simhost::World& world, int x, int y, int width, double* rgba);

// One channel (kRed .. kAlpha) of a row of float pixels, as Put puts its fraction of full.
void FloatChannel(const PF_PixelFloat* pixels, int width, OutputChannel::Kind kind,
                  OIIO::TypeDesc type, std::size_t stride, unsigned char* at);

// One channel of a row of fractions, four a pixel as LayerRow gives them: kRed .. kAlpha as
// they are, kGrey the colour's luminance (a grey pixel, its three colours equal, its own value).
void FractionChannel(const double* rgba, int width, OutputChannel::Kind kind, OIIO::TypeDesc type,
                     std::size_t stride, unsigned char* at);

// One of the input's channels passed through: value `channel` of the pixel columns[x] of a row
// of the input's values, `channels` a pixel; 0 where columns[x] is -1, or for every pixel where
// values is null (a row outside the input's data window).
void PassedChannel(const double* values, std::size_t channels, int channel, const int* columns,
                   int width, OIIO::TypeDesc type, std::size_t stride, unsigned char* at);

// The largest channel value of an integer layer, or 0 for float.
int LayerMaximum(PF_PixelFormat layer);

// The values a channel of an integer layer can hold: 256, or 65536 for 16 bits (past 32768
// too, which a world may hold).
int TableValues(int maximum);

// The file's bytes of a colour or alpha channel for each of the values a channel of an integer
// layer of this maximum can hold, TableValues(maximum) of them.
std::vector<unsigned char> ChannelTable(int maximum, OIIO::TypeDesc type);

// One channel (kRed .. kAlpha) of the pixels [x, x + width) of an integer layer's row y
// through its table of values `size` bytes each.
void TableChannel(const simhost::World& world, int x, int y, int width, OutputChannel::Kind kind,
                  const unsigned char* table, std::size_t size, std::size_t stride,
                  unsigned char* at);

// The usual layout, R, G, B and perhaps A of `size` bytes each (1 or 2, the integer file types
// a table is made for), all through the table, for the pixels [x, x + width) of an integer
// layer's row y: each pixel is read once for all its channels rather than once a channel.
void TableColourRow(const simhost::World& world, int x, int y, int width,
                    const unsigned char* table, std::size_t size, bool alpha, unsigned char* at);

}  // namespace plinket
