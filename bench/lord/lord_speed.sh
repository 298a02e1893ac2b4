#!/usr/bin/env bash
# Speed figures of the landlord client against the real gamed, under Xvfb:
#   1. time from the last seat taken (its client started by the harness) to
#      the table shown by the first client (its log line);
#   2. CPU and wake-ups of a lord waiting for its turn with its window open;
#   3. frame time of the table scene (lord_table_bench) beside its anchor.
# Usage: bench/lord/lord_speed.sh [build folder]   (default build/release)
#   run it under xvfb-run -a -s "-screen 0 1280x1024x24".
set -euo pipefail
B=$(cd "${1:-build/release}" && pwd)
. "$(dirname "$0")/../support/bench-folder.sh" lord-speed
PORT=$((20000 + RANDOM % 20000))
"$B/src/servers/gamed/gamed" --game lord --port $PORT --ticket-key key --bot-wait-ms 600000 --turn-seconds 600 \
  > gamed.log 2>&1 &
sleep 1
cat > lord.sh <<SH
#!/bin/sh
exec "$B/src/lord/app/lord" "\$@" 2>>"$W/\$1.log"
SH
chmod +x lord.sh
seat() { # name user seat
  sleep 600 | "$B/tools/pipeharness/pipeharness" --client ./lord.sh --login "$1" --user-id "$2" --port $PORT \
    --table 1 --seat "$3" --ticket-key key --timeout-ms 600000 > "$1.out" 2>&1 &
}
now() { date +%s.%N; }
seat alice 101 0
seat bob 102 1
until grep -q CmJoinGameCmdOp alice.out 2>/dev/null && grep -q CmJoinGameCmdOp bob.out 2>/dev/null; do sleep 0.05; done
sleep 3
START=$(now)
seat carol 103 2
until grep -q 'the table is shown' alice.log 2>/dev/null; do sleep 0.01; done
SHOWN=$(now)
echo "last seat taken -> table shown (alice): $(echo "$SHOWN - $START" | bc) s (carol's program started at the first instant)"
until grep -q 'the table is shown' carol.log 2>/dev/null; do sleep 0.01; done
echo "last seat taken -> table shown (carol, program start included): $(echo "$(now) - $START" | bc) s"
# Waiting for a turn nobody takes (600 s turns): bob's window is open. Watched
# side by side with the anchor, a loop that sleeps 1 ms, over the same seconds.
# CPU time from the threads' scheduler statistics (ns): the tick counts of
# /proc/<pid>/stat only sample which thread runs at each tick.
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
# The full path: other lord programs may run on the machine.
PID=$(pgrep -n -f "$B/src/lord/app/lord bob") || true
if [ -n "$PID" ]; then
  read -r T1 C1 < <(sample $PID)
  read -r AT1 AC1 < <(sample $ANCHOR)
  sleep 10
  read -r T2 C2 < <(sample $PID)
  read -r AT2 AC2 < <(sample $ANCHOR)
  echo "waiting lord: $(echo "scale=2; 100 * ($T2 - $T1) / 10^9 / 10" | bc) % of one core," \
       "$(( (C2 - C1) / 10 )) wake-ups a second"
  echo "anchor (1 ms sleep loop): $(echo "scale=2; 100 * ($AT2 - $AT1) / 10^9 / 10" | bc) % of one core," \
       "$(( (AC2 - AC1) / 10 )) wake-ups a second"
fi
kill $ANCHOR
"$B/bench/lord/lord_table_bench" --benchmark_min_time=2 2>/dev/null | grep -E 'BM_|Benchmark'
