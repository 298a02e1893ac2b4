#!/usr/bin/env bash
# CPU and wake-ups of a ladder or dice client that waits at a running table,
# beside the anchor (a loop that sleeps 1 ms), against the real gamed under Xvfb.
#   ladder: one client plays for itself; the three server players think for a
#           minute each, so the client waits with the turn marker blinking.
#   dice:   one client against a server player; the client's own turns run long
#           (its pauses stretched five times), so it waits with the pointing hand
#           blinking; a run where the server player bids first shows no own turn.
# Usage: bench/cardgame/table_wait_speed.sh ladder|dice [build folder] [runs]
#   run it under xvfb-run -a -s "-screen 0 1280x1024x24".
set -euo pipefail
GAME=$1
B=$(cd "${2:-build/release}" && pwd)
RUNS=${3:-3}
. "$(dirname "$0")/../support/bench-folder.sh" table-wait
for run in $(seq 1 "$RUNS"); do
  PORT=$((20000 + RANDOM % 20000))
  if [ "$GAME" = ladder ]; then
    "$B/src/servers/gamed/gamed" --game ladder --port $PORT --ticket-key key --bot-wait-ms 300 --bot-act-ms 60000 \
      --turn-seconds 600 > gamed.log 2>&1 &
    PAUSE=100; SETTLE=20; DUR=10
  else
    "$B/src/servers/gamed/gamed" --game dice --port $PORT --ticket-key key --bot-wait-ms 300 --bot-act-ms 60000 \
      --turn-seconds 600 > gamed.log 2>&1 &
    # Shakes of 27.5 s and 6 s before the client bids by itself: a window of the own turn.
    PAUSE=500; SETTLE=29; DUR=4
  fi
  GAMED=$!
  sleep 1
  # The client's test variant: it plays by itself with the pauses set here.
  cat > client.sh <<SH
#!/bin/sh
exec "$B/tests/e2e/drivers/bin/$GAME" "\$@" 2>>"$W/client.log"
SH
  chmod +x client.sh
  ARGS=(--client ./client.sh --login alice --user-id 101 --port $PORT --table 1 --seat 0 --ticket-key key
        --timeout-ms 600000)
  [ "$GAME" = ladder ] && ARGS+=(--param 3)
  sleep 600 | ATRIUM_AUTOPLAY=1 ATRIUM_MSGBOX=auto ATRIUM_PAUSE_PERCENT=$PAUSE \
    "$B/tools/pipeharness/pipeharness" "${ARGS[@]}" > harness.out 2>&1 &
  HARNESS=$!
  sleep "$SETTLE"
  PID=$(pgrep -n -f "$B/tests/e2e/drivers/bin/$GAME alice") || true
  if [ -n "$PID" ]; then
    # Beside the anchor over the same seconds, its threads by name.
    echo "run $run: waiting $GAME"
    "$B/bench/toolkit/idle_cost" --seconds "$DUR" --watch "$PID"
  else
    echo "run $run: no $GAME client"
  fi
  kill $HARNESS $GAMED ${PID:-} 2>/dev/null || true
  wait $GAMED 2>/dev/null || true
done
