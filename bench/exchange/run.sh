#!/usr/bin/env bash
# The item road from a hub to a store, each stage timed on its own beside the floor for
# the same work, with the peak memory of every process:
#   hub export (HINVTSND, its zips included)   sqlite3 -csv of the item table, then
#                                               Info-ZIP zip -6 of the item file the export
#                                               zipped (the export's own file, unzipped),
#                                               the zip synced as ours are
#   zip of the item file                        Info-ZIP zip -6, then sync of the zip
#   unzip of the item zip                       Info-ZIP unzip
#   shared-folder copy of the item zip          cp, then sync of the copy
#   shared-folder copy of a 300 MB zip          cp, then sync of the copy
#   store import (SINVTRCV) into an empty store sqlite3: the rows as CSV into a staging
#   and into one that holds every item          table, upserted into an item table with
#                                               the same indexes (ON CONFLICT DO UPDATE)
#
# and on PostgreSQL (a throw-away cluster on a Unix socket, started here by scripts/pg-cluster):
#   hub export (HINVTSND, its zips included)   COPY (SELECT * ... WHERE poll = 'Y') TO STDOUT CSV,
#                                               then zip -6 of the item file the export zipped
#                                               and a sync of that zip
#   store import (SINVTRCV) into an empty store COPY of the rows into a staging table, then
#   and into one that holds every item          INSERT ... ON CONFLICT DO UPDATE into a table
#                                               with the same indexes (LIKE ... INCLUDING ALL)
#
#   bench/exchange/run.sh [items ...]        (default: 100000 1000000)
# Environment: ZOL_BENCH_BUILD (build folder, default build-bench), ZOL_BENCH_WORK (work
# folder, default a fresh temporary one, removed at the end unless given), ZOL_BENCH_COPY_MB
# (the size of the large zip copied, default 300; 0 leaves that stage out),
# ZOL_BENCH_ENGINES (default "sqlite psql"), ZOL_PG_PORT (the cluster's port).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${ZOL_BENCH_BUILD:-$ROOT/build-bench}
SIZES=("$@")
ENGINES=${ZOL_BENCH_ENGINES:-sqlite psql}
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100000 1000000)
for tool in sqlite3 zip unzip /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target bench_exchange_gen >/dev/null
GEN=$BUILD/bench/bench_exchange_gen

PGDIR=
KEEPWORK=
if [ -n "${ZOL_BENCH_WORK:-}" ]; then WORK=$ZOL_BENCH_WORK; mkdir -p "$WORK"; KEEPWORK=1; else WORK=$(mktemp -d); fi
cleanup() {
    [ -z "$PGDIR" ] || bash "$ROOT/scripts/pg-cluster" stop "$PGDIR"
    [ -n "$KEEPWORK" ] || rm -rf "$WORK"
}
trap cleanup EXIT

# measure VAR command...: runs the command (stdout to $WORK/out), sets VAR_s (seconds,
# wall) and VAR_kb (peak resident KB). A failing step ends the run with its errors.
measure() {
    local var=$1; shift
    if ! /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" >"$WORK/out" 2>"$WORK/err"; then
        echo "run.sh: failed: $*" >&2; tail -20 "$WORK/err" >&2; exit 1
    fi
    local s kb
    read -r s kb < <(tail -1 "$WORK/time")
    printf -v "${var}_s" '%s' "$s"
    printf -v "${var}_kb" '%s' "$kb"
}

ROWS=()
row() {  # stage items ours_s floor_s ours_kb floor_kb
    ROWS+=("$(awk -v st="$1" -v n="$2" -v o="$3" -v f="$4" -v ok="$5" -v fk="$6" 'BEGIN {
        r = (f > 0) ? sprintf("%7.2fx", o / f) : "      - ";
        printf "%-34s %9d %9.2f %9.2f %s %9.1f %9.1f", st, n, o, f, r, ok / 1024, fk / 1024 }')")
}

for N in "${SIZES[@]}"; do
    [[ " $ENGINES " == *" sqlite "* ]] || break
    D=$WORK/n$N
    rm -rf "$D"; mkdir -p "$D"/{out,shared,in,unz-ours,unz-floor,zip-ours,zip-floor}
    echo "== $N items: building the hub ..." >&2
    measure gen "$GEN" hub "$D/hub" "$N"
    echo "   hub built in ${gen_s}s" >&2
    "$GEN" store "$D/store" >/dev/null
    HUBDB=$D/hub/data/zol.db
    STOREDB=$D/store/data/zol.db

    # 1. Hub export, and its floor: the item table dumped as CSV.
    measure exp "$GEN" export "$D/hub" "$D/out"
    measure expf sh -c "sqlite3 -csv '$HUBDB' 'SELECT * FROM invt1' > '$D/hub.csv'"
    IVZIP=$(ls "$D"/out/HBIV*0012.ZIP)
    AVZIP=$(ls "$D"/out/HBAV*0012.ZIP)

    # 2. Unzip of the item zip (ours, Info-ZIP); the payloads must be the same bytes.
    measure unzf unzip -q -o "$IVZIP" -d "$D/unz-floor"
    measure unz "$GEN" unzip "$IVZIP" "$D/unz-ours"
    cmp -s "$D/unz-floor/HBIV0012.EXP" "$D/unz-ours/HBIV0012.EXP" || { echo "run.sh: unzip differs" >&2; exit 1; }
    EXP=$D/unz-floor/HBIV0012.EXP

    # 3. Zip of the item file.
    measure zp "$GEN" zip "$EXP" "$D/zip-ours/HBIV0012"
    # Our zips are flushed before they are renamed into place: the floor's zip is synced too.
    measure zpf sh -c "zip -6 -q -j '$D/zip-floor/HBIV0012.ZIP' '$EXP' && sync '$D/zip-floor/HBIV0012.ZIP' '$D/zip-floor'"
    # The export zips the file it writes: its floor is the dump and the zip of that file.
    row "hub export HINVTSND (+zip)" "$N" "$exp_s" "$(awk -v a="$expf_s" -v b="$zpf_s" 'BEGIN { print a + b }')" \
        "$exp_kb" "$(( expf_kb > zpf_kb ? expf_kb : zpf_kb ))"
    row "zip ($(( $(stat -c %s "$EXP") / 1048576 )) MB item file)" "$N" "$zp_s" "$zpf_s" "$zp_kb" "$zpf_kb"
    row "unzip" "$N" "$unz_s" "$unzf_s" "$unz_kb" "$unzf_kb"

    # 4. Shared-folder copy of the item zip.
    measure cpy "$GEN" copy "$IVZIP" "$D/shared/$(basename "$IVZIP")"
    # The floor is cp and the sync of its copy: the shared-folder copy flushes the file
    # before it renames it into place.
    measure cpyf sh -c "cp '$IVZIP' '$D/shared/floor.ZIP' && sync '$D/shared/floor.ZIP'"
    row "shared-folder copy" "$N" "$cpy_s" "$cpyf_s" "$cpy_kb" "$cpyf_kb"

    # 5. Store import, empty store then full store; the floor on a table of the same
    # schema and indexes.
    sqlite3 "$STOREDB" ".schema invt12" > "$D/schema.sql"
    FLOORDB=$D/floor.db
    sqlite3 "$FLOORDB" < "$D/schema.sql"
    SETS=$(sqlite3 "$STOREDB" "SELECT group_concat(name || '=excluded.' || name, ', ') FROM pragma_table_info('invt12') WHERE name <> 'RecordNum'")
    # The shell takes the page cache and temporary store the engine opens its databases
    # with, so that the floor does not pay for a smaller cache than ours.
    cat > "$D/upsert.sql" <<EOF
PRAGMA cache_size = -32768;
PRAGMA temp_store = MEMORY;
CREATE TABLE staging AS SELECT * FROM invt12 WHERE 0;
.import --csv $D/hub.csv staging
INSERT INTO invt12 SELECT * FROM staging WHERE true ON CONFLICT(RecordNum) DO UPDATE SET $SETS;
DROP TABLE staging;
EOF
    for pass in empty full; do
        cp "$IVZIP" "$AVZIP" "$D/in/"
        measure imp "$GEN" import "$D/store" "$D/in"
        measure impf sh -c "sqlite3 '$FLOORDB' < '$D/upsert.sql'"
        got=$(sqlite3 "$STOREDB" "SELECT COUNT(*) FROM invt12")
        [ "$got" = "$N" ] || { echo "run.sh: the store holds $got items, not $N" >&2; exit 1; }
        [ -z "$(ls "$D/in")" ] || { echo "run.sh: packages left: $(ls "$D/in")" >&2; exit 1; }
        if [ $pass = empty ]; then imp_empty=$imp_s; fi
        row "store import SINVTRCV ($pass)" "$N" "$imp_s" "$impf_s" "$imp_kb" "$impf_kb"
    done
    road=$(awk -v a="$exp_s" -v b="$cpy_s" -v c="$imp_empty" 'BEGIN { printf "%.1f", a + b + c }')
    ROWS+=("$(printf '%-34s %9d %9s   (export + copy + import into the empty store)' "whole road" "$N" "$road")")
    rm -rf "$D/hub" "$D/store" "$FLOORDB" "$D"/unz-* "$D"/zip-* "$D/hub.csv" "$D/out" "$D/shared"
done

# The shared-folder copy of one large zip (incompressible bytes, as a zip's are), the
# source read once first so both copies find it in the page cache.
COPY_MB=${ZOL_BENCH_COPY_MB:-300}
if [ "$COPY_MB" -gt 0 ]; then
    C=$WORK/copy; rm -rf "$C"; mkdir -p "$C/shared"
    head -c "${COPY_MB}M" /dev/urandom > "$C/HBIV121714300012.ZIP"
    cat "$C/HBIV121714300012.ZIP" > /dev/null
    measure bcpy "$GEN" copy "$C/HBIV121714300012.ZIP" "$C/shared/HBIV121714300012.ZIP"
    cmp -s "$C/HBIV121714300012.ZIP" "$C/shared/HBIV121714300012.ZIP" || { echo "run.sh: the copy differs" >&2; exit 1; }
    measure bcpyf sh -c "cp '$C/HBIV121714300012.ZIP' '$C/shared/floor.ZIP' && sync '$C/shared/floor.ZIP'"
    row "shared-folder copy (${COPY_MB} MB zip)" 0 "$bcpy_s" "$bcpyf_s" "$bcpy_kb" "$bcpyf_kb"
    rm -rf "$C"
fi

# The PostgreSQL column: the same export and imports against a throw-away cluster.
if [[ " $ENGINES " == *" psql "* ]]; then
    command -v psql >/dev/null || { echo "run.sh: psql is needed" >&2; exit 1; }
    eval "$(bash "$ROOT/scripts/pg-cluster" start)"
    PGDIR=$ZOL_TEST_PGHOST
    export ZOL_BENCH_PGHOST=$ZOL_TEST_PGHOST ZOL_BENCH_PGPORT=$ZOL_TEST_PGPORT ZOL_BENCH_PGUSER=$ZOL_TEST_PGUSER
    # The engine keeps its tables in the schema zol where the engine has schemas.
    export PGOPTIONS="-c search_path=zol,public"
    PSQL=(psql -h "$ZOL_BENCH_PGHOST" -p "$ZOL_BENCH_PGPORT" -U "$ZOL_BENCH_PGUSER" -X -q -v ON_ERROR_STOP=1)
    pg() { local db=$1; shift; "${PSQL[@]}" -A -t -d "$db" "$@"; }
    for N in "${SIZES[@]}"; do
        D=$WORK/pg$N
        rm -rf "$D"; mkdir -p "$D"/{out,in}
        for db in hub store; do
            pg postgres -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db TEMPLATE template0 ENCODING 'UTF8'"
        done
        echo "== $N items on PostgreSQL: building the hub ..." >&2
        measure gen "$GEN" hub "$D/hub" "$N"
        echo "   hub built in ${gen_s}s" >&2
        "$GEN" store "$D/store" >/dev/null
        pg hub -c "VACUUM ANALYZE" >/dev/null

        # 1. Hub export (SENDALL: every item, the marks kept); its floor is the marked rows
        # (every row) streamed out as CSV.
        measure expf sh -c "$(printf '%q ' "${PSQL[@]}") -d hub -c \"COPY (SELECT * FROM invt1 WHERE poll = 'Y') TO STDOUT CSV\" > '$D/hub.csv'"
        measure exp "$GEN" export "$D/hub" "$D/out"
        # ... and the zip of the item file the export zipped (its own, unzipped first).
        rm -rf "$D/unz"; unzip -q -o "$D"/out/HBIV*0012.ZIP -d "$D/unz"
        measure zpf sh -c "zip -6 -q -j '$D/floor.ZIP' '$D/unz/HBIV0012.EXP' && sync '$D/floor.ZIP' '$D'"
        rm -rf "$D/unz" "$D/floor.ZIP"
        row "pg hub export HINVTSND (+zip)" "$N" "$exp_s" "$(awk -v a="$expf_s" -v b="$zpf_s" 'BEGIN { print a + b }')" \
            "$exp_kb" "$(( expf_kb > zpf_kb ? expf_kb : zpf_kb ))"

        # 2. Store import, empty then full; the floor on a table of the same schema and indexes.
        SETS=$(pg store -c "SELECT string_agg(column_name || ' = excluded.' || column_name, ', ' ORDER BY ordinal_position)
                            FROM information_schema.columns WHERE table_name = 'invt12' AND column_name <> 'recordnum'")
        pg store -c "CREATE TABLE floor_invt (LIKE invt12 INCLUDING ALL)"
        {
            echo "CREATE TEMP TABLE staging (LIKE floor_invt);"
            echo "\\copy staging FROM '$D/hub.csv' CSV"
            echo "INSERT INTO floor_invt SELECT * FROM staging ON CONFLICT (recordnum) DO UPDATE SET $SETS;"
        } > "$D/upsert.sql"
        for pass in empty full; do
            cp "$D"/out/HBIV*0012.ZIP "$D"/out/HBAV*0012.ZIP "$D/in/"
            measure imp "$GEN" import "$D/store" "$D/in"
            measure impf "${PSQL[@]}" -d store -1 -f "$D/upsert.sql"
            got=$(pg store -c "SELECT COUNT(*) FROM invt12")
            [ "$got" = "$N" ] || { echo "run.sh: the store holds $got items, not $N" >&2; exit 1; }
            [ -z "$(ls "$D/in")" ] || { echo "run.sh: packages left: $(ls "$D/in")" >&2; exit 1; }
            row "pg store import SINVTRCV ($pass)" "$N" "$imp_s" "$impf_s" "$imp_kb" "$impf_kb"
        done
        rm -rf "$D"
    done
fi

printf '\n%-34s %9s %9s %9s %8s %9s %9s\n' "stage" "items" "ours s" "floor s" "ratio" "ours MB" "floor MB"
printf '%s\n' "${ROWS[@]}"
echo "(times are wall seconds of the whole process; MB the peak resident memory of it)"
