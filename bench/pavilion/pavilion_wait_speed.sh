#!/usr/bin/env bash
# CPU and wake-ups of the real pavilion program waiting at a table of the real
# gamed, side by side with a loop that sleeps 1 ms, over the same seconds: the
# player pressed start and the server-side players take 60 s over each
# decision, so the table waits with its turn clock ticking.
# Usage: bench/pavilion/pavilion_wait_speed.sh [build folder]   (default build/release)
#   run it under xvfb-run -a -s "-screen 0 1280x1024x24".
set -euo pipefail
B=$(cd "${1:-build/release}" && pwd)
W=$(mktemp -d /tmp/pavilion-speed-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$W"' EXIT
cd "$W"
"$B/tools/assetgen/assetgen" . > /dev/null
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > key
chmod 600 key
"$B/src/servers/gamed/gamed" --game mahjong --port 0 --port-file port --ticket-key key --bot-wait-ms 100 \
  --bot-act-ms 60000 --turn-seconds 600 > gamed.log 2>&1 &
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
PORT=$(cat port)
cat > pavilion.sh <<SH
#!/bin/sh
PAVILION_AUTOPLAY=start exec "$B/src/pavilion/app/pavilion" "\$@" 2>>"$W/\$1.log"
SH
chmod +x pavilion.sh
sleep 600 | "$B/tools/pipeharness/pipeharness" --client ./pavilion.sh --login alice --user-id 101 --port $PORT \
  --table 1 --seat 1 --ticket-key key --timeout-ms 600000 > alice.out 2>&1 &
# The hand has begun (the lobby is told 3028) and its table is shown.
for _ in $(seq 600); do
  grep -q 'CmThrownMsg.*3028' alice.out 2>/dev/null && break
  sleep 0.1
done
grep -q 'CmThrownMsg.*3028' alice.out || { echo "no hand began"; tail -5 alice.out alice.log gamed.log; exit 1; }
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
