// Four flags and a latch, behind one lock: the writers report rarely (once a write), readers ask
// once a frame and at exit.
#include "engine/UnsavedWork.h"

#include "engine/Log.h"

#include <array>
#include <mutex>

namespace engine {

namespace {

constexpr std::array<const char*, 4> kWriterNames = {"the settings", "the score history", "the reminders",
                                                     "the leaderboards"};
static_assert(kWriterNames.size() == static_cast<size_t>(DurableWriter::Leaderboards) + 1);

struct State {
    std::mutex mutex;
    std::array<bool, kWriterNames.size()> unsaved{};
    bool refused = false;
    std::function<void()> firstRefusal;
};

State& state()
{
    static auto* s = new State(); // writers report while the process ends
    return *s;
}

} // namespace

void UnsavedWork::report(DurableWriter writer, bool unsaved)
{
    const auto index = static_cast<size_t>(writer);
    State& s = state();
    std::function<void()> listener;
    {
        std::lock_guard lock(s.mutex);
        if (s.unsaved[index] == unsaved) return;
        s.unsaved[index] = unsaved;
        if (!unsaved) {
            log("Unsaved work: %s reached the disk after all", kWriterNames[index]);
            return;
        }
        log("Unsaved work: the disk refused %s; kept in memory and tried again with the next write",
            kWriterNames[index]);
        if (!s.refused) listener = s.firstRefusal;
        s.refused = true;
    }
    if (listener) listener(); // outside the lock: it may ask again
}

void UnsavedWork::whenFirstRefused(std::function<void()> listener)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.firstRefusal = std::move(listener);
}

bool UnsavedWork::any()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    for (const bool u : s.unsaved)
        if (u) return true;
    return false;
}

bool UnsavedWork::refusedSinceStart()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.refused;
}

void UnsavedWork::forget()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.unsaved = {};
    s.refused = false;
}

} // namespace engine
