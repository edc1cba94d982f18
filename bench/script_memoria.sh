#!/usr/bin/env bash
# Peak memory of `quillon script` against the script's size: scripts of 10, 50
# and 100 MB (SIZES, in MB) of ordinary batches, read to the end (the guard's
# reading and the first pass's) with a filter that no batch holds, so the time
# goes to reading rather than to the engine; then one script of BATCHES batches
# that really runs. Prints the size, the peak resident memory (max RSS) and the
# wall time of each run. Run by hand on a release build:
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   ninja -C build-release quillon
#   bash bench/script_memoria.sh build-release/cli/quillon
#
# Target: the peak stays flat (within a few MB) whatever the script's size. On a
# sanitizer build, turn AddressSanitizer's quarantine off, or the freed memory it
# holds back (up to 256 MB) reads as growth:
#   ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0 bash bench/script_memoria.sh build-asan/cli/quillon
set -euo pipefail

QUILLON=$(realpath "${1:-build-release/cli/quillon}")
SIZES=${SIZES:-"10 50 100"}
BATCHES=${BATCHES:-20000}
command -v /usr/bin/time >/dev/null || { echo "falta /usr/bin/time" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{home,config,data,tmp,datos}
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QUILLON_CONFIG=$work/config
export TEMP=$work/tmp TMP=$work/tmp TMPDIR=$work/tmp QUILLON_DATOS=$work/datos
"$QUILLON" demo --clave-admin 'Bench.Clave.2026' --lanzamiento >"$work/lanzamiento"
QUILLON_CONEXION=$(tail -n 1 "$work/lanzamiento")
export QUILLON_CONEXION

generar() {  # $1: size in MB
    local bytes=$(($1 * 1024 * 1024))
    awk -v total="$bytes" 'BEGIN {
        n = 0; i = 0
        while (n < total) {
            l = sprintf("INSERT INTO BENCH_MEMORIA (id, nombre, importe) VALUES (%d, '"'"'Nombre de prueba %d'"'"', 1.25)\n-- una linea de comentario para que el lote tenga varias lineas de texto\nGO\n", i, i)
            printf "%s", l; n += length(l); i++
        }
    }'
}

printf "%-28s %10s %12s %8s\n" "script" "MB" "max RSS KB" "s"
for mb in $SIZES; do
    generar "$mb" >"$work/s$mb.sql"
    /usr/bin/time -f "%M %e" -o "$work/t$mb" \
        "$QUILLON" script "$work/s$mb.sql" --filtro NINGUN_LOTE_TIENE_ESTO >"$work/o$mb" 2>&1 ||
        { cat "$work/o$mb" >&2; exit 1; }
    read -r rss segundos <"$work/t$mb"
    printf "%-28s %10s %12s %8s\n" "leido (filtro sin lotes)" "$mb" "$rss" "$segundos"
    rm -f "$work/s$mb.sql"
done

"$QUILLON" sql "CREATE TABLE BENCH_MEMORIA (id int NOT NULL, nombre nvarchar(40) NULL, importe money NULL)" >/dev/null
awk -v n="$BATCHES" 'BEGIN { for (i = 0; i < n; i++) printf "INSERT INTO BENCH_MEMORIA (id, nombre, importe) VALUES (%d, '"'"'Nombre %d'"'"', 1.25)\nGO\n", i, i }' >"$work/real.sql"
mb=$(du -m "$work/real.sql" | cut -f1)
/usr/bin/time -f "%M %e" -o "$work/treal" "$QUILLON" script "$work/real.sql" >"$work/oreal" 2>&1 ||
    { cat "$work/oreal" >&2; exit 1; }
grep -q "Errores registrados: NO" "$work/oreal" || { cat "$work/oreal" >&2; exit 1; }
read -r rss segundos <"$work/treal"
printf "%-28s %10s %12s %8s\n" "ejecutado ($BATCHES lotes)" "$mb" "$rss" "$segundos"
