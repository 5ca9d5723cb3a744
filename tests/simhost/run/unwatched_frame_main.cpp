// A frame of every depth on both render paths through a host that knows no instrument: this
// program is linked without the simulated host's instruments (faults, ledger, call log), so it
// builds only while the host's run, suites and core name none of them, and it renders only
// while a render needs none of them. Exits 0 when every frame rendered.
#include <cstdio>
#include <utility>

#include "entry/main_entry.h"
#include "hostapi/visit_pixel_format.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/pixels/world.h"
#include "simhost/run/host.h"
#include "simhost/run/render_call.h"

int main() {
  simhost::HostSettings settings;
  settings.current_time = 300;
  settings.layer_width = 40;
  settings.layer_height = 30;
  simhost::Host host(&MainEntry, settings);
  if (host.Run(PF_Cmd_GLOBAL_SETUP) != PF_Err_NONE ||
      host.Run(PF_Cmd_PARAMS_SETUP) != PF_Err_NONE) {
    std::puts("the effect's set-up failed");
    return 1;
  }
  simhost::World still(40, 30, PF_PixelFormat_ARGB32);
  still.ForEach<PF_Pixel8>([](A_long x, A_long y, PF_Pixel8& p) {
    p = PF_Pixel8{255, static_cast<A_u_char>(x * 6), static_cast<A_u_char>(y * 8), 90};
  });
  const simhost::InputLayer layer(std::move(still));
  int rendered = 0;
  for (const PF_PixelFormat format :
       {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    for (const simhost::RenderPath path :
         {simhost::RenderPath::kClassic, simhost::RenderPath::kSmart}) {
      simhost::RenderRequest request;
      request.layer = &layer;
      request.pixel_format = format;
      request.path = path;
      const simhost::RenderResult result = simhost::RenderFrame(host, request);
      if (result.err != PF_Err_NONE || !result.output) {
        std::printf("a %d-bit frame failed with %d\n", BitsPerChannelOf(format),
                    static_cast<int>(result.err));
        return 1;
      }
      ++rendered;
    }
  }
  std::printf("%d frames rendered by a host that knows no instrument\n", rendered);
  return 0;
}
