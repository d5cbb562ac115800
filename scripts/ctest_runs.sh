# Sourced by scripts/test and scripts/sanitize: one ctest run in a build tree, with the
# tests that failed run again on their own.
#
#   ctest_runs <tree> <summary file> [ctest arguments...]
#
# A test that failed runs again alone, twice at most. One that then passes failed for want
# of time beside the others; one that fails every time fails the run. Both kinds are
# written to the summary file, which scripts/test prints at its very end so that the last
# lines of a long log name them.
ctest_runs() {
  local tree=$1 summary=$2 status=0 attempt
  shift 2
  (cd "$tree" && ctest --output-on-failure "$@") || status=$?
  local failed_list=$tree/Testing/Temporary/LastTestsFailed.log
  [ $status -ne 0 ] || return 0
  [ -s "$failed_list" ] || return $status
  local first
  first=$(mktemp)
  cut -d: -f2- "$failed_list" > "$first"
  for attempt in 1 2; do
    echo "running the failed tests of $tree again on their own (attempt $attempt)"
    status=0
    (cd "$tree" && ctest --output-on-failure --rerun-failed) || status=$?
    [ $status -ne 0 ] || break
  done
  local name
  while IFS= read -r name; do
    if [ $status -ne 0 ] && cut -d: -f2- "$failed_list" | grep -qxF -- "$name"; then
      echo "  $tree: $name: failed, and failed again alone" >> "$summary"
    else
      echo "  $tree: $name: failed, then passed alone" >> "$summary"
    fi
  done < "$first"
  rm -f "$first"
  return $status
}
