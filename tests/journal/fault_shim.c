/* Faults and counts for the journal tests, loaded with LD_PRELOAD into the program.

   KORVELIN_SHIM_SYNC_LOG=FILE   every fsync and fdatasync appends "name<TAB>nanoseconds" to
                                 FILE (the name the descriptor's file has, the monotonic clock)
   KORVELIN_SHIM_FULL=FLAG       while the file FLAG exists, writes to the journal and its side
                                 files (any name holding "KORVELIN.JNL") fail with ENOSPC, as
                                 on a full disk */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static int fd_name(int fd, char* name, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, name, size - 1);
  if (n < 0) return 0;
  name[n] = '\0';
  return 1;
}

static int disk_full_for(int fd) {
  const char* flag = getenv("KORVELIN_SHIM_FULL");
  struct stat st;
  if (flag == NULL || stat(flag, &st) != 0) return 0;
  char name[4096];
  return fd_name(fd, name, sizeof name) && strstr(name, "KORVELIN.JNL") != NULL;
}

/* True, with errno ENOSPC, when a call that reports its failure in errno must fail on fd. */
static int refused_as_full(int fd) {
  if (!disk_full_for(fd)) return 0;
  errno = ENOSPC;
  return 1;
}

#define REAL(type, name, args) \
  static type(*real) args;     \
  if (real == NULL) real = (type(*) args)dlsym(RTLD_NEXT, name)

static void log_sync(int fd) {
  const char* log = getenv("KORVELIN_SHIM_SYNC_LOG");
  if (log == NULL) return;
  char name[4096];
  if (!fd_name(fd, name, sizeof name)) strcpy(name, "?");
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[4200];
  const int len = snprintf(line, sizeof line, "%s\t%lld\n", name,
                           (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  REAL(ssize_t, "write", (int, const void*, size_t));
  const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (out < 0) return;
  real(out, line, (size_t)len);
  close(out);
}

ssize_t write(int fd, const void* buf, size_t count) {
  REAL(ssize_t, "write", (int, const void*, size_t));
  if (refused_as_full(fd)) return -1;
  return real(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  REAL(ssize_t, "pwrite", (int, const void*, size_t, off_t));
  if (refused_as_full(fd)) return -1;
  return real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
  REAL(ssize_t, "pwrite64", (int, const void*, size_t, off_t));
  if (refused_as_full(fd)) return -1;
  return real(fd, buf, count, offset);
}

int ftruncate(int fd, off_t length) {
  REAL(int, "ftruncate", (int, off_t));
  if (refused_as_full(fd)) return -1;
  return real(fd, length);
}

int ftruncate64(int fd, off_t length) {
  REAL(int, "ftruncate64", (int, off_t));
  if (refused_as_full(fd)) return -1;
  return real(fd, length);
}

int posix_fallocate(int fd, off_t offset, off_t len) {
  REAL(int, "posix_fallocate", (int, off_t, off_t));
  if (disk_full_for(fd)) return ENOSPC;
  return real(fd, offset, len);
}

int fallocate(int fd, int mode, off_t offset, off_t len) {
  REAL(int, "fallocate", (int, int, off_t, off_t));
  if (refused_as_full(fd)) return -1;
  return real(fd, mode, offset, len);
}

int fsync(int fd) {
  REAL(int, "fsync", (int));
  log_sync(fd);
  return real(fd);
}

int fdatasync(int fd) {
  REAL(int, "fdatasync", (int));
  log_sync(fd);
  return real(fd);
}
