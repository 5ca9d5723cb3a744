# Our entries in the two editors' lists that have no per-user counterpart: Kdenlive's categories
# of effects (kdenliveeffectscategory.rc, an attribute list="..." per group) and Flowblade's
# list of filters (filters.xml). Each function changes only its own entry, does nothing when the
# entry is already as asked or the file is missing, and taking an entry out leaves the file
# byte for byte as it was before it went in.
#
# POSIX sh with sed, grep, head and tail alone: the package's maintainer scripts carry this text,
# and the per-user install script reads it.

plinket_kdenlive_id=frei0r.plinket
plinket_kdenlive_group='Transform, Distort and Perspective'
plinket_flowblade_start='    <filter id="frei0r.plinket">'

# FILE: our id at the end of the list of the group of that name.
plinket_add_kdenlive_category() {
  [ -f "$1" ] || return 0
  grep -q "[\",]$plinket_kdenlive_id[,\"]" "$1" && return 0
  # A group's line is followed by its name's.
  sed -i "/<group list=\"[^\"]*\">\$/{
N
s/^\\(<group list=\"[^\"]*\\)\\(\">\\n<text>$plinket_kdenlive_group<\\/text>\\)\$/\\1,$plinket_kdenlive_id\\2/
}" "$1"
}

# FILE
plinket_remove_kdenlive_category() {
  [ -f "$1" ] || return 0
  sed -i "s/,$plinket_kdenlive_id\">\$/\">/" "$1"
}

# FILE ENTRY: ENTRY's lines before the list's closing </filters>.
plinket_add_flowblade_filter() {
  [ -f "$1" ] && [ -f "$2" ] || return 0
  grep -qxF "$plinket_flowblade_start" "$1" && return 0
  plinket_line=$(grep -n '^</filters>' "$1" | tail -n 1 | cut -d: -f1)
  [ -n "$plinket_line" ] || return 0
  {
    head -n $((plinket_line - 1)) "$1"
    cat "$2"
    tail -n +"$plinket_line" "$1"
  } >"$1.plinket-new" || {
    rm -f "$1.plinket-new"
    return 1
  }
  chmod --reference="$1" "$1.plinket-new"
  mv "$1.plinket-new" "$1"
}

# FILE: the entry's lines, from its opening line to the first closing </filter> after it.
plinket_remove_flowblade_filter() {
  [ -f "$1" ] || return 0
  sed -i '/^    <filter id="frei0r\.plinket">$/,/^    <\/filter>$/d' "$1"
}
