#!/usr/bin/env bash
# Succeeds when an X display is there to start the monitor on; otherwise says
# how to get one, on one line, and fails.
set -uo pipefail
if [ -n "${DISPLAY:-}" ]; then
  number=""
  case $DISPLAY in
    :*|unix:*) number=${DISPLAY#*:}; number=${number%%.*} ;;
  esac
  # A local display has its socket; a remote one is taken on trust.
  if [ -z "$number" ] || [ -S "/tmp/.X11-unix/X$number" ]; then
    exit 0
  fi
  what="no X server at DISPLAY=$DISPLAY"
else
  what="no display (DISPLAY is not set)"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  how="run it under a virtual screen: xvfb-run -a ./run"
else
  how="run it under a virtual screen: sudo apt-get install xvfb, then xvfb-run -a ./run"
fi
echo "Mainsguard is a desktop program and found $what; $how" >&2
exit 1
