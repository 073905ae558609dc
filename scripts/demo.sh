#!/usr/bin/env bash
# Sets up a new machine, builds the library and the demo game (release, in
# build/demo) and plays the demo.
#
# With DISPLAY set, the demo opens its window there and you play it; the
# script's arguments go to the demo (see build/demo/examples/nuvdemo --help).
# Without a display, it plays the demo for a few seconds on a private X
# server with scripted keys, pointer moves and clicks, and leaves PNG
# screenshots in out/demo/. On a machine without a sound card the sound is
# captured to out/demo/demo-audio.wav.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DNUV_BUILD_TESTS=OFF -DNUV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target nuvdemo
demo=$PWD/$build/examples/nuvdemo

if [ -n "${DISPLAY:-}" ]; then
  echo "demo: playing on $DISPLAY (arrows, Space, clicks, M, keypad Enter, Escape)"
  exec "$demo" "$@"
fi

out=$PWD/out/demo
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
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
wait_for test -s "$tmp/display" || { cat "$tmp/xvfb.log"; echo "demo: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$tmp/display")
export DISPLAY

# Without a sound card, the library's ALSA default device goes to a private
# PulseAudio server with a null sink, whose monitor is recorded to a WAV file;
# the sink plays in real time, so the demo's sound keeps pace with its frames.
audio=""
if ! grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null; then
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
window=$(timeout 10 xdotool search --sync --name '^NuvLib demo$' | head -n1)

shot() { # shot NAME: the game window as out/demo/NAME.png
  import -window "$window" "$out/$1.png"
  echo "demo: screenshot out/demo/$1.png"
}
# The window is at (40, 40) on the root window; x and y are game pixels at
# scale $scale.
scale=1
point() { xdotool mousemove $((40 + $1 * scale)) $((40 + $2 * scale)); }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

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
wait "$game" || { echo "demo: the game failed; see out/demo/demo.log" >&2; exit 1; }

echo "demo: game output (out/demo/demo.log):"
sed 's/^/  /' "$out/demo.log"
if [ -n "$audio" ]; then
  sleep 0.5 # the sink's last blocks
  kill "$audio" # parec ends the file properly on SIGTERM
  wait "$audio" 2>/dev/null || true
  echo "demo: sound $out/demo-audio.wav ($(soxi -d "$out/demo-audio.wav"))"
fi
echo "demo: screenshots in $out/"
