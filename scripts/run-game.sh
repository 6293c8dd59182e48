#!/bin/sh
# Starts the game from its build folder. Without a display, it starts it on
# a virtual one, keeps a screenshot of the main window, and closes it again.
set -eu
build_dir=${1:-build}
game="$build_dir/pelorin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game"
fi

shot="$build_dir/screenshot.png"
echo "No display: starting Pelorin on a virtual display (xvfb-run)."
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  "$1" & pid=$!
  if timeout 30 xdotool search --sync --onlyvisible --name "^Pelorin\$" >/dev/null; then
    sleep 1
    import -window root "$2"
    status=0
  else
    echo "The main window did not appear." >&2
    status=1
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit $status
' sh "$game" "$shot"
echo "Screenshot of the running game: $shot"
