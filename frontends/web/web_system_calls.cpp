// The Linux calls the batch writer uses that the WebAssembly builds' C library lacks. The node
// runner and the page run no batch on many threads and take no signals: there is no signal or
// event descriptor to be had (-1, ENOSYS, which the batch takes as "none"), and random bytes come
// from getentropy.
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/signalfd.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {
constexpr std::size_t ENTROPY_BYTES_MAX = 256;  // the most one getentropy call gives
}

extern "C" {

int eventfd(unsigned int, int) {
    errno = ENOSYS;
    return -1;
}

int signalfd(int, const sigset_t*, int) {
    errno = ENOSYS;
    return -1;
}

ssize_t getrandom(void* buffer, std::size_t length, unsigned int) {
    const std::size_t count = std::min(length, ENTROPY_BYTES_MAX);
    return getentropy(buffer, count) == 0 ? static_cast<ssize_t>(count) : -1;
}

}  // extern "C"
