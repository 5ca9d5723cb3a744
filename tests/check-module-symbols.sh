#!/usr/bin/env bash
# Checks a built Linux effect module: its dynamic symbol table exports MainEntry and nothing else,
# and its writable data (.data, .bss and the thread-local .tdata, .tbss) holds only what the
# compiler's start-up files and exception support put there, so the effect keeps no writable
# global state of its own. Usage: check-module-symbols.sh MODULE.so
set -euo pipefail
module=${1:?usage: check-module-symbols.sh MODULE.so}
for tool in nm objdump; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found (binutils)" >&2; exit 1; }
done
status=0

exports=$(nm -D --defined-only "$module" | awk '{ print $NF }')
if [[ $exports != MainEntry ]]; then
  echo "$module exports more than MainEntry:" >&2
  grep -vx MainEntry <<<"$exports" | sed 's/^/  /' >&2
  status=1
fi

# What the toolchain adds: __dso_handle and __TMC_END__ (crtbegin/crtend), completed.0 (the
# flag of the start-up files' destructor run), DW.ref.* (the exception tables' references to
# the personality routine and to the types caught).
toolchain='^(__dso_handle|__TMC_END__|completed\.[0-9]+|DW\.ref\..*)$'
writable=$(objdump -t "$module" | awk '$0 ~ /[[:space:]]\.(data|bss|tdata|tbss)[[:space:]]/ {
  print $NF }' | grep -Ev "$toolchain" || true)
if [[ -n $writable ]]; then
  echo "$module has writable global data of its own:" >&2
  c++filt <<<"$writable" | sed 's/^/  /' >&2
  status=1
fi
exit $status
