#pragma once

#include "TestEnvironment.h"
#include "platform/MemoryTuning.h"

#include <QApplication>

namespace BenchDetail {
// Runs before the application object exists, as at the program's start.
struct AllocatorSetUp
{
    AllocatorSetUp() { MemoryTuning::keepFreedMemoryForReuse(); }
};
} // namespace BenchDetail

// A benchmark's process set up as the program's: settings and temporary files
// in a folder of their own (never the real home), the program's allocator
// setting, and the application object with the program's names.
class BenchApplication : private TestEnvironment, private BenchDetail::AllocatorSetUp, public QApplication
{
public:
    BenchApplication(int& argc, char** argv) : QApplication(argc, argv) { setApplicationNames(); }
};
