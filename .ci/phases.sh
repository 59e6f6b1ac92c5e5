# shellcheck shell=bash
# The phases of CI (.ci/run), each with its time, and the work that runs
# beside them; at the exit (trap summary EXIT) a table of every phase's
# time, the last one's too when it failed, and of each piece of work run
# beside them. These are the figures of how long CI takes, on the machine
# that runs it.
#
# phase NAME: heads the phase that follows, and ends the one before it
# with its time.
#
# beside NAME LOG COMMAND...: starts COMMAND in the background, its
# output to LOG, and goes on. It is meant for work that waits mostly on
# downloads: it runs niced, so that what it computes takes the cores that
# the phases leave idle, and their times stay what they are without it;
# and in a session of its own, so that a run that fails before it is
# collected ends all of it.
#
# collect NAME: waits for it, and adds its row, with the time it took
# from its start, to the table; when it failed, shows its log's last
# lines and returns its status.

phases=()
phase_name=
phase_start=$SECONDS
declare -A beside_pid=() beside_log=()

end_phase() {
  [ -n "$phase_name" ] || return 0
  local took=$((SECONDS - phase_start))
  echo "== $phase_name: ${took} s${1:+ ($1)}"
  phases+=("$(printf '%6d s  %s%s' "$took" "$phase_name" "${1:+ ($1)}")")
  phase_name=
}

phase() {
  end_phase
  phase_name=$1
  phase_start=$SECONDS
  echo "== $1"
}

beside() {
  local name=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  rm -f "$log.took"
  # The time is taken by the work itself: it may end long before it is
  # collected.
  # shellcheck disable=SC2016 # expanded by the inner bash
  setsid --wait nice -n 10 bash -c \
    'start=$SECONDS; "$@"; status=$?; echo $((SECONDS - start)) >"$0"; exit "$status"' \
    "$log.took" "$@" >"$log" 2>&1 </dev/null &
  beside_pid[$name]=$!
  beside_log[$name]=$log
  echo "== $name: started, beside the phases that follow (its log: $log)"
}

collect() {
  local name=$1 status=0 took log=${beside_log[$1]}
  wait "${beside_pid[$name]}" || status=$?
  unset "beside_pid[$name]"
  took=$(cat "$log.took" 2>/dev/null) || took=0
  if [ "$status" -ne 0 ]; then
    echo "== $name FAILED, status $status; the end of its log, $log:"
    tail -40 "$log"
    phases+=("$(printf '%6d s  %s (beside, failed, status %d)' "$took" "$name" "$status")")
    return "$status"
  fi
  echo "== $name: passed, in ${took} s"
  phases+=("$(printf '%6d s  %s (beside the phases since it started)' "$took" "$name")")
}

summary() {
  local status=$? name
  if [ "$status" -eq 0 ]; then end_phase; else end_phase "failed, status $status"; fi
  # What still runs beside is ended with the run.
  for name in "${!beside_pid[@]}"; do
    kill -TERM -- "-${beside_pid[$name]}" 2>/dev/null || kill -TERM "${beside_pid[$name]}" 2>/dev/null
    wait "${beside_pid[$name]}" 2>/dev/null || true
    phases+=("$(printf '%6s    %s (beside, ended unfinished; its log: %s)' - "$name" "${beside_log[$name]}")")
  done
  echo "== the phases' times, $(nproc) cores, ${QHINT_JOBS:-?} jobs"
  printf '%s\n' "${phases[@]}"
  printf '%6d s  %s\n' "$SECONDS" "in all"
  exit "$status"
}
