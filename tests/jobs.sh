#!/usr/bin/env bash
# How many jobs the builds and the test runs run at once: the one place
# that says it, for CI, for the scripts that start builds or test runs,
# and for a user's shell. The count is QHINT_JOBS when that is set, and
# otherwise one for each core that this process may run on, as nproc
# counts them: a machine held to two cores (taskset, a container's
# cpuset) runs two jobs, not the machine's every core, which is what
# cmake's NUMBER_OF_LOGICAL_CORES would count.
#
#   tests/jobs.sh [N]        prints the count, or each one's share of it
#                            when N runs go side by side
#   source tests/jobs.sh     sets QHINT_JOBS, and exports it with
#                            CMAKE_BUILD_PARALLEL_LEVEL and
#                            CTEST_PARALLEL_LEVEL set to it
#
# Why the environment, and not the presets: a preset can only name a
# number, which oversubscribes a small machine and leaves a big one idle,
# and CMake 3.25 has no number that means "the cores" (a build preset's
# "jobs": 0 runs make -j without any bound, and a build preset's own
# environment does not reach cmake --build's count). When neither the
# command line nor the preset names a count, cmake --build takes
# CMAKE_BUILD_PARALLEL_LEVEL and ctest CTEST_PARALLEL_LEVEL, workflows
# too, in Debian 12's CMake as in Debian 13's. Neither is ever left empty:
# an empty CTEST_PARALLEL_LEVEL is one job before CMake 3.29 and the
# cores after it, and an empty CMAKE_BUILD_PARALLEL_LEVEL is make -j
# without a bound.
#
# A script that runs builds side by side gives each one its share
# (jobs_share), so that together they run the count, not the count each.

# jobs_count: the count, or an error when QHINT_JOBS is no count.
jobs_count() {
  if [ -z "${QHINT_JOBS:-}" ]; then
    nproc
  elif [[ $QHINT_JOBS =~ ^[1-9][0-9]*$ ]]; then
    echo "$QHINT_JOBS"
  else
    echo "jobs.sh: QHINT_JOBS='$QHINT_JOBS' is not a number of jobs" >&2
    return 2
  fi
}

# jobs_share N: each one's share of the count when N runs go side by
# side, one at least.
jobs_share() {
  local count
  count=$(jobs_count) || return
  local share=$((count / $1))
  echo $((share > 0 ? share : 1))
}

# with_jobs N COMMAND...: COMMAND, and every build and test run that it
# starts, held to N jobs.
with_jobs() {
  local jobs=$1
  shift
  QHINT_JOBS=$jobs CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  source "$(dirname "$0")/usage.sh"
  usage_unless 0 1 "$@"
  if [ "$#" -eq 0 ]; then
    jobs_count || exit
  elif [[ $1 =~ ^[1-9][0-9]*$ ]]; then
    jobs_share "$1" || exit
  else
    usage
  fi
else
  QHINT_JOBS=$(jobs_count) || return
  export QHINT_JOBS CMAKE_BUILD_PARALLEL_LEVEL=$QHINT_JOBS CTEST_PARALLEL_LEVEL=$QHINT_JOBS
fi
