#!/usr/bin/env bash
# Sets up a new machine, builds the library and the demo game (release, in
# build/demo) and plays the demo.
#
# With DISPLAY set, the demo opens its window there and you play it; the
# script's arguments go to the demo (see build/demo/examples/nuvdemo --help).
# Without a display, it plays the demo for a few seconds on a private X
# server with scripted keys, pointer moves and clicks, and leaves PNG
# screenshots in out/demo-linux/. On a machine without a sound card the
# sound is captured to out/demo-linux/demo-audio.wav.
#
# NUV_DEMO_DELIVERABLE=QNX plays the same game on the QNX deliverable
# instead: its Photon layer's simulated desktop is shown in an X window (the
# desktop viewer), and the screenshots, out/demo-qnx/qnx-*.png, are of that
# composed desktop: the window at scale 1, at scale 2 through the video
# overlay (keypad +), and full screen (keypad Enter).
#
# NUV_DEMO_DELIVERABLE=BeOS plays it on the BeOS deliverable: in the kits'
# desktop viewer with a display, otherwise with a scripted user inside the
# kits' stand-in, leaving frame-buffer screenshots (window, covering window,
# scale 2, full screen) and the sound in out/demo-beos/.
#
# NUV_ARCH=i386 plays the 32-bit x86 build of any of them (build/demo-i386,
# out/demo-<deliverable>-i386/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-build.sh
deliverable=${NUV_DEMO_DELIVERABLE:-Linux}

# BeOS: the kits' stand-in shows the desktop itself or plays a scripted user,
# so it needs no X server of ours.
if [ "$deliverable" = BeOS ]; then
  demo_build nuvdemo_beos bekits-launch
  out=$PWD/out/demo-beos$arch_suffix
  mkdir -p "$out/root"
  # Through the kits' launcher: /boot is $out/root/boot, the game in
  # /boot/apps there.
  demo=("$PWD/$demo_dir/platform/beos/bekits-launch" --root "$out/root"
    "$PWD/$demo_dir/examples/nuvdemo_beos")
  if [ -n "${DISPLAY:-}" ]; then
    echo "demo: playing on $DISPLAY (arrows, Space, clicks, M, keypad +, keypad Enter, Escape)"
    NUV_DESKTOP_VIEWER=1 exec "${demo[@]}" "$@"
  fi
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  has_sound_card || private_sound_clients "$tmp"
  rm -f "$out"/*.png "$out"/demo-audio.wav "$out"/demo.log
  # BeOS key codes: 0x61 cursor left, 0x63 right, 0x5e Space, 0x3a keypad +,
  # 0x5b keypad Enter, 0x01 Escape. The window's content is at (20, 20).
  cat >"$out/script.txt" <<SCRIPT
wait 1500
shot $out/01-window.png
pointer 150 100
wait 100
buttons 1
wait 60
buttons 0
press 0x61
wait 500
release 0x61
tap 0x5e
cover 220 80 520 300 0x808080
wait 400
shot $out/02-covered.png
move 1 500 350
wait 200
close 1
tap 0x3a
wait 800
tap 0x5e
shot $out/03-scale2.png
tap 0x5b
wait 1200
press 0x63
wait 400
release 0x63
shot $out/04-fullscreen.png
wait 500
tap 0x01
SCRIPT
  (cd "$out" && BEKITS_SCRIPT=$out/script.txt BEKITS_SOUND_CAPTURE=$out/demo-audio.wav \
    "${demo[@]}" --seconds 30 "$@" >"$out/demo.log" 2>&1) ||
    { echo "demo: the game failed; see $out/demo.log" >&2; exit 1; }
  echo "demo: game output ($out/demo.log):"
  sed 's/^/  /' "$out/demo.log"
  echo "demo: sound $out/demo-audio.wav ($(soxi -d "$out/demo-audio.wav"))"
  echo "demo: screenshots in $out/"
  exit 0
fi

case $deliverable in
  Linux) target=nuvdemo keys="keypad Enter" window_name='^NuvLib demo$' ;;
  QNX)
    target=nuvdemo_qnx keys="keypad + and keypad Enter" window_name='^Photon$' # the desktop viewer
    # The layer's desktop is shown in an X window whose input goes to it.
    export NUV_DESKTOP_VIEWER=1 NUV_PHOTON_DESKTOP=${NUV_PHOTON_DESKTOP:-800x600}
    ;;
  *) echo "demo: NUV_DEMO_DELIVERABLE is Linux, QNX or BeOS" >&2; exit 2 ;;
esac
demo_build "$target"
demo=$PWD/$demo_dir/examples/$target

if [ -n "${DISPLAY:-}" ]; then
  echo "demo: playing on $DISPLAY (arrows, Space, clicks, M, $keys, Escape)"
  exec "$demo" "$@"
fi

out=$PWD/out/demo-${deliverable,,}$arch_suffix
mkdir -p "$out"
rm -f "$out"/*.png "$out"/demo-audio.wav "$out"/demo.log
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits up to 10 s for a command to succeed.
wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# A private X server, on the first free display number.
Xvfb -displayfd 3 -screen 0 ${NUV_PHOTON_DESKTOP:-800x600}x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
wait_for test -s "$tmp/display" || { cat "$tmp/xvfb.log"; echo "demo: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$tmp/display")
export DISPLAY

# Without a sound card, the library's ALSA default device goes to a private
# PulseAudio server with a null sink, whose monitor is recorded to a WAV file;
# the sink plays in real time, so the demo's sound keeps pace with its frames.
audio=""
if ! has_sound_card; then
  private_sound_clients "$tmp"
  export XDG_RUNTIME_DIR=$tmp/run PULSE_SERVER=unix:$tmp/pulse.sock
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  HOME=$tmp pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-null-sink sink_name=nuvdemo rate=44100 channels=2" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$tmp/pulse.sock" \
    >"$tmp/pulse.log" 2>&1 &
  pids+=($!)
  if wait_for env HOME="$tmp" pactl info; then
    printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$tmp/asoundrc"
    export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$tmp/asoundrc
    HOME=$tmp parec -d nuvdemo.monitor --file-format=wav --rate=44100 --channels=2 \
      --format=s16le "$out/demo-audio.wav" &
    audio=$!
    pids+=("$audio")
  else
    echo "demo: no sound card and no PulseAudio; the demo plays silently"
  fi
fi

# The demo quits by itself after 30 s should the scripted Escape get lost.
"$demo" --seconds 30 >"$out/demo.log" 2>&1 &
game=$!
pids+=("$game")
window=$(timeout 10 xdotool search --sync --name "$window_name" | head -n1)

shot() { # shot NAME: the window as $out/NAME.png
  import -window "$window" "$out/$1.png"
  echo "demo: screenshot $out/$1.png"
}
# The game's pixel (x, y) at scale $scale is at ($left + x * scale, $top +
# y * scale) on the root window.
scale=1 left=40 top=40
point() { xdotool mousemove $((left + $1 * scale)) $((top + $2 * scale)); }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

play_Linux() { # the window is at (40, 40)
  sleep 1.2 # the colours fade in
  shot 01-start
  for x in 60 100 140 180 220; do point "$x" $((40 + x / 4)); sleep 0.05; done
  xdotool click 1
  hold Left 0.5
  xdotool key space
  sleep 0.15
  xdotool key space
  point 250 80
  xdotool click 1
  sleep 0.08
  shot 02-play
  hold Right 0.8
  xdotool key space
  hold Up 0.4
  xdotool key space
  sleep 0.1

  xdotool key KP_Enter # the library switches to two times scale
  scale=2
  sleep 0.5
  point 160 100
  xdotool click 1
  sleep 0.05
  shot 03-scale2
  for x in 140 120 100 80; do point "$x" 120; sleep 0.1; done
  xdotool key space
  hold Left 0.6
  xdotool key space
  sleep 0.8

  xdotool key KP_Enter
  scale=1
  sleep 0.5
  point 200 60
  sleep 0.1
  shot 04-scale1
  sleep 1.5 # long enough for the frame-rate line
  xdotool key Escape
}

play_QNX() { # the viewer is at (0, 0); the window is centred on the desktop
  local w=${NUV_PHOTON_DESKTOP%x*} h=${NUV_PHOTON_DESKTOP#*x}
  left=$(((w - 320) / 2)) top=$(((h - 200) / 2))
  sleep 1.2 # the colours fade in
  for x in 60 100 140 180 220; do point "$x" $((40 + x / 4)); sleep 0.05; done
  xdotool click 1
  hold Left 0.5
  xdotool key space
  sleep 0.15
  shot qnx-01-scale1
  xdotool key KP_Add # scale 2, through the video overlay
  scale=2 left=$(((w - 640) / 2)) top=$(((h - 400) / 2))
  sleep 0.5
  point 160 100
  xdotool click 1
  hold Right 0.6
  xdotool key space
  sleep 0.1
  shot qnx-02-scale2-overlay
  xdotool key KP_Enter # full screen: the largest scale that fits, centred
  scale=$((w / 320 < h / 200 ? w / 320 : h / 200))
  left=$(((w - 320 * scale) / 2)) top=$(((h - 200 * scale) / 2))
  sleep 0.5
  point 100 120
  xdotool click 1
  hold Up 0.4
  xdotool key space
  sleep 0.2
  shot qnx-03-fullscreen
  xdotool key KP_Enter
  sleep 1.5 # long enough for the frame-rate line
  xdotool key Escape
}

"play_$deliverable"
wait "$game" || { echo "demo: the game failed; see $out/demo.log" >&2; exit 1; }

echo "demo: game output ($out/demo.log):"
sed 's/^/  /' "$out/demo.log"
if [ -n "$audio" ]; then
  sleep 0.5 # the sink's last blocks
  kill "$audio" # parec ends the file properly on SIGTERM
  wait "$audio" 2>/dev/null || true
  echo "demo: sound $out/demo-audio.wav ($(soxi -d "$out/demo-audio.wav"))"
fi
echo "demo: screenshots in $out/"
