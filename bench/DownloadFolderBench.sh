#!/usr/bin/env bash
# The download folder bench on an older revision and on this tree in one Wine session: the
# preparation of an install request with no other folders and with 20,000 folders of others
# (everyone may write them: 0777 reads as a user's under Wine) in the common folder.
# Usage: bench/DownloadFolderBench.sh [BUILD_DIR] [OLD_REVISION] [RUNS]
#        (defaults: ./build main 5; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
runs=${3:-5}
. "$root/bench/old_bench.sh"
new_bench=$(zv_new_bench "$build" DownloadFolderBench)
old_bench=$(zv_build_old_bench "$build" "$old" download-folder-old DownloadFolderBench DownloadFolderBench.cmake \
  bench/DownloadFolderBench.cpp \
  bench/DownloadFolderBench.cmake \
  bench/BenchClock.h \
  bench/BenchMedian.h)

# Made from Linux: Wine looks through the whole folder for each name it makes.
work=$build/download-folder-bench
mkdir -p "$work/empty" "$work/crowded"
/usr/bin/python3 - "$work/crowded" <<'PY'
import os, sys
for i in range(20000):
    path = os.path.join(sys.argv[1], 'VelmoraSetup-%08X%024X' % (i, 1))
    os.makedirs(path, exist_ok=True)
    os.chmod(path, 0o777)
PY
win() { echo "Z:$1" | tr / '\\'; }

. "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
zv_bench_labels "$old"
printf '%-22s' "$old_label"; "$WINE" "$old_bench" "$(win "$work/empty")" "$(win "$work/crowded")" "$runs" </dev/null | tr -d '\r'
printf '%-22s' "$new_label"; "$WINE" "$new_bench" "$(win "$work/empty")" "$(win "$work/crowded")" "$runs" </dev/null | tr -d '\r'
