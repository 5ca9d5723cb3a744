#!/usr/bin/python3
"""Reads text off a screenshot of an editor's window with tesseract, as a user would read it.

  screen_text.py find SHOT X Y W H TEXT     where TEXT is first read in the region: its centre
                                            and box, "x y left top right bottom"
  screen_text.py rows SHOT X Y W H NAME...  for each NAME that starts a line of the region, the
                                            text right of it on that line: "NAME<tab>TEXT"
  screen_text.py text SHOT X Y W H          all the region's text, line by line

The region is cut out, made grey from each pixel's darkest channel (light text on the dark or
coloured fields of the editors' themes), rid of the long lines of borders and fills, turned
dark on light and enlarged three times, which tesseract reads far better than the screen.
"""
import os
import subprocess
import sys
import tempfile

SCALE = 3


def prepared(shot, x, y, w, h, folder):
    path = os.path.join(folder, "region.png")
    subprocess.run([
        "convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
        "-separate", "-evaluate-sequence", "Min", "-write", "mpr:grey", "+delete",
        # Less the long light runs across and down (the fields' borders, sliders' fills), which
        # tesseract otherwise takes for letters; strokes of text are shorter.
        "mpr:grey", "(", "mpr:grey", "-morphology", "Open", "rectangle:25x1", ")",
        "-compose", "Minus_Src", "-composite", "-write", "mpr:across", "+delete",
        "mpr:across", "(", "mpr:across", "-morphology", "Open", "rectangle:1x12", ")",
        "-compose", "Minus_Src", "-composite",
        "-negate", "-resize", f"{SCALE * 100}%", path], check=True)
    return path


def words(image, psm, options=()):
    tsv = subprocess.run(["tesseract", image, "-", "--psm", str(psm), *options, "tsv"],
                         check=True, capture_output=True, text=True).stdout
    found = []
    for row in tsv.splitlines()[1:]:
        cells = row.split("\t")
        if len(cells) == 12 and cells[11].strip():
            left, top, width, height = (int(v) for v in cells[6:10])
            found.append({"line": tuple(int(v) for v in cells[1:5]), "left": left, "top": top,
                          "right": left + width, "bottom": top + height, "text": cells[11]})
    return found


def lines(image, psm=6, options=()):
    grouped = {}
    for word in words(image, psm, options):
        grouped.setdefault(word["line"], []).append(word)
    return [sorted(ws, key=lambda w: w["left"]) for _, ws in sorted(grouped.items())]


def spelled(line, text):
    """The first and last index of the words of line that spell text (spaces ignored; the
    first word may carry an icon read as letters before it), or None."""
    wanted = text.replace(" ", "")
    joined = ""
    ends = []
    for word in line:
        joined += word["text"]
        ends.append(len(joined))
    at = joined.find(wanted)
    if at < 0:
        return None
    first = next(i for i, end in enumerate(ends) if end > at)
    last = next(i for i, end in enumerate(ends) if end >= at + len(wanted))
    return first, last


def main():
    command, shot = sys.argv[1], sys.argv[2]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    rest = sys.argv[7:]
    with tempfile.TemporaryDirectory() as folder:
        image = prepared(shot, x, y, w, h, folder)
        found = lines(image)
        if command == "text":
            for line in found:
                print(" ".join(word["text"] for word in line))
        elif command == "find":
            for line in found:
                span = spelled(line, rest[0])
                if span:
                    box = (line[span[0]]["left"] // SCALE + x,
                           min(w["top"] for w in line[span[0]:span[1] + 1]) // SCALE + y,
                           line[span[1]]["right"] // SCALE + x,
                           max(w["bottom"] for w in line[span[0]:span[1] + 1]) // SCALE + y)
                    print((box[0] + box[2]) // 2, (box[1] + box[3]) // 2, *box)
                    return 0
            return 1
        elif command == "rows":
            for name in rest:
                for line in found:
                    span = spelled(line, name)
                    if span:
                        print(name + "\t" + " ".join(word["text"] for word in line[span[1] + 1:]))
                        break
        return 0


if __name__ == "__main__":
    sys.exit(main())
