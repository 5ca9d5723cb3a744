#!/usr/bin/env bash
# The README's commands on a fresh Debian 12, as a new user meets them: a minimal system is
# bootstrapped into a temporary folder (its base kept as a tarball in /var/cache/plinket-fresh,
# so only the first run downloads it), given this machine's apt sources and settings and a clone
# of this checkout's HEAD, and these steps run in it as root, in order, each in the clone:
#
#   demo     bash scripts/demo.sh: its 90 frames and the preview
#   frei0r   the demo's frei0r filter in the system's ffmpeg, as the README runs it, and on a
#            still picture, whose 90 frames must all differ (each frame has its own time)
#   install  cmake --install of the demo's build, the installed plinket's version, a frame
#            rendered in another folder, and the filter found where frei0r hosts look
#   tests    install-deps.sh --tests, a release build of everything with the tests, and ctest
#   editors  the Debian package made from that build (cpack -G DEB), installed and removed with
#            the video editors beside it: their projects rendered headless without it and with
#            it, their windows under Xvfb, their own lists as they were once it is gone
#
# A step is a function step_NAME below, run inside the fresh system by bash with `set -euo
# pipefail` and the helpers in `inside_helpers`; it is named in `steps`, in the order the steps
# run. Each step's output goes to build/fresh/NAME.log, and what it leaves in /root/out to
# build/fresh/NAME/ (screenshots, say); a failing step ends the run with a line naming it and the
# last lines of its log. Everything made here (the mounts, the folder, the
# processes in the fresh system) goes on the way out, also on a failure or an interrupt.
#
# Usage: tests/fresh/run.sh [STEP ...]    (default: every step; a step may need those before it)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
all_steps=(demo frei0r install tests editors)
steps=("${all_steps[@]}")
release=bookworm
cache=/var/cache/plinket-fresh
base=$cache/$release-minbase-$(dpkg --print-architecture).tar.gz
logs=$repo/build/fresh
clone=/root/plinket

say() { echo "fresh machine: $*"; }

# ---- The steps, run inside the fresh system. -----------------------------------------------

step_demo() {
  bash scripts/demo.sh
  local frames=(out/demo/plinket_*.png)
  ((${#frames[@]} == 90)) || fail "the demo wrote ${#frames[@]} frames, not 90"
  [[ ${frames[0]} == out/demo/plinket_0000.png && ${frames[89]} == out/demo/plinket_0089.png ]] ||
    fail "the demo's frames are not plinket_0000.png .. plinket_0089.png"
  expect_video out/demo/plinket_0045.png "png,1280,720,1"
  local preview
  preview=$(video_facts out/demo/preview.gif)
  if [[ ! $preview =~ ^gif,640,360,[0-9]+$ ]] || ((${preview##*,} < 2)); then
    fail "the preview is not an animated 640 x 360 GIF: $preview (codec,width,height,frames)"
  fi
}

step_frei0r() {
  # The README's way after the demo: the hosts pointed at the demo's build.
  export FREI0R_PATH=$PWD/build/demo/frei0r-1
  cd "$(mktemp -d)"
  ffmpeg -f lavfi -i testsrc2=size=1280x720:rate=30 -t 3 \
    -vf "frei0r=plinket:0.6|0.5|1|0.8" rain.mp4
  expect_video rain.mp4 "h264,1280,720,90"
  # The same filter on a still picture: every frame differs from the others only if each frame
  # reaches the filter with its own time, so the rain moves.
  local distinct
  distinct=$(ffmpeg -nostdin -v error -f lavfi -i color=c=gray:size=1280x720:rate=30 -t 3 \
    -vf "frei0r=plinket:0.6|0.5|1|0.8" -f framemd5 - | grep -v '^#' | cut -d, -f6 | sort -u |
    wc -l)
  ((distinct == 90)) || fail "the rain on a still picture makes $distinct different frames of 90"
}

step_install() {
  # Installed as the README says, then used from another folder by its name alone.
  cmake --install build/demo --prefix /usr/local
  local built=$PWD/build/demo
  cd "$(mktemp -d)"
  local version
  version=$(plinket --version)
  [[ $version == "plinket "*" (module /usr/local/bin/Plinket.so)" ]] ||
    fail "the installed plinket does not find its module: $version"
  plinket render --frame 0 -o frame.png --quiet
  expect_video frame.png "png,1280,720,1"
  # One version: --version, about, the man page and the frame's Software say the same.
  version=${version#plinket }
  version=${version% (module*}
  plinket about | grep -qF "Version:     $version (" || fail "about does not say $version"
  grep -qF "\"plinket $version\"" /usr/local/share/man/man1/plinket.1 ||
    fail "the man page does not say $version"
  grep -aqF "Plinket $version : plinket render" frame.png ||
    fail "the frame's Software does not say $version"
  # Where frei0r hosts look without being told.
  ffmpeg -v error -f lavfi -i testsrc2=size=320x180:rate=30 -frames:v 3 \
    -vf "frei0r=plinket" -f null -
  # The tests that follow meet a system without it, as on a fresh machine.
  xargs -d '\n' rm -f <"$built/install_manifest.txt"
}

step_tests() {
  bash scripts/install-deps.sh --tests
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release -j"$(nproc)"
  ctest --test-dir build/release --output-on-failure -j"$(nproc)"
}

step_editors() {
  # The editors' own lists, which the package edits and must give back as they were.
  local lists=(/usr/share/kdenlive/kdenliveeffectscategory.rc
    /usr/share/flowblade/Flowblade/res/filters/filters.xml)
  local before
  before=$(md5sum "${lists[@]}")
  bash tests/editors/projects.sh --without build/release/plinket
  (cd build/release && cpack -G DEB)
  local version deb
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
  deb=$PWD/build/release/plinket_${version}_amd64.deb
  [[ -f $deb ]] || fail "cpack made no plinket_${version}_amd64.deb"
  apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "$deb"
  local file
  for file in /usr/bin/plinket /usr/lib/frei0r-1/plinket.so /usr/share/man/man1/plinket.1 \
    /usr/share/bash-completion/completions/plinket /usr/share/kdenlive/effects/frei0r_plinket.xml \
    /usr/share/shotcut/qml/filters/plinket/ui.qml \
    /usr/share/pitivi/ui/customwidgets/frei0r-filter-plinket.ui; do
    [[ -f $file ]] || fail "the package installed no $file"
  done
  expect_in_lists() {
    grep -qF ',frei0r.plinket">' "${lists[0]}" || fail "$1: Kdenlive's categories lack the effect"
    grep -qF '<filter id="frei0r.plinket">' "${lists[1]}" ||
      fail "$1: Flowblade's filters lack the effect"
  }
  expect_in_lists "installed"
  # An editor's package that installs its list anew gets the entry back (the triggers).
  apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends --reinstall \
    kdenlive-data flowblade
  expect_in_lists "the editors reinstalled"
  bash tests/editors/projects.sh /usr/bin/plinket
  mkdir -p /root/out
  PLINKET_GUI_SHOTS=/root/out bash tests/editors/gui.sh
  apt-get -o DPkg::Lock::Timeout=900 purge -y -q plinket
  [[ $(md5sum "${lists[@]}") == "$before" ]] || fail "removing the package changed the editors' lists"
  for file in /usr/bin/plinket /usr/lib/frei0r-1/plinket.so /usr/share/plinket \
    /usr/share/kdenlive/effects/frei0r_plinket.xml /usr/share/shotcut/qml/filters/plinket \
    /usr/share/pitivi/ui/customwidgets/frei0r-filter-plinket.ui; do
    [[ ! -e $file ]] || fail "removing the package left $file"
  done
  echo "the package went in and out, and the editors' lists are as they were"
}

# Helpers the steps use inside.
inside_helpers=(fail video_facts expect_video)
fail() {
  echo "$*" >&2
  exit 1
}
# codec,width,height,frames of a picture or a clip, as ffprobe reads them.
video_facts() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 "$1"
}
expect_video() {
  local facts
  facts=$(video_facts "$1")
  [[ $facts == "$2" ]] || fail "$1 is $facts (codec,width,height,frames), not $2"
}

# ---- The fresh system. ----------------------------------------------------------------------

work=
fresh=
step_pid=
current=
current_started=

# Every process whose root is the fresh system: all of them were started by a step.
processes_inside() {
  local entry root
  [[ -n $fresh ]] || return 0
  for entry in /proc/[0-9]*; do
    root=$(readlink "$entry/root" 2>/dev/null) || continue
    if [[ $root == "$fresh" ]]; then
      echo "${entry#/proc/}"
    fi
  done
}

end_processes_inside() {
  if [[ -n $step_pid ]]; then
    kill -TERM -- "-$step_pid" 2>/dev/null || true
  fi
  local pids round
  for round in {1..11}; do
    mapfile -t pids < <(processes_inside)
    ((${#pids[@]})) || break
    if ((round == 1)); then
      kill -TERM "${pids[@]}" 2>/dev/null || true
    elif ((round == 11)); then
      kill -KILL "${pids[@]}" 2>/dev/null || true
    fi
    sleep 0.5
  done
  if [[ -n $step_pid ]]; then
    wait "$step_pid" 2>/dev/null || true
  fi
}

# Whatever is mounted inside the folder, its own mounts and any a failed bootstrap left,
# deepest first.
mounts_inside() {
  [[ -n $work ]] || return 0
  findmnt -rn -o TARGET | awk -v top="$work/" 'index($0, top) == 1' | sort -r
}

clean_up() {
  local status=$?
  set +e
  trap - EXIT INT TERM
  exec 1>&3 2>&4
  if [[ -n $current ]]; then
    if ((status == 130 || status == 143)); then
      say "interrupted in step $current" >&2
    else
      say "step $current FAILED (exit $status) after $((SECONDS - current_started)) s;" \
        "the last lines of build/fresh/$current.log:" >&2
      tail -n 40 "$logs/$current.log" | sed 's/^/    /' >&2
      say "step $current FAILED" >&2
    fi
  fi
  [[ -n $work ]] || exit "$status"
  end_processes_inside
  local target
  while read -r target; do
    umount "$target" 2>/dev/null || umount -l "$target" || say "cannot unmount $target" >&2
  done < <(mounts_inside)
  if [[ -n $(mounts_inside) ]]; then
    say "left $work in place: something is still mounted inside it" >&2
    exit 1
  fi
  rm -rf --one-file-system "$work"
  rm -f "$base.$$"
  exit "$status"
}

# The base system, bootstrapped once a month and unpacked from the cache otherwise.
make_base() {
  if [[ -f $base && -z $(find "$base" -mtime +30) ]]; then
    tar -C "$fresh" --numeric-owner -xzf "$base"
    return
  fi
  debootstrap --variant=minbase "$release" "$fresh"
  # Without the bootstrap's own packages and lists, as a machine is handed over.
  find "$fresh/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -delete
  find "$fresh/var/lib/apt/lists" -mindepth 1 -maxdepth 1 -type f -delete
  # Written under a name of this run's own, so that a run side by side or an interrupted one
  # never leaves half a tarball under the name.
  mkdir -p "$cache"
  tar -C "$fresh" --numeric-owner -czf "$base.$$" .
  mv "$base.$$" "$base"
}

# This machine's apt sources and settings, name resolution, and what a container has: no
# service started by a package's scripts, and dpkg not waiting for the disk after each file.
prepare_base() {
  rm -rf "$fresh/etc/apt"
  cp -a /etc/apt "$fresh/etc/apt"
  cp -an /usr/share/keyrings/. "$fresh/usr/share/keyrings/"
  cp -L /etc/hosts /etc/resolv.conf "$fresh/etc/"
  printf '#!/bin/sh\nexit 101\n' >"$fresh/usr/sbin/policy-rc.d"
  chmod 755 "$fresh/usr/sbin/policy-rc.d"
  echo force-unsafe-io >"$fresh/etc/dpkg/dpkg.cfg.d/plinket-fresh"
  # The packages this machine has downloaded already, linked rather than copied.
  find /var/cache/apt/archives -maxdepth 1 -name '*.deb' \
    -exec cp -l -t "$fresh/var/cache/apt/archives/" {} + 2>/dev/null || true

  mount -t proc proc "$fresh/proc"
  local tree
  for tree in sys dev; do
    mount --rbind "/$tree" "$fresh/$tree"
    mount --make-rslave "$fresh/$tree"
  done
  mount -t tmpfs tmpfs "$fresh/run"

  git clone --quiet --no-hardlinks "$repo" "$fresh$clone"
  git -C "$fresh$clone" checkout --quiet --detach "$(git -C "$repo" rev-parse HEAD)"
}

# Runs step_NAME inside the fresh system, its processes in a session of their own so that all
# of them can be ended, and with the signals a background job ignores (Ctrl-C's) restored, as
# in a terminal.
run_step() {
  local name=$1
  {
    echo "set -euo pipefail"
    declare -f "${inside_helpers[@]}" "step_$name"
    echo "cd $clone"
    echo "step_$name"
  } >"$fresh/root/plinket-step-$name.sh"
  rm -rf "$fresh/root/out"
  setsid chroot "$fresh" /usr/bin/env -i --default-signal HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash "/root/plinket-step-$name.sh" </dev/null 3>&- 4>&- &
  step_pid=$!
  local status=0
  wait "$step_pid" || status=$?
  step_pid=
  rm -rf "${logs:?}/$name"
  if [[ -d $fresh/root/out ]]; then
    cp -r "$fresh/root/out" "$logs/$name"
  fi
  return "$status"
}

# Runs a stage, a function here or a step inside, timed, its output into its log. A failure
# ends the run, and the exit names the stage.
stage() {
  current=$1
  current_started=$SECONDS
  say "$current ..."
  if [[ $2 == inside ]]; then
    run_step "$current" >"$logs/$current.log" 2>&1
  else
    "$current" >"$logs/$current.log" 2>&1
  fi
  say "$current passed in $((SECONDS - current_started)) s"
  current=
}

if [[ $(id -u) -ne 0 ]]; then
  say "needs root (debootstrap, chroot, mount)" >&2
  exit 1
fi
if (($#)); then
  steps=("$@")
fi
for name in "${steps[@]}"; do
  declare -F "step_$name" >/dev/null || {
    say "no step $name (steps: ${all_steps[*]})" >&2
    exit 2
  }
done
if [[ -n $(git -C "$repo" status --porcelain --untracked-files=no) ]]; then
  say "note: the fresh system gets the commit HEAD, without the checkout's uncommitted changes"
fi

started=$SECONDS
exec 3>&1 4>&2
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$logs"
rm -f "$logs"/*.log
work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/plinket-fresh.XXXXXX")")
fresh=$work/root
mkdir "$fresh"
stage make_base here
stage prepare_base here
for name in "${steps[@]}"; do
  stage "$name" inside
done
say "every step passed in $((SECONDS - started)) s"
