# Shared by run-client and run-client-test: starts the stand-in in the background and waits
# for its ready line. Source it; it sets STANDIN_PID and STANDIN_READY.

# How long a runner waits for something to happen (the stand-in's ready line, an SMS code, the
# admin interface taking a post, the client getting on). A bound, not a pause: each wait ends as
# soon as what it waits for holds, so the bound only has to be out of reach of a loaded machine
# running a sanitizer build; it is the client's own bound of a command (kWaitBound in
# app/frontend/TerminalFrontEnd.h), since the admin runner waits for the client to pass an
# expect. Only the runners' own test (tests/runners) sets a shorter one, to show a wait that
# outlasts it.
RUNNER_WAIT_SECONDS=${RUNNER_WAIT_SECONDS:-180}

# start_standin BIN_DIR LOG_FILE ARGS...
start_standin() {
  local bin_dir=$1 log=$2
  shift 2
  : >"$log"
  "$bin_dir/standin" "$@" >"$log" 2>&1 &
  STANDIN_PID=$!
  STANDIN_READY=""
  # The first start makes its certificates and seeds the school.
  local deadline=$((SECONDS + RUNNER_WAIT_SECONDS))
  while [ $SECONDS -lt $deadline ]; do
    STANDIN_READY=$(grep -m1 '^standin ready ' "$log" || true)
    [ -n "$STANDIN_READY" ] && return 0
    if ! kill -0 "$STANDIN_PID" 2>/dev/null; then
      echo "the stand-in ended before it was ready:" >&2
      tail -n 20 "$log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "the stand-in was not ready within $RUNNER_WAIT_SECONDS s:" >&2
  tail -n 20 "$log" >&2
  return 1
}

stop_standin() {
  if [ -n "${STANDIN_PID:-}" ] && kill -0 "$STANDIN_PID" 2>/dev/null; then
    kill -TERM "$STANDIN_PID" 2>/dev/null || true
    wait "$STANDIN_PID" 2>/dev/null || true
  fi
  STANDIN_PID=""
}
