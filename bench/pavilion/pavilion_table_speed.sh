#!/usr/bin/env bash
# Speed figures of the pavilion's 3D table, each beside its anchor:
#   1. frame time of the dealt table against a bare clear and present;
#   2. CPU and wake-ups of the table view waiting (no frame handler work)
#      against a 1 ms sleep loop (the warm-up covers writing the package and
#      opening the window);
#   3. CPU and wake-ups of the real pavilion program waiting at a table of the
#      real gamed, side by side with the 1 ms sleep loop over the same seconds:
#      the player pressed start and the server-side players take 600 s over
#      each decision, so the table waits with its turn clock ticking.
# Usage: bench/pavilion/pavilion_table_speed.sh [build folder]   (default build/release)
#   run it under xvfb-run -a -s "-screen 0 1280x1024x24".
set -euo pipefail
B=$(cd "${1:-build/release}" && pwd)
"$B/bench/pavilion/pavilion_table_bench" 2>/dev/null | grep -E 'BM_|Benchmark'
"$B/bench/toolkit/idle_cost" --seconds 10 --warmup 8 "$B/bench/pavilion/pavilion_table_bench --wait"
"$B/bench/toolkit/idle_cost" --seconds 10 --warmup 8 "$B/bench/pavilion/pavilion_table_bench --wait-dialogs"

W=$(mktemp -d /tmp/pavilion-speed-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$W"' EXIT
cd "$W"
"$B/tools/assetgen/assetgen" . > /dev/null
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > key
chmod 600 key
PORT=$((20000 + RANDOM % 20000))
"$B/src/servers/gamed/gamed" --game mahjong --port $PORT --ticket-key key --bot-wait-ms 100 --bot-act-ms 600000 \
  --turn-seconds 600 > gamed.log 2>&1 &
sleep 1
cat > pavilion.sh <<SH
#!/bin/sh
PAVILION_AUTOPLAY=start exec "$B/src/pavilion/app/pavilion" "\$@" 2>>"$W/\$1.log"
SH
chmod +x pavilion.sh
sleep 600 | "$B/tools/pipeharness/pipeharness" --client ./pavilion.sh --login alice --user-id 101 --port $PORT \
  --table 1 --seat 1 --ticket-key key --timeout-ms 600000 > alice.out 2>&1 &
# The hand has begun (the lobby is told 3028) and its table is shown.
until grep -q 'CmThrownMsg.*3028' alice.out 2>/dev/null; do sleep 0.1; done
sample() { # pid -> "cpu-ns wake-ups" (all threads)
  local t=0 c=0
  for d in /proc/$1/task/*; do
    t=$((t + $(awk '{print $1}' "$d/schedstat")))
    c=$((c + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$d/status")))
  done
  echo "$t $c"
}
"$B/bench/toolkit/idle_cost" --sleep-loop &
ANCHOR=$!
sleep 8
PID=$(pgrep -n -f "$B/src/pavilion/app/pavilion alice") || true
if [ -n "$PID" ]; then
  read -r T1 C1 < <(sample $PID)
  read -r AT1 AC1 < <(sample $ANCHOR)
  sleep 10
  read -r T2 C2 < <(sample $PID)
  read -r AT2 AC2 < <(sample $ANCHOR)
  echo "waiting pavilion: $(echo "scale=2; 100 * ($T2 - $T1) / 10^9 / 10" | bc) % of one core," \
       "$(( (C2 - C1) / 10 )) wake-ups a second"
  echo "anchor (1 ms sleep loop): $(echo "scale=2; 100 * ($AT2 - $AT1) / 10^9 / 10" | bc) % of one core," \
       "$(( (AC2 - AC1) / 10 )) wake-ups a second"
else
  echo "pavilion is not running: see $W/alice.log"
fi
kill $ANCHOR
