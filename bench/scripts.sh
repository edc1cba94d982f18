#!/usr/bin/env bash
# One script of 5,000 batches (tables, inserts, views) through `quillon script`
# and the same statements through the sqlite3 shell with the engine's durability
# settings, RUNS times each, in one run. Prints the median wall time of each, the
# ratio, and quillon's peak memory (max RSS). Run by hand on a release build:
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   ninja -C build-release quillon
#   bash bench/scripts.sh build-release/cli/quillon
#
# Targets: quillon within 1.3x the shell's median, under 64 MB peak.
set -euo pipefail

QUILLON=$(realpath "${1:-build-release/cli/quillon}")
RUNS=${RUNS:-5}
BATCHES=${BATCHES:-5000}
# The embedded engine opens its database files with these settings; the shell
# gets the same, so both pay the same price for each commit.
JOURNAL=${JOURNAL:-wal}
SYNC=${SYNC:-normal}

for herramienta in sqlite3 /usr/bin/time; do
    command -v "$herramienta" >/dev/null || { echo "falta $herramienta" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same statements for both: SQL Server's dialect is a superset here except
# for the batch separator, so the shell's copy ends each batch with ";" instead.
generar() {
    local t
    for ((i = 0; i < BATCHES; i++)); do
        t=$((i / 10))
        case $((i % 10)) in
        0) echo "CREATE TABLE BT$t (id int NOT NULL, nombre nvarchar(40) NULL, importe money NULL)" ;;
        9) echo "CREATE VIEW BV$t AS SELECT id, nombre FROM BT$t WHERE importe > 1" ;;
        *) echo "INSERT INTO BT$t (id, nombre, importe) VALUES ($i, 'Nombre $i', $i.25)" ;;
        esac
        echo "$1"
    done
}
generar "GO" >"$work/bench.sql"
{
    echo "PRAGMA journal_mode=$JOURNAL;"
    echo "PRAGMA synchronous=$SYNC;"
    generar ";"
} >"$work/bench-sqlite.sql"

# The least an engine answering as SQL Server does must add to each statement,
# written straight for the shell (binary comparisons, no T-SQL, no program
# start): a name check before each CREATE (tables, views and constraints share
# one namespace), the object's row (id, date, a view's text) and the declared
# column types in the same transaction, and resolving a view's names when it is
# created. Its time is the floor for the ratio above.
catalogo() {
    local t
    echo "CREATE TABLE cat_objetos(id INTEGER PRIMARY KEY, name TEXT NOT NULL, xtype TEXT NOT NULL,"
    echo "  parent_obj INTEGER NOT NULL DEFAULT 0, crdate TEXT, texto TEXT, columna TEXT);"
    echo "CREATE INDEX cat_objetos_nombre ON cat_objetos(name);"
    echo "CREATE TABLE cat_columnas(tabla TEXT NOT NULL, columna TEXT NOT NULL, tipo TEXT NOT NULL,"
    echo "  identidad INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(tabla, columna));"
    for ((i = 0; i < BATCHES; i++)); do
        t=$((i / 10))
        case $((i % 10)) in
        0)
            echo "SELECT id FROM cat_objetos WHERE name = 'BT$t';"
            echo "BEGIN;"
            echo "CREATE TABLE BT$t (id int NOT NULL, nombre nvarchar(40) NULL, importe money NULL);"
            echo "INSERT INTO cat_objetos(name, xtype, crdate) VALUES ('BT$t', 'U', '2026-12-13 10:00:00.000');"
            echo "INSERT INTO cat_columnas VALUES ('BT$t', 'id', 'int', 0), ('BT$t', 'nombre', 'nvarchar(40)', 0), ('BT$t', 'importe', 'money', 0);"
            echo "COMMIT;"
            ;;
        9)
            echo "SELECT id FROM cat_objetos WHERE name = 'BV$t';"
            echo "BEGIN;"
            echo "CREATE VIEW BV$t AS SELECT id, nombre FROM BT$t WHERE importe > 1;"
            echo "SELECT * FROM BV$t LIMIT 0;"
            echo "INSERT INTO cat_objetos(name, xtype, crdate, texto) VALUES ('BV$t', 'V', '2026-12-13 10:00:00.000', 'CREATE VIEW BV$t AS SELECT id, nombre FROM BT$t WHERE importe > 1');"
            echo "COMMIT;"
            ;;
        *) echo "INSERT INTO BT$t (id, nombre, importe) VALUES ($i, 'Nombre $i', $i.25);" ;;
        esac
    done
}
{
    echo "PRAGMA journal_mode=$JOURNAL;"
    echo "PRAGMA synchronous=$SYNC;"
    catalogo
} >"$work/bench-catalogo.sql"

# A fresh private home and demo server for every quillon run (not timed).
preparar_quillon() {
    local dir=$1
    mkdir -p "$dir"/{home,config,data,tmp,datos}
    export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data
    export TEMP=$dir/tmp TMP=$dir/tmp TMPDIR=$dir/tmp QUILLON_DATOS=$dir/datos
    "$QUILLON" demo --clave-admin 'Bench.Clave.2026' --lanzamiento >"$dir/lanzamiento"
    QUILLON_CONEXION=$(tail -n 1 "$dir/lanzamiento")
    cp "$dir/datos/DEMO/DEMO.sqlite" "$dir/inicial.sqlite"
    export QUILLON_CONEXION
}

mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$work/q.txt"
: >"$work/s.txt"
: >"$work/c.txt"
for ((r = 1; r <= RUNS; r++)); do
    preparar_quillon "$work/q$r"
    /usr/bin/time -f "%e %M %U %S" -o "$work/q$r/time" "$QUILLON" script "$work/bench.sql" >"$work/q$r/out" 2>&1 ||
        { cat "$work/q$r/out" >&2; exit 1; }
    grep -q "Errores registrados: NO" "$work/q$r/out" || { cat "$work/q$r/out" >&2; exit 1; }
    cat "$work/q$r/time" >>"$work/q.txt"

    # The shell starts from the same database file quillon started from.
    cp "$work/q$r/inicial.sqlite" "$work/s$r.db"
    /usr/bin/time -f "%e %M %U %S" -o "$work/s$r.time" sqlite3 "$work/s$r.db" <"$work/bench-sqlite.sql" >/dev/null
    cat "$work/s$r.time" >>"$work/s.txt"

    cp "$work/q$r/inicial.sqlite" "$work/c$r.db"
    /usr/bin/time -f "%e %M %U %S" -o "$work/c$r.time" sqlite3 "$work/c$r.db" <"$work/bench-catalogo.sql" >/dev/null
    cat "$work/c$r.time" >>"$work/c.txt"
done

q=$(cut -d' ' -f1 "$work/q.txt" | mediana)
s=$(cut -d' ' -f1 "$work/s.txt" | mediana)
c=$(cut -d' ' -f1 "$work/c.txt" | mediana)
mem=$(cut -d' ' -f2 "$work/q.txt" | sort -n | tail -n 1)
# CPU time (user + system) too: on a shared machine the wall time carries the
# other processes' load, the CPU time only the work itself.
qcpu=$(awk '{print $3 + $4}' "$work/q.txt" | mediana)
scpu=$(awk '{print $3 + $4}' "$work/s.txt" | mediana)
echo "batches: $BATCHES  runs: $RUNS  journal_mode=$JOURNAL synchronous=$SYNC"
echo "quillon script: median ${q}s  (runs: $(cut -d' ' -f1 "$work/q.txt" | tr '\n' ' '))"
echo "sqlite3 shell:  median ${s}s  (runs: $(cut -d' ' -f1 "$work/s.txt" | tr '\n' ' '))"
awk -v q="$q" -v s="$s" 'BEGIN {printf "ratio: %.2fx (target <= 1.30x)\n", (s > 0 ? q / s : 0)}'
echo "sqlite3 shell with the catalogue's own work: median ${c}s"
awk -v c="$c" -v s="$s" 'BEGIN {printf "floor for any engine keeping that catalogue: %.2fx\n", (s > 0 ? c / s : 0)}'
echo "cpu (user+sys) medians: quillon ${qcpu}s, sqlite3 ${scpu}s"
echo "quillon peak memory: $((mem / 1024)) MB (target < 64 MB)"
