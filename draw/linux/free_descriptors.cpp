#include "free_descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>

// Past this, the descriptors are not counted: there are plenty.
constexpr int counted_at_most = 4096;

int descriptor_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur > counted_at_most)
        return counted_at_most;
    return static_cast<int>(limit.rlim_cur);
}

// Ours at most at a time, and what SDL needs beyond a bare start's.
constexpr int descriptors_of_ours = 4;
constexpr int descriptors_of_sdls = 2;

bool descriptors_to_spare()
{
    return free_descriptors() >= descriptors_of_ours + descriptors_of_sdls;
}

int free_descriptors()
{
    int limit = descriptor_limit();
    int free = 0;
    for (int fd = 0; fd < limit; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            free++;
    return free;
}
