#!/usr/bin/env bash
# CPU and wake-ups of the real pavilion program waiting at a table of the real
# gamed, side by side with a loop that sleeps 1 ms, over the same seconds: the
# player pressed start and the server-side players take 60 s over each
# decision, so the table waits with its turn clock ticking.
# Usage: bench/pavilion/pavilion_wait_speed.sh [build folder]   (default build/release)
#   IDLE_COST=path: the idle_cost that watches (to measure an older build with it).
#   run it under xvfb-run -a -s "-screen 0 1280x1024x24".
set -euo pipefail
B=$(cd "${1:-build/release}" && pwd)
. "$(dirname "$0")/../support/bench-folder.sh" pavilion-speed
"$B/src/servers/gamed/gamed" --game mahjong --port 0 --port-file port --ticket-key key --bot-wait-ms 100 \
  --bot-act-ms 60000 --turn-seconds 600 > gamed.log 2>&1 &
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
PORT=$(cat port)
# The program's test variant: it presses start by itself.
cat > pavilion.sh <<SH
#!/bin/sh
PAVILION_AUTOPLAY=start exec "$B/tests/e2e/drivers/bin/pavilion" "\$@" 2>>"$W/\$1.log"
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
sleep 8
# The full path: other pavilion programs may run on the machine.
PID=$(pgrep -n -f "$B/tests/e2e/drivers/bin/pavilion alice") || true
if [ -n "$PID" ]; then
  "${IDLE_COST:-$B/bench/toolkit/idle_cost}" --seconds 10 --watch "$PID"
else
  echo "pavilion is not running: see $W/alice.log"
fi
