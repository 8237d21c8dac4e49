// Counts the calls to fsync and fdatasync made on the calling thread outside the work queue's
// lanes, by standing in for the C library's two functions in this test program (SQLite and our own
// file writing call them through the dynamic linker, which finds the program's definitions first). A sync is the slow
// part of a durable write: on a phone's flash each one can keep the thread waiting for milliseconds.
#pragma once

namespace gametest {

int diskSyncsOnThisThread();

} // namespace gametest
