// The floor the benchmarks measure against: only the system work that no search of the same
// files can avoid, with nothing of our own around it.
//
//   floor list THREADS FOLDER   open, getdents64 and close every folder of the tree
//   floor read THREADS FOLDER   the same, plus open, read to the end and close every file
//   floor files THREADS FILE... read each file to its end in large pieces
//
// THREADS (1 or more) take folders (or files) from one shared queue, as a walker with that
// many threads at best could. Prints how many files (and bytes) it met, so a run can be
// checked against the search it stands beside. The bench scripts build it with cc -O2.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { kListingBuffer = 64 * 1024, kReadPiece = 1024 * 1024 };

struct linux_dirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// The queue of paths still to do, and the count of those being worked on: the run ends when
// both are empty.
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t more = PTHREAD_COND_INITIALIZER;
static char** queue;
static size_t queued, capacity, busy;
static int readFiles;
static uint64_t filesMet, bytesRead;

static void Push(char* path) {
  if (queued == capacity) {
    capacity = capacity ? capacity * 2 : 1024;
    queue = realloc(queue, capacity * sizeof *queue);
    if (!queue) abort();
  }
  queue[queued++] = path;
}

static char* Join(const char* folder, const char* name) {
  size_t a = strlen(folder), b = strlen(name);
  char* path = malloc(a + b + 2);
  if (!path) abort();
  memcpy(path, folder, a);
  path[a] = '/';
  memcpy(path + a + 1, name, b + 1);
  return path;
}

static uint64_t ReadToEnd(int dir, const char* name, char* piece, size_t size) {
  int file = dir >= 0 ? openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOATIME)
                      : open(name, O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (file < 0) return 0;
  uint64_t total = 0;
  ssize_t got;
  while ((got = read(file, piece, size)) > 0) total += (uint64_t)got;
  close(file);
  return total;
}

// One folder: its entries listed, its sub-folders queued, its files read where asked.
static void VisitFolder(char* path, char* listing, char* piece, uint64_t* files, uint64_t* bytes) {
  int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  long got;
  while ((got = syscall(SYS_getdents64, dir, listing, kListingBuffer)) > 0) {
    for (long at = 0; at < got;) {
      struct linux_dirent64* entry = (struct linux_dirent64*)(listing + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      if (entry->d_type == DT_DIR) {
        char* sub = Join(path, name);
        pthread_mutex_lock(&lock);
        Push(sub);
        pthread_cond_signal(&more);
        pthread_mutex_unlock(&lock);
      } else if (entry->d_type == DT_REG) {
        ++*files;
        if (readFiles) *bytes += ReadToEnd(dir, name, piece, 64 * 1024);
      }
    }
  }
  close(dir);
}

static void* Worker(void* largeFiles) {
  char* listing = malloc(kListingBuffer);
  char* piece = malloc(kReadPiece);
  if (!listing || !piece) abort();
  uint64_t files = 0, bytes = 0;
  for (;;) {
    pthread_mutex_lock(&lock);
    while (queued == 0 && busy > 0) pthread_cond_wait(&more, &lock);
    if (queued == 0) {
      pthread_cond_broadcast(&more);
      pthread_mutex_unlock(&lock);
      break;
    }
    char* path = queue[--queued];
    ++busy;
    pthread_mutex_unlock(&lock);
    if (largeFiles) {
      ++files;
      bytes += ReadToEnd(-1, path, piece, kReadPiece);
    } else {
      VisitFolder(path, listing, piece, &files, &bytes);
    }
    free(path);
    pthread_mutex_lock(&lock);
    --busy;
    if (queued == 0 && busy == 0) pthread_cond_broadcast(&more);
    pthread_mutex_unlock(&lock);
  }
  pthread_mutex_lock(&lock);
  filesMet += files;
  bytesRead += bytes;
  pthread_mutex_unlock(&lock);
  free(listing);
  free(piece);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 4 || atoi(argv[2]) < 1) {
    fprintf(stderr, "usage: floor list|read THREADS FOLDER | floor files THREADS FILE...\n");
    return 2;
  }
  const int threads = atoi(argv[2]);
  const int largeFiles = strcmp(argv[1], "files") == 0;
  readFiles = strcmp(argv[1], "read") == 0;
  if (!largeFiles && !readFiles && strcmp(argv[1], "list") != 0) return 2;
  for (int i = 3; i < (largeFiles ? argc : 4); ++i) Push(strdup(argv[i]));
  pthread_t* workers = calloc((size_t)threads, sizeof *workers);
  if (!workers) abort();
  for (int i = 0; i < threads; ++i)
    pthread_create(&workers[i], NULL, Worker, largeFiles ? (void*)1 : NULL);
  for (int i = 0; i < threads; ++i) pthread_join(workers[i], NULL);
  printf("%llu files, %llu bytes read\n", (unsigned long long)filesMet,
         (unsigned long long)bytesRead);
  return 0;
}
