#!/usr/bin/env bash
# Builds the fuzz targets (clang, build-fuzz/) and runs each for SECONDS,
# two at a time at the lowest priority, so that they use idle processor time
# only. New inputs go to build-fuzz/corpus/<target> (the committed seeds stay
# small); a finding goes to build-fuzz/hallazgos/<target>/ and makes the run
# fail. Executions add up, per target, in build-fuzz/ejecuciones.tsv.
#   fuzz/run.sh SECONDS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:?"uso: fuzz/run.sh SEGUNDOS [OBJETIVO...]"}
shift
objetivos=("$@")
if [ ${#objetivos[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do objetivos+=("$(basename "$f" .cpp)"); done
fi
fuera=build-fuzz

# SIN_COMPILAR=1 runs what is built (while another build of build-fuzz goes on).
if [ -z "${SIN_COMPILAR:-}" ]; then
  if [ ! -f "$fuera/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$fuera" -G Ninja -DQUILLON_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  nice cmake --build "$fuera" --target "${objetivos[@]/#/fuzz_}"
fi

# Text readers take inputs up to 4 KiB; a TDS session's messages need more room.
largo() { case "$1" in tds_sesion) echo 16384 ;; *) echo 4096 ;; esac; }

correr() {
  local t=$1
  mkdir -p "$fuera/corpus/$t" "$fuera/hallazgos/$t"
  # The targets that run SQL end a statement after 2 seconds; 30 is a hang.
  # -entropic=0: clang 14's entropic schedule looks every feature of every run
  # up in a list of rare ones; on the parser that cost a quarter of the CPU
  # (0.37 against 0.29 ms a run) and found no more coverage.
  local rc=0 inicio
  inicio=$(date +%s)
  (cd "$fuera/hallazgos/$t" && nice -n 19 "../../fuzz/fuzz_$t" -max_total_time="$segundos" \
      -max_len="$(largo "$t")" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 -entropic=0 \
      "../../corpus/$t" "../../../fuzz/corpus/$t") >"$fuera/hallazgos/$t.log" 2>&1 || rc=$?
  local hechas duro
  duro=$(($(date +%s) - inicio))
  hechas=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuera/hallazgos/$t.log" | tail -1)
  printf '%s\t%s\t%s\t%s\n' "$t" "${hechas:-0}" "$duro" "$rc" >>"$fuera/ejecuciones.tsv"
  printf '%-16s %12s ejecuciones en %ss%s\n' "$t" "${hechas:-0}" "$duro" \
    "$([ $rc -eq 0 ] || echo "  HALLAZGO: ver $fuera/hallazgos/$t.log")"
  return $rc
}

fallos=0
pendientes=("${objetivos[@]}")
while [ ${#pendientes[@]} -gt 0 ]; do
  correr "${pendientes[0]}" & a=$!
  b=
  if [ ${#pendientes[@]} -gt 1 ]; then correr "${pendientes[1]}" & b=$!; fi
  wait $a || fallos=$((fallos + 1))
  if [ -n "$b" ]; then wait $b || fallos=$((fallos + 1)); fi
  pendientes=("${pendientes[@]:2}")
done

echo "Total por objetivo (todas las corridas):"
awk -F'\t' '{ n[$1] += $2; s[$1] += $3 } END { for (t in n) printf "  %-16s %12d en %ds\n", t, n[t], s[t] }' \
  "$fuera/ejecuciones.tsv" | sort
exit $((fallos > 0))
