#!/usr/bin/env bash
# Speed figures of the pavilion's 3D table, each beside its anchor:
#   1. frame time of the dealt table against a bare clear and present;
#   2. CPU and wake-ups of the table view waiting (no frame handler work)
#      against a 1 ms sleep loop (the warm-up covers writing the package and
#      opening the window);
#   3. CPU and wake-ups of the real program waiting at a table of the real
#      gamed (pavilion_wait_speed.sh).
# Usage: bench/pavilion/pavilion_table_speed.sh [build folder]   (default build/release)
#   run it under xvfb-run -a -s "-screen 0 1280x1024x24".
set -euo pipefail
B=$(cd "${1:-build/release}" && pwd)
. "$(dirname "$0")/../support/stop-started.sh"
trap bench_stop_started EXIT
"$B/bench/pavilion/pavilion_table_bench" 2>/dev/null | grep -E 'BM_|Benchmark'
"$B/bench/toolkit/idle_cost" --seconds 10 --warmup 8 "$B/bench/pavilion/pavilion_table_bench --wait"
"$B/bench/toolkit/idle_cost" --seconds 10 --warmup 8 "$B/bench/pavilion/pavilion_table_bench --wait-dialogs"

"$(dirname "$0")/pavilion_wait_speed.sh" "$B"
