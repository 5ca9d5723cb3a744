#!/usr/bin/env bash
# editors/editor_lists.sh on copies of the installed editors' own lists (Kdenlive's categories,
# Flowblade's filters): the entry goes in once however often it is added, into its group and
# before the list's end, the list still parses, and taking the entry out gives the file back
# byte for byte. Then editors/install-editor-files.sh into a fresh HOME and out again leaves
# nothing behind, also when the user had a categories file of their own.
#
# Usage: lists_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
kdenlive_list=/usr/share/kdenlive/kdenliveeffectscategory.rc
flowblade_list=/usr/share/flowblade/Flowblade/res/filters/filters.xml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for list in "$kdenlive_list" "$flowblade_list"; do
  [[ -f $list ]] || fail "no $list (scripts/install-deps.sh --tests installs the editors)"
done
parses() {
  python3 -c 'import sys, xml.etree.ElementTree as tree; tree.parse(sys.argv[1])' "$1"
}
# shellcheck source=../../editors/editor_lists.sh
. "$source_dir/editors/editor_lists.sh"

cp "$kdenlive_list" "$work/categories.rc"
plinket_add_kdenlive_category "$work/categories.rc"
plinket_add_kdenlive_category "$work/categories.rc"
[[ $(grep -o 'frei0r\.plinket' "$work/categories.rc" | wc -l) == 1 ]] ||
  fail "Kdenlive's categories do not hold the effect once"
grep -B1 -xF '<text>Transform, Distort and Perspective</text>' "$work/categories.rc" |
  grep -qF ',frei0r.plinket">' || fail "the effect is not in Transform, Distort and Perspective"
parses "$work/categories.rc" || fail "Kdenlive's categories no longer parse"
plinket_remove_kdenlive_category "$work/categories.rc"
plinket_remove_kdenlive_category "$work/categories.rc"
cmp "$work/categories.rc" "$kdenlive_list" || fail "Kdenlive's categories are not as they were"

entry=$build/editor_files/flowblade/filter.xml
cp "$flowblade_list" "$work/filters.xml"
plinket_add_flowblade_filter "$work/filters.xml" "$entry"
plinket_add_flowblade_filter "$work/filters.xml" "$entry"
[[ $(grep -c '<filter id="frei0r.plinket">' "$work/filters.xml") == 1 ]] ||
  fail "Flowblade's filters do not hold the effect once"
parses "$work/filters.xml" || fail "Flowblade's filters no longer parse"
python3 - "$work/filters.xml" <<'PY' || fail "Flowblade's filters do not list Plinket Rain under Distort"
import sys, xml.etree.ElementTree as tree
found = [f for f in tree.parse(sys.argv[1]).getroot() if f.get("id") == "frei0r.plinket"]
assert len(found) == 1 and found[0].findtext("group") == "Distort", found
assert found[0].findtext("name") == "Plinket Rain"
PY
plinket_remove_flowblade_filter "$work/filters.xml"
plinket_remove_flowblade_filter "$work/filters.xml"
cmp "$work/filters.xml" "$flowblade_list" || fail "Flowblade's filters are not as they were"
echo "the editors' lists take the entry once and give it back as they were"

# One user's install, with the system's categories where Kdenlive finds them.
user=$work/user
mkdir -p "$user/share/kdenlive"
cp "$kdenlive_list" "$user/share/kdenlive/"
installer=$source_dir/editors/install-editor-files.sh
as_user() {
  HOME=$user/home XDG_DATA_HOME= XDG_DATA_DIRS=$user/share sh "$installer" "$@" >/dev/null
}
mkdir -p "$user/home"
as_user "$build"
as_user "$build"
for file in .frei0r-1/lib/plinket.so .local/share/kdenlive/effects/frei0r_plinket.xml; do
  [[ -f $user/home/$file ]] || fail "the user install put no ~/$file"
done
grep -qF ',frei0r.plinket">' "$user/home/.local/share/kdenlive/kdenliveeffectscategory.rc" ||
  fail "the user's categories do not hold the effect"
as_user --remove
[[ -z $(find "$user/home" -type f) ]] || fail "the user install left $(find "$user/home" -type f)"
# A user's own categories keep what the user put there.
mkdir -p "$user/home/.local/share/kdenlive"
sed 's/<text>Motion<\/text>/<text>Moving<\/text>/' "$kdenlive_list" \
  >"$user/home/.local/share/kdenlive/kdenliveeffectscategory.rc"
cp "$user/home/.local/share/kdenlive/kdenliveeffectscategory.rc" "$work/own.rc"
as_user "$build"
as_user --remove
cmp "$user/home/.local/share/kdenlive/kdenliveeffectscategory.rc" "$work/own.rc" ||
  fail "the user's own categories are not as they were"
echo "one user's install goes in and out and leaves the user's own files as they were"
