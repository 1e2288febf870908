/* Runs a program and prints its peak resident set in kilobytes on standard error as "peak_rss_kb N".
 * A process's peak includes what it held before exec; a program started straight from a large
 * process (a Python script) would report at least that process's size. Started from this small
 * one, the figure is the program's own. Exit status: the program's (127 when it cannot start). */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t child = fork();
  if (child < 0) return 127;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) return 127;
  fprintf(stderr, "peak_rss_kb %ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
