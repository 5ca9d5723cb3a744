// The colour spaces a run knows, from OpenImageIO's ColorConfig: the OpenColorIO configuration
// named by $OCIO, or the library's built-in linear, sRGB and Rec709. Names are matched with
// letter case ignored, and may be a space's alias or a role. A $OCIO the library cannot read
// leaves the built-in spaces, and says so.
#pragma once

#include <OpenImageIO/color.h>

#include <memory>
#include <string>
#include <vector>

#include "renderer/image_io/pixel_depth.h"

namespace plinket {

class ColourSpaces {
 public:
  ColourSpaces();
  ColourSpaces(const ColourSpaces&) = delete;
  ColourSpaces& operator=(const ColourSpaces&) = delete;

  // The configuration's own name for name; throws UsageError naming option and listing the
  // known names when there is none.
  std::string Resolve(const std::string& name, const std::string& option) const;

  // The configuration's name for a file's tag or a format's convention ("linear", "sRGB"),
  // also by role or likeness; empty when it has none.
  std::string Find(const std::string& name) const;

  // The space a file of this type holds by convention: linear for half and float, sRGB for
  // integers.
  static const char* Convention(bool floating_point);

  // The conversion between two resolved spaces; null when they are the same or one is unknown.
  // Throws UsageError naming both, the configuration and the library's reason when the
  // configuration cannot make it (a LUT file it names is missing).
  std::shared_ptr<const OIIO::ColorProcessor> Conversion(const std::string& from,
                                                         const std::string& to) const;

  // "linear, sRGB, Rec709" and the rest, as the configuration lists them.
  std::string KnownNames() const;

  // Why the configuration $OCIO names is not used, on one line with its path and the library's
  // reason; empty when $OCIO is unset, empty or read.
  const std::string& Unread() const { return unread_; }

 private:
  // Mutable for its error text, which the library hands out only through a non-const call.
  mutable OIIO::ColorConfig config_;
  std::string unread_;
  // Each known name (space, alias or role) with the space it stands for.
  std::vector<std::pair<std::string, std::string>> names_;
};

}  // namespace plinket
