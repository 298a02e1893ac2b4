# Sourced by the bench scripts: on exit, and on INT or TERM, ends every
# process the script started and the ones those started (found by parent
# process id from the script down): TERM first, KILL for what is still there
# five seconds later.
bench_descendants() {
  local c
  for c in $(ps -o pid= --ppid "$1"); do
    echo "$c"
    bench_descendants "$c"
  done
}
bench_stop_started() {
  local pids p left deadline=$((SECONDS + 5))
  pids=$(bench_descendants $$)
  [ -n "$pids" ] || return 0
  kill -TERM $pids 2>/dev/null || true
  while ((SECONDS < deadline)); do
    left=""
    for p in $pids; do kill -0 "$p" 2>/dev/null && left="$left $p"; done
    [ -n "$left" ] || return 0
    sleep 0.1 # polled until the deadline above
  done
  kill -KILL $left 2>/dev/null || true
}
trap 'exit 130' INT
trap 'exit 143' TERM
