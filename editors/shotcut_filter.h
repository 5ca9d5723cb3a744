// Shotcut's description of the effect: meta.qml, which lists it among the video filters, and
// ui.qml, its panel, read from share/shotcut/qml/filters/plinket/ beside Shotcut's program.
//
// The panel sets every number in the effect's own unit (Native Units on), shows the effect's
// groups as headings, the light's position as one row of X and Y in percent of the frame, the
// scene file as a file chooser, and enables the light's controls as the effect does: the
// position for a point light, the direction for a distant one, none of them with the
// composition's lights. Frame Rate starts at the project's rate.
#pragma once

#include <string>

#include "editors/editor_controls.h"

namespace plinket_editors {

std::string ShotcutMeta(const EditorEffect& effect);
std::string ShotcutUi(const EditorEffect& effect);

// Shotcut's folder name for the filter.
inline constexpr char kShotcutFolder[] = "plinket";

}  // namespace plinket_editors
