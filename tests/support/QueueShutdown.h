// Test programs whose queue tasks download through libcurl shut the work queue down when their
// tests end, as the program does before main returns. Left to the exit handlers, its shared
// workers would end after OpenSSL's own exit handler (registered at the first transfer, so run
// first), which leaves each worker's OpenSSL state unfreed and the leak checker reporting it.
#pragma once

#include "engine/WorkQueue.h"

#include <gtest/gtest.h>

namespace testsupport {

class QueueShutdown : public ::testing::Environment {
public:
    void TearDown() override { engine::WorkQueue::instance()->shutdown(); }
};

// Registered once per program, by whichever of its files includes this first.
inline ::testing::Environment* const kQueueShutdown = ::testing::AddGlobalTestEnvironment(new QueueShutdown);

} // namespace testsupport
