#!/bin/sh
# Runs every fuzz target of a -DKVR_FUZZ=ON build for SECONDS each, one after
# the other, at the lowest priority, starting from the seeds in fuzz/corpus/.
# Findings land in BUILD/fuzz-findings/; the grown corpora in BUILD/corpus/.
#   scripts/fuzz.sh [BUILD] [SECONDS] [TARGET...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-600}
shift 2 2>/dev/null || shift $#
targets=${*:-"fuzz_decode_event fuzz_block_reader fuzz_log_search fuzz_user_csv fuzz_site_file fuzz_log_reader fuzz_journal_reader fuzz_settings_file fuzz_logger_replies"}
mkdir -p "$build/fuzz-findings"
for t in $targets; do
    corpus="$build/corpus/${t#fuzz_}"
    mkdir -p "$corpus"
    seeds="$here/fuzz/corpus/${t#fuzz_}"
    [ -d "$seeds" ] || seeds=
    echo "== $t for $seconds s"
    nice -n 19 "$build/bin/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-findings/$t-" "$corpus" $seeds 2>&1 | tail -n 25
done
