#include "DiskSyncs.h"

#include "engine/WorkQueue.h"

#include <dlfcn.h>

namespace {

thread_local int tSyncs = 0;

// A task of the work queue's lanes is the queue's wait, not the frame's: with threads it runs on
// the lane's own thread; without, between frames within the queue's budget.
void countSync()
{
    const engine::WorkQueue* queue = engine::WorkQueue::instance();
    for (engine::Lane lane :
         {engine::Lane::Settings, engine::Lane::ScoreHistory, engine::Lane::FrameWriter, engine::Lane::Reminders})
        if (queue->onLane(lane)) return;
    ++tSyncs;
}

using SyncFunction = int (*)(int);

SyncFunction real(const char* name)
{
    return reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    static const SyncFunction next = real("fsync");
    countSync();
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    static const SyncFunction next = real("fdatasync");
    countSync();
    return next(fd);
}

namespace gametest {

int diskSyncsOnThisThread()
{
    return tSyncs;
}

} // namespace gametest
