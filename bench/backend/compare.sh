#!/usr/bin/env bash
# Runs backend-bench of two builds side by side, on SQLite and on a throwaway PostgreSQL: 1, 8 and 32 clients
# with a balance each and 1, 8 and 32 sharing one, each store fresh; prints every figure of the second build
# as a ratio to the first's. Usage: bench/backend/compare.sh BASELINE_BENCH CANDIDATE_BENCH [SECONDS] [ROUNDS]
set -euo pipefail
if [ $# -lt 2 ] || [ "$1" = -h ] || [ "$1" = --help ]; then sed -n '2,4p' "$0" | sed 's/^# //'; exit 0; fi
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BG_TEST_POSTGRES_URL:-}" ]; then
  exec "$here/../../scripts/with-postgres.sh" "$0" "$@"
fi
baseline=$(realpath "$1")
candidate=$(realpath "$2")
seconds=${3:-4}
rounds=${4:-1}
work=$(mktemp -d /tmp/backend-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
results="$work/results.jsonl"
n=0
fresh_store() {  # sets $store_url: a new SQLite file or PostgreSQL database for each run
  n=$((n + 1))
  if [ "$1" = sqlite ]; then
    store_url="$work/store$n.sqlite"
  else
    psql -q "$BG_TEST_POSTGRES_URL" -c "CREATE DATABASE bench$n" >/dev/null
    store_url="${BG_TEST_POSTGRES_URL%/*}/bench$n"
  fi
}
for round in $(seq "$rounds"); do
  for store in sqlite postgres; do
    for shared in own shared; do
      for clients in 1 8 32; do
        # The two builds take turns, so a slow moment of the machine falls on both.
        for build in baseline candidate; do
          bin=$baseline; [ "$build" = candidate ] && bin=$candidate
          fresh_store "$store"
          flags=(--database "$store_url" --clients "$clients" --seconds "$seconds")
          [ "$shared" = shared ] && flags+=(--shared)
          out=$("$bin" "${flags[@]}" 2>&1) || { echo "compare.sh: $build failed on $store: $out" >&2; exit 1; }
          python3 -c 'import json,sys; r=json.loads(sys.argv[1]); print(json.dumps({"round":int(sys.argv[2]),
 "store":sys.argv[3],"build":sys.argv[4],"shared":sys.argv[5]=="shared","clients":r["clients"],
 "rps":r["requests_per_second"],"p50":r["p50_ms"],"p99":r["p99_ms"]}))' \
            "$out" "$round" "$store" "$build" "$shared" >>"$results"
        done
      done
    done
  done
done
python3 - "$results" "$baseline" "$candidate" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
print(f"baseline:  {sys.argv[2]}\ncandidate: {sys.argv[3]}\n(median over rounds; ratio = candidate / baseline)\n")
def med(store, build, shared, clients, key):
    return statistics.median(r[key] for r in rows if (r["store"], r["build"], r["shared"], r["clients"]) ==
                             (store, build, shared, clients))
head = f"{'store':9}{'balance':8}{'clients':>8} | {'req/s':>8}{'p50 ms':>8}{'p99 ms':>8} | {'req/s':>8}{'p50 ms':>8}{'p99 ms':>8} | {'req/s x':>8}{'p99 x':>7}"
print(f"{'':25} | {'baseline':^24} | {'candidate':^24} |")
print(head)
print("-" * len(head))
for store in ("sqlite", "postgres"):
    for shared in (False, True):
        for clients in (1, 8, 32):
            b = [med(store, "baseline", shared, clients, k) for k in ("rps", "p50", "p99")]
            c = [med(store, "candidate", shared, clients, k) for k in ("rps", "p50", "p99")]
            print(f"{store:9}{'shared' if shared else 'own':8}{clients:>8} | {b[0]:8.0f}{b[1]:8.2f}{b[2]:8.2f} |"
                  f" {c[0]:8.0f}{c[1]:8.2f}{c[2]:8.2f} | {c[0] / b[0]:8.2f}{c[2] / b[2]:7.2f}")
print()
for build in ("baseline", "candidate"):
    s32, s1 = med("sqlite", build, False, 32, "rps"), med("sqlite", build, False, 1, "rps")
    print(f"{build}: SQLite 32 clients / 1 client = {s32 / s1:.2f}, p99 at 32 = {med('sqlite', build, False, 32, 'p99'):.2f} ms")
PY
