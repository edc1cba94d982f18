#!/usr/bin/env bash
# What the size of a database's schema costs SQLite itself on scripts.sh's
# statements: every CREATE makes SQLite scan its whole schema table to load the
# new object, and every statement prepared after it is compiled again. Runs the
# plain-SQL copy of scripts.sh's script (its BATCHES, "GO" replaced by ";")
# through the sqlite3 shell under callgrind, on two copies of a fresh demo
# database: as `quillon demo` makes it, and with its catalogue views dropped.
# The difference is SQLite's own price for those views, which no change in the
# engine's code can take back while the views live in the file.
#
#   bash bench/esquema.sh build-release/cli/quillon
#
# Instruction counts, not wall time: the machine is shared.
set -euo pipefail

QUILLON=$(realpath "${1:-build-release/cli/quillon}")
BATCHES=${BATCHES:-5000}

for herramienta in sqlite3 valgrind; do
    command -v "$herramienta" >/dev/null || { echo "falta $herramienta" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
    echo "PRAGMA journal_mode=wal;"
    echo "PRAGMA synchronous=normal;"
    for ((i = 0; i < BATCHES; i++)); do
        t=$((i / 10))
        case $((i % 10)) in
        0) echo "CREATE TABLE BT$t (id int NOT NULL, nombre nvarchar(40) NULL, importe money NULL);" ;;
        9) echo "CREATE VIEW BV$t AS SELECT id, nombre FROM BT$t WHERE importe > 1;" ;;
        *) echo "INSERT INTO BT$t (id, nombre, importe) VALUES ($i, 'Nombre $i', $i.25);" ;;
        esac
    done
} >"$work/bench.sql"

mkdir -p "$work"/{home,config,data,tmp,datos}
HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data TMPDIR=$work/tmp \
    QUILLON_DATOS=$work/datos "$QUILLON" demo --clave-admin 'Bench.Clave.2026' >/dev/null
cp "$work/datos/DEMO/DEMO.sqlite" "$work/con.db"
cp "$work/datos/DEMO/DEMO.sqlite" "$work/sin.db"
# Every view of a fresh demo database is a catalogue view.
sqlite3 "$work/sin.db" "SELECT 'DROP VIEW \"' || name || '\";' FROM sqlite_schema WHERE type = 'view'" |
    sqlite3 "$work/sin.db"

instrucciones() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null sqlite3 "$1" <"$work/bench.sql" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}

filas() { sqlite3 "$1" "SELECT count(*) FROM sqlite_schema"; }
echo "batches: $BATCHES"
echo "schema rows before the script: with views $(filas "$work/con.db"), without $(filas "$work/sin.db")"
con=$(instrucciones "$work/con.db")
sin=$(instrucciones "$work/sin.db")
echo "sqlite3 shell, demo database as made:        $con instructions"
echo "sqlite3 shell, without its catalogue views:  $sin instructions"
awk -v c="$con" -v s="$sin" 'BEGIN {printf "the views cost SQLite itself: %d instructions (%.1f%%)\n", c - s, 100 * (c - s) / s}'
