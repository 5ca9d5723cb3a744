#!/usr/bin/env bash
# Checks the Windows module: cross-builds Plinket.aex and the check program with mingw-w64,
# inspects the module's PE headers, runs the check program under wine in a throw-away prefix with
# no display, runs the same check natively on the Linux module, and compares what the two saw.
# Any failure, a missing wine included, ends the script with a non-zero status and a message.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${PLINKET_JOBS:-$(nproc)}
win_build=$root/build/windows
linux_build=$root/build/windows-linux
started=$SECONDS

fail() {
  echo "windows check FAILED: $*" >&2
  exit 1
}
step() { echo "-- $* [$((SECONDS - started)) s]"; }

# Without root the installer can only name what is missing; the checks below then say which
# tool this script cannot do without.
"$root/scripts/install-deps.sh" || echo "   (scripts/install-deps.sh could not install everything)"
if ! command -v wine >/dev/null 2>&1; then
  fail "wine is not installed, so the Windows module cannot be run; install the Debian packages" \
    "wine and wine64 (scripts/install-deps.sh does, as root)"
fi
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres x86_64-w64-mingw32-objdump \
  wineserver wineboot; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool not found (scripts/install-deps.sh, as root)"
done

step "cross-building Plinket.aex and the check program"
cmake -S "$root" -B "$win_build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$win_build" -j"$jobs" --target Plinket plinket_check
step "building the Linux module and the native check program"
cmake -S "$root" -B "$linux_build" -G Ninja -DPLINKET_BENCH=OFF -DPLINKET_RENDERER=OFF >/dev/null
cmake --build "$linux_build" -j"$jobs" --target Plinket plinket_check plinket_check_compare

aex=$win_build/Plinket.aex
[[ -f $aex ]] || fail "$aex was not built"
step "inspecting $aex"
objdump=x86_64-w64-mingw32-objdump
file_header=$($objdump -f "$aex")
headers=$($objdump -p "$aex")

grep -q 'architecture: i386:x86-64' <<<"$file_header" || fail "the module is not built for x86-64"
grep -q 'file format pei-x86-64' <<<"$headers" || fail "the module is not a 64-bit PE file"
grep -Eq '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' <<<"$headers" ||
  fail "the optional header is not PE32+"
characteristics=$(awk '/^Characteristics/ { on = 1; next } on && /^$/ { exit } on' <<<"$headers")
grep -Eq '^[[:space:]]+DLL$' <<<"$characteristics" || fail "the module is not a DLL"
echo "   machine x86-64, PE32+, DLL"

# Both the number of exported addresses and the list of exported names: an export by ordinal
# alone would show only in the first.
export_count=$(awk '/^Number in:/ { on = 1; next } on && /Export Address Table/ { print $4; exit }' \
  <<<"$headers")
export_names=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^$/ { exit }
  on { print $NF }' <<<"$headers")
[[ $export_count == 00000001 && $export_names == MainEntry ]] ||
  fail "the export table must hold exactly MainEntry; it holds ${export_count:-no} address(es):" \
    "${export_names:-none}"
echo "   exports exactly: $export_names"

imports=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
[[ -n $imports ]] || fail "no import table found in the module"
for dll in $imports; do
  # System DLLs every Windows has; the compiler's runtime DLLs must not be needed.
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | ntdll.dll | user32.dll | advapi32.dll | ucrtbase.dll | \
      api-ms-win-*.dll) ;;
    *) fail "the module imports $dll, which is not a Windows system DLL" ;;
  esac
done
echo "   imports only system DLLs:" $imports

# The resource tree as objdump prints it: a type entry, then its id entries, each with its
# language entries and their leaves, indented one level deeper each.
pipl_leaves=$(awk '
  /^[0-9a-f]+   Entry: / { in_pipl = ($0 ~ /: PIPL, Value: /); next }
  in_pipl && /^[0-9a-f]+     Entry: ID: / { id = $4; sub(",", "", id); next }
  in_pipl && /^[0-9a-f]+       Entry: ID: / { lang = $4; sub(",", "", lang); next }
  in_pipl && /Leaf: / { size = $6; sub(",", "", size); print id, lang, size }
' <<<"$headers")
[[ $(wc -l <<<"$pipl_leaves") -eq 1 && -n $pipl_leaves ]] ||
  fail "the module must carry exactly one PIPL resource; found: ${pipl_leaves:-none}"
read -r pipl_id pipl_lang pipl_size <<<"$pipl_leaves"
pipl_id=$((pipl_id)) pipl_lang=$((pipl_lang)) pipl_size=$((pipl_size))
[[ $pipl_id -eq 16000 && $pipl_lang -eq 1033 && $pipl_size -eq 318 ]] ||
  fail "the PIPL resource must be id 16000, language 1033, 318 bytes; it is id $pipl_id," \
    "language $pipl_lang, $pipl_size bytes"
echo "   PIPL resource: id $pipl_id, language $pipl_lang, $pipl_size bytes"

records=$win_build/check
rm -rf "$records"
mkdir -p "$records"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/plinket-wine.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY WAYLAND_DISPLAY

# A path on wine's Z: drive, which maps the whole file system.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

step "starting wine in the fresh prefix $prefix"
boot_started=$SECONDS
wineboot -i >"$records/wineboot.log" 2>&1 || {
  cat "$records/wineboot.log" >&2
  fail "wine could not set up a prefix"
}
echo "   prefix ready in $((SECONDS - boot_started)) s"

# A safety net only, far above the few seconds a run takes: a program waiting on a dialog that
# no display shows would otherwise hang the whole test.
wine_run() { timeout 600 wine "$@"; }

step "running the check program under wine"
check_exe=$win_build/tests/windows/plinket_check.exe
if ! wine_run "$check_exe" "$(winpath "$aex")" "$(winpath "$records/windows.txt")" \
  >"$records/windows.log" 2>&1; then
  cat "$records/windows.log" >&2
  fail "the check program did not complete under wine (a status of 124 means it hung)"
fi
cat "$records/windows.log"
# The error mode must turn a module that cannot load into a failure, not a dialog nobody sees.
if wine_run "$check_exe" "$(winpath "$records/absent.aex")" "$(winpath "$records/absent.txt")" \
  >"$records/absent.log" 2>&1; then
  fail "the check program reported success for a module that does not exist"
fi
grep -q 'absent.aex' "$records/absent.log" ||
  fail "the check program did not name the module it could not load: $(cat "$records/absent.log")"
echo "   a module that does not exist fails cleanly: $(head -n 1 "$records/absent.log")"
WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true

step "running the check program natively on the Linux module"
"$linux_build/tests/windows/plinket_check" "$linux_build/Plinket.so" "$records/linux.txt" \
  >"$records/linux.log" 2>&1 || {
  cat "$records/linux.log" >&2
  fail "the native check program did not complete"
}
head -n 1 "$records/linux.log"

# The property list as each loader found it: FindResourceEx in the PE file, the ELF section in
# the Linux module.
windows_pipl=$(grep '^fact pipl.bytes ' "$records/windows.txt" || true)
linux_pipl=$(grep '^fact pipl.bytes ' "$records/linux.txt" || true)
[[ -n $windows_pipl && $windows_pipl == "$linux_pipl" ]] ||
  fail "the PIPL resource's bytes differ from the property list of the Linux module"
echo "   the PIPL resource's $pipl_size bytes equal the Linux module's property list"

# The renders the host disturbs (interrupted through progress, a suite missing) are the ones
# that end with a non-zero result.
failing_results() { awk '$1 == "frame" && $3 != 0 { print $2, $3 }' "$1"; }
disturbed=$(failing_results "$records/linux.txt")
[[ -n $disturbed ]] || fail "the check ran no render that the host disturbs"
while read -r name linux_result; do
  windows_result=$(awk -v n="$name" '$1 == "frame" && $2 == n { print $3 }' "$records/windows.txt")
  echo "   $name: result ${windows_result:-missing} under wine, $linux_result on Linux"
done <<<"$disturbed"

step "comparing the Windows run with the Linux run"
"$linux_build/tests/windows/plinket_check_compare" "$records/linux.txt" "$records/windows.txt" ||
  fail "the Windows module does not render like the Linux module"
step "the Windows module passed"
