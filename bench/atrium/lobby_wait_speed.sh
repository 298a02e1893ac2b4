#!/usr/bin/env bash
# CPU and wake-ups of the real lobby waiting, side by side with a loop that
# sleeps 1 ms over the same seconds (bench/toolkit/idle_cost --watch):
#   login:   atrium on its login screen, lobbyd running (connected, nobody types)
#   nolobby: atrium on its login screen, nothing listening on its lobby port
#   city:    the scripted lobby logged in with the demo account, on the city map
#            (its script done, so it waits as the shipped program does)
# Usage: bench/atrium/lobby_wait_speed.sh login|nolobby|city [build folder] [runs]
#   run it under xvfb-run -a -s "-screen 0 1280x1024x24".
set -euo pipefail
MODE=$1
B=$(cd "${2:-build/release}" && pwd)
RUNS=${3:-3}
. "$(dirname "$0")/../support/bench-folder.sh" lobby-wait
mkdir -m 700 config
export XDG_CONFIG_HOME="$W/config" ATRIUM_MSGBOX=auto
ATRIUM="$B/src/atrium/app/atrium"
# The updater the lobby needs beside it; no update service to ask while it waits.
install -D -m 755 "$B/src/updater/ZRUpdate" updater/ZRUpdate
echo "<srvconfig/>" > updater/srvconfig.xml
for run in $(seq 1 "$RUNS"); do
  rm -f lobbyd.db*
  if [ "$MODE" = nolobby ]; then
    # A port that was free a moment ago: refused connections.
    PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    LOBBYD=""
  else
    # The test build of lobbyd, which hashes at the cheapest cost.
    LOBBYD_DEMO_PASSWORD=demo-pass1 "$B/tests/e2e/drivers/bin/lobbyd" --port 0 --web-port 0 --database lobbyd.db \
      --locations LocationCfg/locations.xml --ticket-key key --no-link-needed --demo-name demo --quiet \
      > lobbyd.log 2>&1 &
    LOBBYD=$!
    for _ in $(seq 100); do grep -q 'lobby on' lobbyd.log && break; sleep 0.1; done
    PORT=$(sed -n 's/.*lobby on [0-9.]*:\([0-9]*\).*/\1/p' lobbyd.log)
  fi
  sed -i "s|\(<server><ip>[^<]*</ip>\)<Port>[0-9]*</Port>|\1<Port>$PORT</Port>|" AtriumConfig.xml
  SETTLE=6
  if [ "$MODE" = city ]; then
    ATRIUM="$B/tests/e2e/drivers/bin/atrium"
    export ATRIUM_TEST_SCRIPT="name demo;password demo-pass1;click login;wait-view 3"
    SETTLE=12
  fi
  "$ATRIUM" > "atrium-$run.log" 2>&1 &
  PID=$!
  sleep "$SETTLE"
  if kill -0 "$PID" 2>/dev/null; then
    echo "run $run: $MODE"
    "$B/bench/toolkit/idle_cost" --seconds 10 --watch "$PID"
  else
    echo "run $run: the lobby ended early"; tail -5 "atrium-$run.log"
  fi
  kill "$PID" ${LOBBYD:-} 2>/dev/null || true
  wait "$PID" ${LOBBYD:-} 2>/dev/null || true
done
