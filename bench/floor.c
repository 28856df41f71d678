// The floor the benchmarks measure against: only the system work that no search of the same
// files can avoid, with nothing of our own around it.
//
//   floor list THREADS FOLDER   open, getdents64 and close every folder of the tree
//   floor read THREADS FOLDER   the same, plus open, read to the end and close every file
//   floor files THREADS FILE... read each file to its end in large pieces
//   floor uring THREADS FOLDER  as read, with each folder's files opened, read and closed in
//                               batches through io_uring: a linked open into a slot of the
//                               ring's own file table, a read of up to 64 KiB and a close per
//                               file, a batch of 32 handed to the system in one call (the
//                               rest of a larger file is read with plain calls); exit 3, with
//                               the reason, where the system refuses a ring
//
// THREADS (1 or more) take folders (or files) from one shared queue, as a walker with that
// many threads at best could. Prints how many files (and bytes) it met, so a run can be
// checked against the search it stands beside. The bench scripts build it with cc -O2 and
// -luring.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { kListingBuffer = 64 * 1024, kReadPiece = 1024 * 1024, kSmallPiece = 64 * 1024, kBatch = 32 };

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
static int readFiles, batched, ringRefused;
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

struct Reader {
  struct io_uring ring;
  char* pieces;  // kBatch pieces of kSmallPiece bytes
  const char* names[kBatch];
  int count;
  uint64_t bytes;
};

// The rest of a file larger than one piece, with plain calls.
static uint64_t ReadRest(int dir, const char* name, char* piece) {
  int file = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (file < 0) return 0;
  uint64_t total = 0;
  ssize_t got;
  off_t at = kSmallPiece;
  while ((got = pread(file, piece, kSmallPiece, at)) > 0) total += (uint64_t)got, at += got;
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
    io_uring_prep_read(sqe, i, reader->pieces + (size_t)i * kSmallPiece, kSmallPiece, 0);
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
      if (cqe->res == kSmallPiece) {
        reader->bytes += ReadRest(dir, reader->names[i], reader->pieces + (size_t)i * kSmallPiece);
      }
    }
    io_uring_cqe_seen(&reader->ring, cqe);
    ++seen;
  }
  reader->count = 0;
}

// One folder: its entries listed, its sub-folders queued, its files read where asked.
static void VisitFolder(char* path, char* listing, char* piece, struct Reader* reader,
                        uint64_t* files, uint64_t* bytes) {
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
        if (batched) {
          reader->names[reader->count++] = name;
          if (reader->count == kBatch) ReadBatch(reader, dir);
        } else if (readFiles) {
          *bytes += ReadToEnd(dir, name, piece, kSmallPiece);
        }
      }
    }
    // The names point into the listing, which the next getdents64 overwrites.
    if (batched) ReadBatch(reader, dir);
  }
  close(dir);
}

static void* Worker(void* largeFiles) {
  char* listing = malloc(kListingBuffer);
  char* piece = malloc(kReadPiece);
  if (!listing || !piece) abort();
  uint64_t files = 0, bytes = 0;
  struct Reader reader = {0};
  int failed = 0;
  if (batched) {
    reader.pieces = malloc((size_t)kBatch * kSmallPiece);
    if (!reader.pieces) abort();
    failed = io_uring_queue_init(4 * kBatch, &reader.ring, 0);
    if (failed == 0) failed = io_uring_register_files_sparse(&reader.ring, kBatch);
    if (failed != 0) {
      fprintf(stderr, "io_uring refused: %s\n", strerror(-failed));
      pthread_mutex_lock(&lock);
      ringRefused = 1;
      pthread_mutex_unlock(&lock);
    }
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
    if (largeFiles) {
      ++files;
      bytes += ReadToEnd(-1, path, piece, kReadPiece);
    } else {
      VisitFolder(path, listing, piece, &reader, &files, &bytes);
    }
    free(path);
    pthread_mutex_lock(&lock);
    --busy;
    if (queued == 0 && busy == 0) pthread_cond_broadcast(&more);
    pthread_mutex_unlock(&lock);
  }
  pthread_mutex_lock(&lock);
  filesMet += files;
  bytesRead += bytes + reader.bytes;
  pthread_mutex_unlock(&lock);
  if (batched && failed == 0) io_uring_queue_exit(&reader.ring);
  free(reader.pieces);
  free(listing);
  free(piece);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 4 || atoi(argv[2]) < 1) {
    fprintf(stderr, "usage: floor list|read|uring THREADS FOLDER | floor files THREADS FILE...\n");
    return 2;
  }
  const int threads = atoi(argv[2]);
  const int largeFiles = strcmp(argv[1], "files") == 0;
  batched = strcmp(argv[1], "uring") == 0;
  readFiles = batched || strcmp(argv[1], "read") == 0;
  if (!largeFiles && !readFiles && strcmp(argv[1], "list") != 0) return 2;
  for (int i = 3; i < (largeFiles ? argc : 4); ++i) Push(strdup(argv[i]));
  pthread_t* workers = calloc((size_t)threads, sizeof *workers);
  if (!workers) abort();
  for (int i = 0; i < threads; ++i)
    pthread_create(&workers[i], NULL, Worker, largeFiles ? (void*)1 : NULL);
  for (int i = 0; i < threads; ++i) pthread_join(workers[i], NULL);
  if (ringRefused) return 3;
  printf("%llu files, %llu bytes read\n", (unsigned long long)filesMet,
         (unsigned long long)bytesRead);
  return 0;
}
