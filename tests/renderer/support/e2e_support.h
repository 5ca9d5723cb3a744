// Fixtures and references for the end-to-end tests: small layers whose pixel values encode
// their coordinates, written as input files; frames written by plinket read back as layers;
// and the same frame rendered in code on the simulated host, with the module loaded from its
// file, the way the renderer is expected to do it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "renderer/image_io/pixel_depth.h"
#include "simhost/module/module.h"
#include "simhost/pixels/world.h"
#include "simhost/run/host.h"
#include "simhost/run/render_call.h"

namespace plinket_testing {

// A layer whose colours encode the position (red = x, green = y, blue = x + y, scaled to the
// depth's range), opaque; frame shifts the pattern so frames of a sequence differ.
simhost::World PatternLayer(int width, int height, plinket::PixelDepth depth, int frame = 0);

// A frame file read back as a layer of depth.
simhost::World ReadFrame(const std::string& path, plinket::PixelDepth depth);

// Whether two worlds of one format hold the same pixels; on a difference, where the first is.
::testing::AssertionResult SamePixels(const simhost::World& a, const simhost::World& b,
                                      int skip_columns = 0, int skip_rows = 0, int offset_x = 0,
                                      int offset_y = 0);

// The number of pixels in which two worlds of one format differ.
int DifferentPixels(const simhost::World& a, const simhost::World& b);

std::string ReadBytes(const std::string& path);

// Every file in folder (and its subfolders) is a frame out/f_... whose pixels read back whole;
// no temporary is left.
void ExpectOnlyWholeFrames(const std::string& folder);

// A host with the module loaded from PLINKET_MODULE_PATH, set up for a layer of this size at
// 30 frames per second, the controls declared; build then changes controls or the composition.
struct ReferenceHost {
  ReferenceHost(int width, int height, plinket::PixelDepth depth);
  // Renders frame of layer at host time frame * time_step, through the smart path at high
  // quality on all threads unless adjust changes the request.
  simhost::World Render(const simhost::World& layer, int frame,
                        const std::function<void(simhost::RenderRequest&)>& adjust = {});

  std::unique_ptr<simhost::Module> module;
  std::unique_ptr<simhost::Host> host;
  plinket::PixelDepth depth;
};

}  // namespace plinket_testing
