/*
 * Each replacement adds one to a counter kept per thread, then passes the descriptor to the next
 * definition of that name, looked up once, and returns its result unchanged.
 */
#include "DiskSyncs.h"

#include <dlfcn.h>

namespace {

thread_local int tSyncs = 0;

using SyncFunction = int (*)(int);

SyncFunction real(const char* name)
{
    return reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    static const SyncFunction next = real("fsync");
    ++tSyncs;
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    static const SyncFunction next = real("fdatasync");
    ++tSyncs;
    return next(fd);
}

namespace gametest {

int diskSyncsOnThisThread()
{
    return tSyncs;
}

} // namespace gametest
