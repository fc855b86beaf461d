#!/usr/bin/env bash
# A long fuzzing run of every fuzz target (or of those named), each for SECONDS on several
# workers, started from the committed seeds, hostile seeds made by fuzz/hostile_seeds.py and
# what earlier long runs found. Afterwards it reports per target: executions, inputs a second
# (per worker and in all), coverage of the corpus (libFuzzer's edges and features, and the
# edges of each of our source files the target reaches) and findings. Exits non-zero when a
# target found something; the inputs are kept under artifacts/.
#
#   scripts/fuzz-long.sh [SECONDS] [TARGET...]
#   QX_BUILD_DIR   build folder (default build), the posix flavour in QX_BUILD_DIR/posix
#   QX_FUZZ_WORKERS parallel workers per target (default 4)
#
# Everything goes to QX_BUILD_DIR/fuzz-long/<target>/ (corpus/, hostile/, artifacts/, logs/)
# and the table to QX_BUILD_DIR/fuzz-long/summary.md.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_BUILD_DIR:-$here/build}
workers=${QX_FUZZ_WORKERS:-4}
seconds=${1:-150}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_chunk_file fuzz_unpack_memory fuzz_unpack_file
                                     blob_cache_index_fuzzer fuzz_settings_file fuzz_effect_lists)

if [ ! -f "$build/posix/build.ninja" ]; then
  cmake -S "$here" -B "$build/posix" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build/posix-configure.log" 2>&1 \
    || { cat "$build/posix-configure.log"; exit 1; }
fi
cmake --build "$build/posix" -j"$workers" --target "${targets[@]}" || exit 1

out=$build/fuzz-long
mkdir -p "$out"
python3 "$here/fuzz/hostile_seeds.py" "$out/hostile" >/dev/null || exit 1
summary=$out/summary.md
{
  echo "Long fuzzing run, $(date -u '+%Y-%m-%d %H:%M UTC'), ${seconds} s per target, $workers workers"
  echo "(load before: $(cut -d' ' -f1-3 /proc/loadavg))"
  echo
  echo "| target | executions | inputs/s per worker | inputs/s in all | cov | ft | corpus | findings |"
  echo "|---|---|---|---|---|---|---|---|"
} >"$summary"
coverage=$out/coverage.md
: >"$coverage"

status=0
export ASAN_OPTIONS=detect_leaks=1
for t in "${targets[@]}"; do
  bin=$build/posix/fuzz/$t
  dir=$out/$t
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/logs"
  rm -f "$dir"/logs/*.log
  seeds=$here/fuzz/corpus/$t
  echo "== $t: ${seconds} s on $workers workers"
  (cd "$dir/logs" &&
   "$bin" -workers="$workers" -jobs="$workers" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
     "$dir/corpus" "$out/hostile/$t" "$seeds" >"$dir/run.log" 2>&1)

  units=$(cat "$dir"/logs/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s+=$1} END {print s+0}')
  rates=$(cat "$dir"/logs/fuzz-*.log | sed -n 's/^stat::average_exec_per_sec: *//p' | awk '{s+=$1; n++} END {printf "%d %d", n ? s/n : 0, s}')
  per_worker=${rates% *}
  in_all=${rates#* }
  # Coverage of everything the run kept, measured once over the merged corpus.
  (cd "$dir/logs" && "$bin" -runs=0 -print_coverage=1 "$dir/corpus" "$out/hostile/$t" "$seeds" \
     >"$dir/coverage.log" 2>&1)
  inited=$(grep -m1 'INITED' "$dir/coverage.log")
  cov=$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$inited")
  ft=$(sed -E 's/.*ft: ([0-9]+).*/\1/' <<<"$inited")
  corp=$(sed -E 's/.*corp: ([0-9]+\/[0-9a-zA-Z]+).*/\1/' <<<"$inited")
  found=$(find "$dir/artifacts" -type f | wc -l)
  errors=$(cat "$dir"/logs/fuzz-*.log | grep -c -E '^==[0-9]+==ERROR|runtime error:|^(chunk file|settings file|effect lists|unpack wrote|file variant)')
  [ "$found" -eq 0 ] && [ "$errors" -eq 0 ] || status=1
  echo "| $t | $units | $per_worker | $in_all | $cov | $ft | $corp | $found inputs, $errors reports |" >>"$summary"
  {
    echo "$t: edges reached per source file (covered/instrumented)"
    grep -E '^(UN)?COVERED_FUNC' "$dir/coverage.log" |
      awk -v root="$here/" '{
          split($5, e, "/"); file = $NF; sub(/:[0-9]+$/, "", file);
          if (index(file, root) != 1) next; file = substr(file, length(root) + 1);
          if (file ~ /^fuzz\//) next;
          c[file] += e[1]; n[file] += e[2]
        } END { for (f in c) if (c[f] > 0) printf "  %-40s %5d/%-5d %3d%%\n", f, c[f], n[f], n[f] ? 100 * c[f] / n[f] : 0 }' |
      sort -k2 -t/ -rn | sort -k1,1
    echo
  } >>"$coverage"
done
{ echo; echo '```'; cat "$coverage"; echo '```'; echo "(load after: $(cut -d' ' -f1-3 /proc/loadavg))"; } >>"$summary"
cat "$summary"
exit $status
