#!/usr/bin/python3
"""Pitivi's own code builds the effect's panel from its installed layout, as Pitivi does when a
user opens the effect: every property of the GStreamer element that the panel shows is bound
to its widget, each slider starts at the property's default, and only the properties that stand
in for others elsewhere (MLT's position axes, Native Units, Time Unit) have none.

  pitivi_panel.py LAYOUT.ui        (needs a display: GTK builds the widgets)
"""
import sys

import gi

for name, version in (("Gst", "1.0"), ("GES", "1.0"), ("GstController", "1.0"), ("Gtk", "3.0")):
    gi.require_version(name, version)
from gi.repository import GES, Gst, Gtk  # noqa: E402

sys.path.insert(0, "/usr/lib/x86_64-linux-gnu/pitivi/python")
from pitivi.utils.widgets import GstElementSettingsWidget  # noqa: E402

ELEMENT = "frei0r-filter-plinket"
NOT_SHOWN = {"light-x", "light-y", "native-units", "time-unit"}


def main():
    Gst.init(None)
    GES.init()
    if Gst.ElementFactory.find(ELEMENT) is None:
        print(f"FAIL: GStreamer has no {ELEMENT}", file=sys.stderr)
        return 1
    # The effect on a clip of a timeline's video track, as Pitivi holds it.
    timeline = GES.Timeline.new_audio_video()
    clip = GES.TestClip.new()
    timeline.append_layer().add_clip(clip)
    effect = GES.Effect.new(ELEMENT)
    clip.add(effect)
    own = [p for p in effect.list_children_properties() if p.owner_type.name == ELEMENT]
    panel = GstElementSettingsWidget(effect, props_to_ignore=("name", "parent", "qos"))
    builder = Gtk.Builder()
    builder.add_from_file(sys.argv[1])
    panel.map_builder(builder)
    bound = {prop.name: widget for prop, widget in panel.properties.items()}
    faults = []
    for prop in own:
        if prop.name in NOT_SHOWN:
            if prop.name in bound:
                faults.append(f"{prop.name} has a widget, but stands in for another")
            continue
        widget = bound.get(prop.name)
        if widget is None:
            faults.append(f"{prop.name} has no widget")
            continue
        adjustment = getattr(widget, "adjustment", None)
        if adjustment is not None and abs(adjustment.get_value() - prop.default_value) > 1e-6:
            faults.append(f"{prop.name} starts at {adjustment.get_value()}, "
                          f"not its default {prop.default_value}")
    for fault in faults:
        print("FAIL: pitivi: " + fault, file=sys.stderr)
    if faults:
        return 1
    print(f"pitivi binds all {len(own) - len(NOT_SHOWN)} properties it shows, each at its default")
    return 0


if __name__ == "__main__":
    sys.exit(main())
