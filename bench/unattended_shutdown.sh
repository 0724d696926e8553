#!/usr/bin/env bash
# The whole unattended shutdown, end to end, inside an X server of its own:
# the UPS simulator on a pseudo-terminal, the monitor started from a copy of
# the installation folder as the demo starts it but with
# MAINSGUARD_DRY_RUN=power (only the power-off and the helper start are
# pretended; the keys are really typed, into this private server only), two
# documents open in an editor (one unnamed, one named and changed), the plug
# pulled in the simulator and a short countdown. It reports what ended up in
# Saves/, what the two list files hold, whether the editors closed, and the
# timeline from the pulled plug to the UPS switching its output off, and ends
# with 0 when every document was saved, every editor closed and the UPS and
# power-off steps happened.
#
#   bench/unattended_shutdown.sh [--app build/app] [--editor NAME] [--wm NAME]
#                                [--fixture PATH] [--out DIR] [--shots]
#
#   --editor  fixture (default: tests' fixture editor, --fixture names it,
#             else build/tests/fixtures/fixture_editor), mousepad, featherpad,
#             gedit, l3afpad (Debian's; scripts/deps.sh --trial installs them)
#   --wm      openbox (default), fluxbox, xfwm4
#   --out     keep everything here (logs, the installation copy, the
#             documents); default a temporary folder removed at the end
#   --shots   a screenshot of the private screen every second from the pulled
#             plug on (needs ImageMagick's import), into OUT/shots
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
app=$here/build/app editor=fixture wm=openbox fixture="" out="" shots=0
while [ $# -gt 0 ]; do
  case $1 in
    --app) app=$(cd "$2" && pwd); shift 2 ;;
    --editor) editor=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --fixture) fixture=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --shots) shots=1; shift ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
[ -n "$fixture" ] || fixture=$here/build/tests/fixtures/fixture_editor
case $editor in
  fixture) need=("$fixture") ;;
  mousepad | featherpad | gedit | l3afpad) need=("$editor" xdotool) ;;
  *) echo "unknown editor: $editor" >&2; exit 2 ;;
esac
case $wm in openbox | fluxbox | xfwm4) ;; *) echo "unknown window manager: $wm" >&2; exit 2 ;; esac
for program in Xvfb xprop dbus-daemon "$wm" "${need[@]}" "$app/mainsguard" "$app/upssim"; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "missing: $program (scripts/deps.sh --trial installs the editors and window managers; build the monitor first)" >&2
    exit 2
  fi
done
[ "$shots" = 0 ] || command -v import >/dev/null || { echo "--shots needs ImageMagick's import" >&2; exit 2; }

if [ -n "$out" ]; then
  rm -rf "$out" && mkdir -p "$out" && work=$(cd "$out" && pwd)
else
  work=$(mktemp -d /tmp/unattended.XXXXXX)
fi
pids=()  # started here, stopped by id at the end, last first
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  exec 7>&- 2>/dev/null || true
  [ -n "$out" ] || rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

t0=$(date +%s.%N)
# Every line of a program's output, with the seconds since the start.
stamp() { while IFS= read -r line; do printf '%8.2f %s\n' "$(echo "$(date +%s.%N) - $t0" | bc)" "$line"; done; }
note() { echo "$1" | stamp >>"$work/events.log"; }
now() { echo "$(date +%s.%N) - $t0" | bc; }

# A private X server on a free display, and nothing of the session that runs
# this script: no other display, no session bus, no home, so the keys and the
# editors' instances stay inside.
: >"$work/display"
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY SESSION_MANAGER XDG_SESSION_TYPE XDG_CURRENT_DESKTOP DESKTOP_SESSION
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 QT_QPA_PLATFORM=xcb
dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.1; done

case $wm in
  openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
  fluxbox) fluxbox >"$work/wm.log" 2>&1 & ;;
  xfwm4) xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 & ;;
esac
pids+=($!)
wm_window() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*'; }
for _ in $(seq 100); do [ -n "$(wm_window)" ] && break; sleep 0.1; done
[ -n "$(wm_window)" ] || { echo "$wm did not start: $(cat "$work/wm.log")" >&2; exit 1; }
note "display $DISPLAY, $wm"

# A copy of the installation folder with settings for a short run: the
# countdown of 0.05 minutes, the UPS told to switch off after the shortest
# delay it takes (0.2 minutes).
inst=$work/app
mkdir -p "$inst/ports" "$work/docs"
for program in mainsguard upssim haltwin; do ln -s "$app/$program" "$inst/$program"; done
cp -r "$app/pictures" "$app/Mainsguard Help" "$inst/"
rm -f "$inst/pictures/AppList.lst" "$inst/pictures/SavedFileNames.lst" "$inst/pictures/Network.ini"
printf 'Com Port=1\r\nSave Auto=1\r\nShutdown Auto=0\r\nShutdown UPS=1\r\nShow Utility Fault Dialog=1\r\nShow Battery Low Dialog=1\r\nShow Utility Resume Dialog=1\r\nShow Battery Resume Dialog=1\r\nShow UPS Fault Dialog=1\r\nUtility Fault Shutdown Time=0.05\r\nBattery Low Shutdown Time=1\r\nUPS Shutdown gap=0.2\r\nShow Minimize=0\r\n' >"$inst/pictures/Setting.env"

# The simulator, no panel (the closing would close it like any other
# window), commands through a pipe kept open here.
mkfifo "$work/sim.in"
exec 7<>"$work/sim.in"
(cd "$inst" && exec ./upssim --link ports/com1 --verbose) <"$work/sim.in" > >(stamp >"$work/sim.log") 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q /dev/ "$work/sim.log" 2>/dev/null && break; sleep 0.1; done
(cd "$inst" && MAINSGUARD_DRY_RUN=power exec ./mainsguard) > >(stamp >"$work/monitor.log") 2>&1 &
monitor=$!
pids+=("$monitor")
for _ in $(seq 300); do grep -q 'serial <- Q1' "$work/sim.log" 2>/dev/null && break; sleep 0.1; done
grep -q 'serial <- Q1' "$work/sim.log" || { echo "the monitor never polled the simulator" >&2; exit 1; }
note "the monitor polls the UPS"

# The documents, opened the way a user does.
printf 'old text\n' >"$work/docs/report.txt"
clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' | sort; }
# Waits for a window that was not there before and prints its id; an editor
# that opens the document in a tab of its running instance makes none, and
# then the window in front is taken.
new_window() {
  local before=$1 w
  for _ in $(seq 600); do
    w=$(comm -13 <(echo "$before") <(clients) | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    [ "$SECONDS" -ge "$2" ] && break
    sleep 0.1
  done
  [ "$SECONDS" -ge "$2" ] || return 1
  xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*'
}
window_pid() { xprop -id "$1" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$'; }
title() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"$/\1/p'; }
editors=()  # the processes owning the documents' windows
open_document() {  # seconds to wait for a window of its own, command..., the text to type
  local patience=$1 text=${!#} before w pid launcher
  shift
  before=$(clients)
  (cd "$work/docs" && exec "${@:1:$#-1}") >>"$work/editors.log" 2>&1 &
  launcher=$!
  pids+=("$launcher")
  w=$(new_window "$before" $((SECONDS + patience))) || { echo "no window came for: ${*:1:$#-1}" >&2; exit 1; }
  # A launcher that handed the document to a running instance has ended.
  kill -0 "$launcher" 2>/dev/null || { wait "$launcher" 2>/dev/null || true; unset 'pids[-1]'; }
  pid=$(window_pid "$w")
  [[ " ${editors[*]} " == *" $pid "* ]] || editors+=("$pid")
  sleep 1.5  # the editor finishes drawing and taking the keyboard
  if [ -n "$text" ]; then
    xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
    sleep 0.5
    xdotool type --delay 30 "$text"
    sleep 0.5
  fi
  note "opened \"$(title "$w")\" (window $w, process $(window_pid "$w"))"
}
unnamed_text="A document the power cut must not lose."
case $editor in
  fixture)
    open_document 600 "$fixture" ""
    open_document 600 "$fixture" --file "$work/docs/report.txt" --text "new text" ""
    ;;
  *)
    open_document 600 "$editor" "$unnamed_text"
    open_document 8 "$editor" "$work/docs/report.txt" "new text "
    ;;
esac
[ "$shots" = 0 ] || import -window root "$work/shot-before.png"

# Pull the plug, and watch: the alarm is the monitor's next window.
monitor_windows=$(clients)
echo "mains off" >&7
note "plug pulled"
if [ "$shots" = 1 ]; then
  mkdir -p "$work/shots"
  (
    n=0
    while :; do
      n=$((n + 1))
      import -window root "$work/shots/$(printf '%03d' "$n")-$(printf '%.0f' "$(now)")s.png" 2>/dev/null || true
      sleep 1
    done
  ) &
  pids+=($!)
fi
(sleep 4 && xwininfo -root -tree >"$work/windows-after-plug.txt" 2>&1) &
alarm="" deadline=$(($(date +%s) + 150))
declare -A gone=()
while kill -0 "$monitor" 2>/dev/null && [ "$(date +%s)" -lt "$deadline" ]; do
  if [ -z "$alarm" ]; then
    for w in $(comm -13 <(echo "$monitor_windows") <(clients)); do
      if [ "$(window_pid "$w")" = "$monitor" ]; then
        alarm=1
        note "alarm pop-up on screen"
      fi
    done
  fi
  for pid in "${editors[@]}"; do
    if [ -z "${gone[$pid]:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
      gone[$pid]=1
      note "editor process $pid ended"
    fi
  done
  sleep 0.3
done
if kill -0 "$monitor" 2>/dev/null; then
  note "the monitor still runs after 150 s"
else
  wait "$monitor" && status=0 || status=$?
  note "the monitor ended ($status)"
fi
for pid in "${editors[@]}"; do
  [ -n "${gone[$pid]:-}" ] || ! kill -0 "$pid" 2>/dev/null || note "editor process $pid still runs"
done
# The UPS switches its output off the delay after the command.
for _ in $(seq 300); do grep -q 'output off' "$work/sim.log" && break; sleep 0.1; done
echo quit >&7

# The report.
at() { grep -m 1 -e "$2" "$work/$1" | awk '{print $1}'; }
row() { printf '  %-90s\t%s\n' "${1:0:90}" "${2:-(not seen)}"; }
echo "== $editor under $wm on $DISPLAY"
echo "timeline (seconds from the start of this script; the plug was pulled at $(at events.log 'plug pulled')):"
{
  row "plug pulled" "$(at events.log 'plug pulled')"
  row "the UPS reports the mains failed" "$(grep -m1 'mains failed' "$work/sim.log" | awk '{print $1}')"
  row "alarm pop-up on screen" "$(at events.log 'alarm pop-up')"
  row "countdown at zero" "$(at monitor.log 'Countdown at zero')"
  while read -r t rest; do row "monitor: ${rest#*Closing apps: }" "$t"; done < <(grep -e 'Closing apps: closing\|Closing apps: closed\|saved and closed\|save as\|asks\|left alone\|taken off\|Closing apps: .*shutting down' "$work/monitor.log" | sed 's/ Mainsguard log: [0-9:]*>/ /')
  while read -r t rest; do row "${rest}" "$t"; done < <(grep 'editor process' "$work/events.log")
  row "switch-off command to the UPS" "$(grep -m1 'serial <- S' "$work/sim.log" | awk '{print $1}')"
  row "power-off logged" "$(at monitor.log 'would power off')"
  row "the monitor ended" "$(at events.log 'the monitor ended')"
  row "the UPS switched its output off" "$(grep -m1 'output off' "$work/sim.log" | awk '{print $1}')"
} | sort -t$'\t' -k2 -g | cut -f1,2 --output-delimiter=' '

echo "Saves/:"
saves_found=0
for f in "$inst"/Saves/*; do
  [ -e "$f" ] || continue
  saves_found=$((saves_found + 1))
  printf '  %s (%s bytes): %s\n' "${f##*/}" "$(stat -c %s "$f")" "$(head -c 60 "$f" | tr '\n' ' ')"
done
[ "$saves_found" -gt 0 ] || echo "  (empty)"
for list in AppList.lst SavedFileNames.lst; do
  echo "$list:"
  if [ -f "$inst/pictures/$list" ]; then sed 's/\r$//; s/^/  | /' "$inst/pictures/$list"; else echo "  (missing)"; fi
done
echo "report.txt now starts: $(head -c 40 "$work/docs/report.txt" | tr '\n' ' ')"
echo "power-off: $(grep -m1 'would power off' "$work/monitor.log" | sed 's/^ *[0-9.]* //' || true)"

# The verdict.
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi; }
check "one document saved under a generated name in Saves/" '[ "$saves_found" = 1 ] && ls "$inst"/Saves/_[0-9]*_01* >/dev/null 2>&1'
check "the named document saved in place" 'head -c 8 "$work/docs/report.txt" | grep -q "new text"'
check "AppList.lst holds one title" '[ "$(grep -c . "$inst/pictures/AppList.lst" 2>/dev/null)" = 1 ]'
check "SavedFileNames.lst names the saved file" 'grep -q "/Saves/_[0-9]*_01" "$inst/pictures/SavedFileNames.lst" 2>/dev/null'
check "every editor closed" '[ ${#gone[@]} = ${#editors[@]} ]'
check "the switch-off command reached the UPS" 'grep -q "serial <- S.2" "$work/sim.log"'
check "the UPS switched its output off" 'grep -q "output off" "$work/sim.log"'
check "the power-off that would have been requested was logged" 'grep -q "would power off" "$work/monitor.log"'
check "the monitor ended" 'grep -q "the monitor ended" "$work/events.log"'
[ -z "$out" ] || echo "logs and screenshots: $work"
exit "$failed"
