# Stages of a long script, timed: `stage NAME CMD...` runs a step in the foreground,
# `stage_start NAME CMD...` runs one beside the following steps and `stage_wait NAME` joins it.
# At exit a table gives the wall time and result of every stage, in the order they started, and a
# stage still running is stopped. Source this file; CMD is a program, not a shell function.

STAGE_DIR=$(mktemp -d)
STAGE_COUNT=0
STAGE_BEGIN=$SECONDS
declare -A STAGE_PID=() STAGE_LOG=()

# Gives the next stage its index (STAGE_INDEX) and a record saying it has not finished yet.
_stage_next() {
  STAGE_COUNT=$((STAGE_COUNT + 1))
  printf -v STAGE_INDEX '%02d' "$STAGE_COUNT"
  printf '%s - -\n' "$1" >"$STAGE_DIR/$STAGE_INDEX"
}

# _stage_run INDEX NAME CMD...: runs CMD and writes "NAME SECONDS STATUS" to the stage's record.
_stage_run() {
  local index=$1 name=$2
  shift 2
  local start=$SECONDS status=0
  "$@" || status=$?
  printf '%s %d %d\n' "$name" $((SECONDS - start)) "$status" >"$STAGE_DIR/$index"
  return "$status"
}

stage() {
  local name=$1
  shift
  _stage_next "$name"
  echo "=== $name"
  _stage_run "$STAGE_INDEX" "$name" "$@"
}

stage_start() {
  local name=$1
  shift
  _stage_next "$name"
  echo "=== $name (beside the next stages; its output follows when it ends)"
  STAGE_LOG[$name]="$STAGE_DIR/$STAGE_INDEX.log"
  _stage_run "$STAGE_INDEX" "$name" "$@" >"${STAGE_LOG[$name]}" 2>&1 &
  STAGE_PID[$name]=$!
}

stage_wait() {
  local name=$1 status=0
  wait "${STAGE_PID[$name]}" || status=$?
  unset "STAGE_PID[$name]"
  echo "=== $name (output)"
  cat "${STAGE_LOG[$name]}"
  return "$status"
}

# Stops a process and everything it started.
_stage_kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    _stage_kill_tree "$child"
  done
  kill -TERM "$1" 2>/dev/null || true
}

_stage_report() {
  local name
  for name in "${!STAGE_PID[@]}"; do
    _stage_kill_tree "${STAGE_PID[$name]}"
  done
  echo
  echo "Stage times (wall clock):"
  local record stage_name seconds status
  for record in "$STAGE_DIR"/[0-9][0-9]; do
    [[ -e "$record" ]] || continue
    read -r stage_name seconds status <"$record"
    if [[ "$seconds" == - ]]; then
      printf '  %-12s   did not finish\n' "$stage_name"
      continue
    fi
    if [[ "$status" == 0 ]]; then status=ok; else status="FAILED ($status)"; fi
    printf '  %-12s %5d s  %2d:%02d  %s\n' "$stage_name" "$seconds" $((seconds / 60)) $((seconds % 60)) "$status"
  done
  local total=$((SECONDS - STAGE_BEGIN))
  printf '  %-12s %5d s  %2d:%02d\n' total "$total" $((total / 60)) $((total % 60))
  rm -rf "$STAGE_DIR"
}
trap _stage_report EXIT
