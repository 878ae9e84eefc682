# Shared by run-client and run-client-test: starts the stand-in in the background and waits
# for its ready line. Source it; it sets STANDIN_PID and STANDIN_READY.

# start_standin BIN_DIR LOG_FILE ARGS...
start_standin() {
  local bin_dir=$1 log=$2
  shift 2
  : >"$log"
  "$bin_dir/standin" "$@" >"$log" 2>&1 &
  STANDIN_PID=$!
  STANDIN_READY=""
  # Up to 30 s: the first start makes its certificates and seeds the school.
  local tries=0
  while [ $tries -lt 300 ]; do
    STANDIN_READY=$(grep -m1 '^standin ready ' "$log" || true)
    [ -n "$STANDIN_READY" ] && return 0
    if ! kill -0 "$STANDIN_PID" 2>/dev/null; then
      echo "the stand-in ended before it was ready:" >&2
      tail -n 20 "$log" >&2
      return 1
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "the stand-in was not ready within 30 s:" >&2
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
