# shellcheck shell=bash
# A pool of jobs in the background, at most pool_jobs of them at a time:
# pool_start starts one, first waiting for any of those running to end
# when the pool is full; pool_wait waits for them all. What a job's
# status is, the job writes down itself: `wait -n` says only that one
# ended, not which.
#
#   source tests/pool.sh
#   pool_jobs=N
#   pool_start COMMAND...
#   pool_wait
pool_jobs=1
pool_running=0

pool_start() {
  if [ "$pool_running" -ge "$pool_jobs" ]; then
    wait -n
    pool_running=$((pool_running - 1))
  fi
  "$@" &
  pool_running=$((pool_running + 1))
}

pool_wait() {
  wait
  pool_running=0
}
