#!/usr/bin/env bash
# cmake --install of a build: plinket with its module and its file commands beside it (where it
# looks for them), the man page and the bash completion in their usual places; the installed
# program renders, its man page reads, and its completion completes commands, options and their
# choices.
#
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/plinket-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/plinket bin/Plinket.so bin/plinket_files.so share/man/man1/plinket.1 \
  share/bash-completion/completions/plinket; do
  [[ -f $prefix/$file ]] || {
    echo "install test: $file is not installed" >&2
    exit 1
  }
done

version=$("$prefix/bin/plinket" --version)
[[ $version == "plinket 1.8.0 release, build 0 (module $prefix/bin/Plinket.so)" ]] || {
  echo "install test: the installed program does not find its module: $version" >&2
  exit 1
}
"$prefix/bin/plinket" render --frame 0 --resolution quarter -o "$prefix/frame.png" --quiet
[[ -s $prefix/frame.png ]]

page=$(MANWIDTH=100 man -l -P cat "$prefix/share/man/man1/plinket.1" 2>&1)
for text in "plinket farm slurm" "--frames LIST" "--depth {8,16,32}" "EXIT STATUS" \
  "plinket 1.8.0 release, build 0"; do
  grep -qF -- "$text" <<<"$page" || {
    echo "install test: the man page lacks \"$text\"" >&2
    exit 1
  }
done

# What the completion offers after the words typed so far (the last one being completed).
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _plinket
    echo "${COMPREPLY[*]}"' _ "$prefix/share/bash-completion/completions/plinket" "$@"
}
check() {
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  [[ $got == "$expected" ]] || {
    echo "install test: completing \"$*\" gave \"$got\", not \"$expected\"" >&2
    exit 1
  }
}
check "farm" plinket fa
check "slurm" plinket farm sl
check "--depth" plinket render --dep
check "8 16 32" plinket render --depth ""
check "draft high" plinket bench --quality ""
check "--chunks" plinket farm slurm --chunks
check "--json" plinket params --js
check "" plinket render --fps ""
echo "install test: program, module, man page and completion installed and working"
