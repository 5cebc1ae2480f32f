/* What this machine charges for memory that a program writes for the first time, in the size of the
 * editor's window (1200 x 800 pixels of 4 bytes). With compositing off, the web engine paints every
 * frame into a fresh shared buffer the size of the box around what the frame changes, and hands it
 * to the UI process, which maps and reads it: a frame that changes most of the window writes a
 * window's worth of fresh pages in the web process and reads them in the UI process, whatever it
 * shows.
 * Prints the median of 9 rounds of each, in ms, as one line of JSON.
 * Usage: fresh-pages */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum { ROUNDS = 9, BYTES = 1200 * 800 * 4 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ascending(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static double median(double *v) {
  qsort(v, ROUNDS, sizeof *v, ascending);
  return v[ROUNDS / 2];
}

int main(void) {
  double shared_first[ROUNDS], shared_again[ROUNDS], mapped_read[ROUNDS], private_first[ROUNDS];
  long page = sysconf(_SC_PAGESIZE);
  for (int r = 0; r < ROUNDS; r++) {
    int fd = memfd_create("fresh-pages", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, BYTES) != 0) return perror("memfd"), 1;
    char *p = mmap(NULL, BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    char *q = mmap(NULL, BYTES, PROT_READ, MAP_SHARED, fd, 0);
    char *a = mmap(NULL, BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED || q == MAP_FAILED || a == MAP_FAILED) return perror("mmap"), 1;
    double t0 = now_ms();
    memset(p, r + 1, BYTES);
    double t1 = now_ms();
    memset(p, r + 2, BYTES);
    double t2 = now_ms();
    /* The second process's side: a mapping of the same pages, read once per page. */
    volatile char sink = 0;
    for (long i = 0; i < BYTES; i += page) sink ^= q[i];
    double t3 = now_ms();
    memset(a, r + 1, BYTES);
    double t4 = now_ms();
    shared_first[r] = t1 - t0;
    shared_again[r] = t2 - t1;
    mapped_read[r] = t3 - t2;
    private_first[r] = t4 - t3;
    munmap(p, BYTES);
    munmap(q, BYTES);
    munmap(a, BYTES);
    close(fd);
  }
  printf("{\"bytes\":%d,\"pages\":%ld,\"shared_first_ms\":%.2f,\"shared_again_ms\":%.2f,"
         "\"mapped_read_ms\":%.2f,\"private_first_ms\":%.2f}\n",
         BYTES, (BYTES + page - 1) / page, median(shared_first), median(shared_again),
         median(mapped_read), median(private_first));
  return 0;
}
