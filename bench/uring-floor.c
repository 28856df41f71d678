// The floor of reading many small files, once more with the files' open, read and close
// batched through io_uring: what batching could give a search of small files at best, beside
// floor.c's plain calls over the same tree.
//
//   uring-floor THREADS FOLDER
//
// THREADS (1 or more) take folders from one shared queue, list them with getdents64, and read
// each folder's regular files in batches: for every file a linked open into a slot of the
// ring's own file table, a read of up to one piece, and a close, all of a batch handed to the
// system in one call. A file larger than the piece has the rest read with plain calls. Prints
// how many files and bytes it met, as floor.c does, or why the ring could not be had (exit 3:
// a container may forbid io_uring). Built by the bench scripts with cc -O2 and -luring.
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <liburing.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { kListingBuffer = 64 * 1024, kPiece = 64 * 1024, kBatch = 32 };

struct linux_dirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t more = PTHREAD_COND_INITIALIZER;
static char** queue;
static size_t queued, capacity, busy;
static uint64_t filesMet, bytesRead;
static int ringRefused;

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

struct Reader {
  struct io_uring ring;
  char* pieces;  // kBatch pieces of kPiece bytes
  const char* names[kBatch];
  int count;
  uint64_t files, bytes;
};

// The rest of a file larger than one piece, with plain calls.
static uint64_t ReadRest(int dir, const char* name, char* piece) {
  int file = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (file < 0) return 0;
  uint64_t total = 0;
  ssize_t got;
  off_t at = kPiece;
  while ((got = pread(file, piece, kPiece, at)) > 0) total += (uint64_t)got, at += got;
  close(file);
  return total;
}

// The batch gathered so far: three linked requests a file, one call to hand them over and
// wait for them all.
static void ReadBatch(struct Reader* reader, int dir) {
  if (reader->count == 0) return;
  for (int i = 0; i < reader->count; ++i) {
    struct io_uring_sqe* sqe = io_uring_get_sqe(&reader->ring);
    io_uring_prep_openat_direct(sqe, dir, reader->names[i], O_RDONLY | O_NOATIME, 0, (unsigned)i);
    sqe->flags |= IOSQE_IO_LINK;
    sqe->user_data = 0;
    sqe = io_uring_get_sqe(&reader->ring);
    io_uring_prep_read(sqe, i, reader->pieces + (size_t)i * kPiece, kPiece, 0);
    sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_LINK;
    sqe->user_data = (uint64_t)i + 1;
    sqe = io_uring_get_sqe(&reader->ring);
    io_uring_prep_close_direct(sqe, (unsigned)i);
    sqe->user_data = 0;
  }
  const unsigned expected = 3u * (unsigned)reader->count;
  io_uring_submit_and_wait(&reader->ring, expected);
  unsigned seen = 0;
  while (seen < expected) {
    struct io_uring_cqe* cqe;
    if (io_uring_wait_cqe(&reader->ring, &cqe) != 0) abort();
    if (cqe->user_data != 0 && cqe->res > 0) {
      const int i = (int)cqe->user_data - 1;
      reader->bytes += (uint64_t)cqe->res;
      if (cqe->res == kPiece) {
        reader->bytes += ReadRest(dir, reader->names[i], reader->pieces + (size_t)i * kPiece);
      }
    }
    io_uring_cqe_seen(&reader->ring, cqe);
    ++seen;
  }
  reader->count = 0;
}

static void VisitFolder(struct Reader* reader, char* path, char* listing) {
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
        ++reader->files;
        reader->names[reader->count++] = name;
        if (reader->count == kBatch) ReadBatch(reader, dir);
      }
    }
    // The names point into the listing, which the next getdents64 overwrites.
    ReadBatch(reader, dir);
  }
  close(dir);
}

static void* Worker(void* unused) {
  (void)unused;
  struct Reader reader = {0};
  char* listing = malloc(kListingBuffer);
  reader.pieces = malloc((size_t)kBatch * kPiece);
  if (!listing || !reader.pieces) abort();
  int failed = io_uring_queue_init(4 * kBatch, &reader.ring, 0);
  if (failed == 0) failed = io_uring_register_files_sparse(&reader.ring, kBatch);
  if (failed != 0) {
    fprintf(stderr, "io_uring refused: %s\n", strerror(-failed));
    pthread_mutex_lock(&lock);
    ringRefused = 1;
    pthread_mutex_unlock(&lock);
  }
  for (;;) {
    pthread_mutex_lock(&lock);
    while (queued == 0 && busy > 0 && !ringRefused) pthread_cond_wait(&more, &lock);
    if (queued == 0 || ringRefused) {
      pthread_cond_broadcast(&more);
      pthread_mutex_unlock(&lock);
      break;
    }
    char* path = queue[--queued];
    ++busy;
    pthread_mutex_unlock(&lock);
    VisitFolder(&reader, path, listing);
    free(path);
    pthread_mutex_lock(&lock);
    --busy;
    if (queued == 0 && busy == 0) pthread_cond_broadcast(&more);
    pthread_mutex_unlock(&lock);
  }
  pthread_mutex_lock(&lock);
  filesMet += reader.files;
  bytesRead += reader.bytes;
  pthread_mutex_unlock(&lock);
  if (failed == 0) io_uring_queue_exit(&reader.ring);
  free(listing);
  free(reader.pieces);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 3 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: uring-floor THREADS FOLDER\n");
    return 2;
  }
  const int threads = atoi(argv[1]);
  Push(strdup(argv[2]));
  pthread_t* workers = calloc((size_t)threads, sizeof *workers);
  if (!workers) abort();
  for (int i = 0; i < threads; ++i) pthread_create(&workers[i], NULL, Worker, NULL);
  for (int i = 0; i < threads; ++i) pthread_join(workers[i], NULL);
  if (ringRefused) return 3;
  printf("%llu files, %llu bytes read\n", (unsigned long long)filesMet,
         (unsigned long long)bytesRead);
  return 0;
}
