#!/bin/sh
# Fuzzes every reader of outside input (tests/fuzz/): builds the libFuzzer
# targets in build-fuzz/ with clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays every kept regression input, then runs
# each target for SECONDS (default 60) from its seeds and the corpus kept in
# build-fuzz/corpus/, and prints per target the inputs run, the coverage
# (libFuzzer's cov and ft) and what it found.
# Usage: scripts/fuzz.sh [SECONDS]
# Exit status: 0 nothing found; 1 a crash, leak, hang, sanitizer report or a
# broken promise of a reader (its input is in build-fuzz/crashes/<target>/,
# its report in build-fuzz/logs/<target>.log); 2 bad usage or no build.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
b=build-fuzz
mkdir -p $b
if ! { [ -f $b/CMakeCache.txt ] || CC=clang-14 CXX=clang++-14 cmake -S . -B $b -DHSV_FUZZ=ON -DCMAKE_BUILD_TYPE=Release; } > $b/build.log 2>&1 \
   || ! nice -n 10 cmake --build $b -j2 --target fuzz-all >> $b/build.log 2>&1; then
  tail -n 40 $b/build.log >&2
  echo "fuzz.sh: the fuzz targets did not build; the whole log is in $b/build.log" >&2
  exit 2
fi
tests/fuzz/make-seeds.sh $b $b/seeds
mkdir -p $b/logs
# A machine where no more than 2 GiB can be had in one piece: a reader must
# refuse a header that asks for more with its one line, not end the program.
export ASAN_OPTIONS="max_allocation_size_mb=2048:allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
limits="-rss_limit_mb=2560 -malloc_limit_mb=2560"

failed=0
printf '%-24s %10s %6s %6s %8s  %s\n' target runs cov ft corpus result
for t in $(cat $b/fuzz-targets.txt); do
  name=${t#fuzz-}
  log=$b/logs/$t.log
  crashes=$b/crashes/$t
  mkdir -p $b/corpus/$t "$crashes"
  : > "$log"
  result=ok

  # Every input kept from an earlier finding, once each.
  regressions=tests/fuzz/regressions/$t
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! $b/$t $limits "$regressions"/* >> "$log" 2>&1; then
      result="a kept regression input fails again"
    fi
  fi

  options="-max_total_time=$seconds -timeout=10 $limits -print_final_stats=1"
  [ -f tests/fuzz/$name.dict ] && options="$options -dict=tests/fuzz/$name.dict"
  [ "$t" = fuzz-image ] && options="$options -max_len=16384"
  if [ "$result" = ok ] && ! nice -n 10 $b/$t $options -artifact_prefix="$crashes/" \
       $b/corpus/$t $b/seeds/$t >> "$log" 2>&1; then
    found=$(ls -t "$crashes" | head -n 1)
    result="FOUND: $crashes/$found"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1)
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corpus=$(ls $b/corpus/$t | wc -l)
  printf '%-24s %10s %6s %6s %8s  %s\n' "$t" "${runs:--}" "${cov:--}" "${ft:--}" "$corpus" "$result"
  if [ "$result" != ok ]; then
    failed=1
    grep -E 'ERROR|SUMMARY|failed|runtime error|Test unit written' "$log" | head -n 8 | sed 's/^/    /' >&2
    echo "    (whole report: $log)" >&2
  fi
done
exit $failed
