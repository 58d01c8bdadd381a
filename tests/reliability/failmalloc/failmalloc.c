/* A preload that fails one chosen allocation of a run, for the allocation
 * fault tests: every malloc, calloc, realloc and aligned allocation of the
 * process (operator new comes through malloc) is counted, and the one whose
 * number is in QUENLIX_FAILMALLOC_AT (1 for the first) returns NULL with
 * errno ENOMEM; all others go through. With QUENLIX_FAILMALLOC_COUNT set to a
 * file name, the number of allocations made is written there at exit.
 *
 * Counting starts when this object is initialised, after the C and C++
 * runtimes have set themselves up, so the numbers of a run are the same from
 * one run to the next. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef void* (*malloc_fn)(size_t);
typedef void* (*calloc_fn)(size_t, size_t);
typedef void* (*realloc_fn)(void*, size_t);
typedef void (*free_fn)(void*);
typedef void* (*memalign_fn)(size_t, size_t);
typedef int (*posix_memalign_fn)(void**, size_t, size_t);

static malloc_fn real_malloc;
static calloc_fn real_calloc;
static realloc_fn real_realloc;
static free_fn real_free;
static memalign_fn real_memalign;
static memalign_fn real_aligned_alloc;
static posix_memalign_fn real_posix_memalign;

static unsigned long fail_at;      /* 0: fail none */
static unsigned long made;         /* allocations counted so far */
static int counting;               /* set once initialised */
static char count_path[4096];

/* dlsym may allocate while the real functions are being looked up; those
 * requests are served from here and never freed. */
static _Alignas(64) char bootstrap[16384];
static size_t bootstrap_used;
static int resolving;

static void* bootstrap_alloc(size_t size)
{
    size_t start = (bootstrap_used + 63) & ~(size_t)63;
    if (start + size > sizeof bootstrap)
        return NULL;
    bootstrap_used = start + size;
    return bootstrap + start;
}

static int from_bootstrap(const void* p)
{
    return (const char*)p >= bootstrap && (const char*)p < bootstrap + sizeof bootstrap;
}

static void resolve(void)
{
    if (real_malloc != NULL || resolving)
        return;
    resolving = 1;
    real_malloc = (malloc_fn)dlsym(RTLD_NEXT, "malloc");
    real_calloc = (calloc_fn)dlsym(RTLD_NEXT, "calloc");
    real_realloc = (realloc_fn)dlsym(RTLD_NEXT, "realloc");
    real_free = (free_fn)dlsym(RTLD_NEXT, "free");
    real_memalign = (memalign_fn)dlsym(RTLD_NEXT, "memalign");
    real_aligned_alloc = (memalign_fn)dlsym(RTLD_NEXT, "aligned_alloc");
    real_posix_memalign = (posix_memalign_fn)dlsym(RTLD_NEXT, "posix_memalign");
    resolving = 0;
}

static unsigned long parse_count(const char* text)
{
    unsigned long n = 0;
    if (text == NULL)
        return 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        n = n * 10 + (unsigned long)(*text - '0');
    return n;
}

__attribute__((constructor)) static void start_counting(void)
{
    resolve();
    fail_at = parse_count(getenv("QUENLIX_FAILMALLOC_AT"));
    const char* path = getenv("QUENLIX_FAILMALLOC_COUNT");
    if (path != NULL && strlen(path) < sizeof count_path)
        strcpy(count_path, path);
    __atomic_store_n(&counting, 1, __ATOMIC_SEQ_CST);
}

__attribute__((destructor)) static void write_count(void)
{
    if (count_path[0] == '\0')
        return;
    char digits[32];
    int at = (int)sizeof digits;
    unsigned long n = __atomic_load_n(&made, __ATOMIC_SEQ_CST);
    digits[--at] = '\n';
    do {
        digits[--at] = (char)('0' + n % 10);
        n /= 10;
    } while (n != 0);
    int fd = open(count_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t ignored = write(fd, digits + at, sizeof digits - (size_t)at);
    (void)ignored;
    close(fd);
}

/* Whether this allocation is the one to fail. */
static int fails_now(void)
{
    if (!__atomic_load_n(&counting, __ATOMIC_SEQ_CST))
        return 0;
    unsigned long number = __atomic_add_fetch(&made, 1, __ATOMIC_SEQ_CST);
    if (fail_at != 0 && number == fail_at) {
        errno = ENOMEM;
        return 1;
    }
    return 0;
}

void* malloc(size_t size)
{
    resolve();
    if (resolving || real_malloc == NULL)
        return bootstrap_alloc(size);
    if (fails_now())
        return NULL;
    return real_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    resolve();
    if (resolving || real_calloc == NULL) {
        if (size != 0 && count > SIZE_MAX / size)
            return NULL;
        return bootstrap_alloc(count * size); /* static storage is zero */
    }
    if (fails_now())
        return NULL;
    return real_calloc(count, size);
}

void* realloc(void* old, size_t size)
{
    resolve();
    if (from_bootstrap(old)) {
        void* moved = malloc(size);
        size_t room = (size_t)(bootstrap + sizeof bootstrap - (char*)old);
        if (moved != NULL)
            memcpy(moved, old, size < room ? size : room);
        return moved;
    }
    if (fails_now())
        return NULL;
    return real_realloc(old, size);
}

void free(void* p)
{
    if (p == NULL || from_bootstrap(p))
        return;
    resolve();
    real_free(p);
}

void* memalign(size_t alignment, size_t size)
{
    resolve();
    if (fails_now())
        return NULL;
    return real_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    resolve();
    if (fails_now())
        return NULL;
    return real_aligned_alloc(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    resolve();
    if (fails_now())
        return ENOMEM;
    return real_posix_memalign(out, alignment, size);
}
