#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the game from its build folder. Without a display, it starts it on
# a virtual one, keeps a screenshot of the main window once the game is ready
# to play, and closes it again.
set -eu
build_dir=${1:-build}
game="$build_dir/pelorin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game"
fi

shot="$build_dir/screenshot.png"
echo "No display: starting Pelorin on a virtual display (xvfb-run)."
# The start-up search has ended once 「問題文」 is enabled (its caption turns
# teal) or a box stands beside the main window (no texts found, or the offer
# to resume a saved game). Until then the window says "データ読み込み中...".
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  "$1" & pid=$!
  status=1
  if main=$(timeout 30 xdotool search --sync --onlyvisible --name "^Pelorin\$" | head -n 1); then
    ready=0
    for _ in $(seq 1 1200); do
      windows=$(xdotool search --onlyvisible --name "^(Pelorin|確認)\$" 2>/dev/null | wc -l)
      teal=$(import -window "$main" png:- 2>/dev/null |
        convert png:- -fuzz 6% -fill black +opaque "rgb(0,128,128)" -fill white -opaque "rgb(0,128,128)" \
          -format "%[fx:round(mean*w*h)]" info: 2>/dev/null || echo 0)
      if [ "$windows" -ge 2 ] || [ "${teal:-0}" -ge 20 ]; then ready=1; break; fi
      sleep 0.25
    done
    if [ "$ready" = 1 ]; then
      sleep 0.5
      import -window root "$2"
      status=0
    else
      echo "The start-up search did not end within five minutes." >&2
    fi
  else
    echo "The main window did not appear." >&2
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit $status
' sh "$game" "$shot"
echo "Screenshot of the running game: $shot"
