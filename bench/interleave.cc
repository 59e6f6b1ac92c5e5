// Runs programs in turn, many rounds, each round in a new random order, so
// that whatever else the machine is doing weighs on them all alike, and
// prints each one's mean wall time and minor page faults:
//
//   interleave ROUNDS null|pty TOPIC PROGRAM...
//
// Each PROGRAM runs as `PROGRAM TOPIC` with an empty environment, its
// standard output /dev/null or the slave of a pseudo-terminal (whose
// driver turns each line feed into CR LF, as a terminal's does; what
// comes through is read and dropped after each run), its standard error
// /dev/null. Output, one line a program: PROGRAM NANOSECONDS FAULTS.
// Part of the start-up benchmark (bench/startup.sh), not of Qhint.

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

long long Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

[[noreturn]] void Die(const char* what) {
  perror(what);
  exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: interleave ROUNDS null|pty TOPIC PROGRAM...\n");
    return 2;
  }
  int rounds = atoi(argv[1]);
  bool pty = strcmp(argv[2], "pty") == 0;
  char* topic = argv[3];
  int count = argc - 4;
  char** programs = argv + 4;

  int master = -1;
  int out;
  if (pty) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      Die("posix_openpt");
    out = open(ptsname(master), O_RDWR | O_NOCTTY);
    fcntl(master, F_SETFL, O_NONBLOCK);
  } else {
    out = open("/dev/null", O_WRONLY);
  }
  int null = open("/dev/null", O_WRONLY);
  if (out < 0 || null < 0) Die("open");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, null, 2);
  char* environment[] = {nullptr};

  std::vector<long long> nanoseconds(count);
  std::vector<long long> faults(count);
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  std::mt19937 random(1);
  char drained[65536];
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order) {
      char* args[] = {programs[i], topic, nullptr};
      long long start = Now();
      pid_t pid;
      if (posix_spawn(&pid, programs[i], &actions, nullptr, args,
                      environment) != 0)
        Die(programs[i]);
      int status;
      rusage usage;
      if (wait4(pid, &status, 0, &usage) != pid) Die("wait4");
      nanoseconds[i] += Now() - start;
      faults[i] += usage.ru_minflt;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "interleave: %s failed\n", programs[i]);
        return 2;
      }
      if (pty) {
        while (read(master, drained, sizeof drained) > 0) {
        }
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    printf("%s %lld %lld\n", programs[i], nanoseconds[i] / rounds,
           faults[i] / rounds);
  }
  return 0;
}
