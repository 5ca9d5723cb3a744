// Build step: writes the video editors' descriptions of the effect from the frei0r filter's
// control list, into a folder of one subfolder per editor:
//
//   kdenlive/frei0r_plinket.xml        share/kdenlive/effects/
//   shotcut/plinket/meta.qml, ui.qml   share/shotcut/qml/filters/plinket/
//   flowblade/filter.xml               the <filter> entry for Flowblade's filters.xml
//   pitivi/frei0r-filter-plinket.ui    share/pitivi/ui/customwidgets/
//
// Usage: plinket_editor_files FOLDER
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "editors/editor_controls.h"
#include "editors/flowblade_filter.h"
#include "editors/kdenlive_effect.h"
#include "editors/pitivi_layout.h"
#include "editors/shotcut_filter.h"
#include "frei0r/module_state.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plinket_editor_files FOLDER\n");
    return 2;
  }
  try {
    const plinket_frei0r::ModuleState& module = plinket_frei0r::TheModule();
    if (!module.failure.empty()) {
      throw std::runtime_error(module.failure);
    }
    const plinket_editors::EditorEffect effect = plinket_editors::MakeEditorEffect(module.controls);
    const std::filesystem::path folder = argv[1];
    Write(folder / "kdenlive" / "frei0r_plinket.xml", plinket_editors::KdenliveEffect(effect));
    const std::filesystem::path shotcut = folder / "shotcut" / plinket_editors::kShotcutFolder;
    Write(shotcut / "meta.qml", plinket_editors::ShotcutMeta(effect));
    Write(shotcut / "ui.qml", plinket_editors::ShotcutUi(effect));
    Write(folder / "flowblade" / "filter.xml", plinket_editors::FlowbladeFilter(effect));
    Write(folder / "pitivi" / (effect.gst_element + ".ui"), plinket_editors::PitiviLayout(effect));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plinket_editor_files: %s\n", error.what());
    return 1;
  }
  return 0;
}
