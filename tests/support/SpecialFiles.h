#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// Paths that are no regular file: a named pipe, a folder, and a symbolic link
// to /dev/zero, each under the name a test gives.
namespace SpecialFiles {

// The kinds, as test rows name them: "named pipe", "folder", "link to /dev/zero".
bool make(const QString& kind, const QString& path);

// A named pipe that tells whether anybody opened it for reading. A writer
// waits on it and closes at once, so that a reader that opens it reads an
// empty file instead of blocking for good, and the test fails instead of
// hanging.
class WatchedPipe
{
public:
    explicit WatchedPipe(const QString& path);
    ~WatchedPipe();
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    bool isValid() const { return m_valid; }
    // Stops the writer: true when a reader opened the pipe before.
    bool stopAndTellWhetherOpened();

private:
    QString m_path;
    bool m_valid = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_opens{0};
    bool m_opened = false;
    std::unique_ptr<std::thread> m_writer;
};

// One of the kinds above under the name a test gives; a named pipe is a
// watched one, so that the test can tell whether anybody opened it.
class Placed
{
public:
    Placed(const QString& kind, const QString& path);

    bool isValid() const { return m_valid; }
    // For a named pipe, stops its writer and tells whether a reader opened
    // it before; false for the other kinds.
    bool pipeOpened() { return m_pipe && m_pipe->stopAndTellWhetherOpened(); }

private:
    std::unique_ptr<WatchedPipe> m_pipe;
    bool m_valid = false;
};

} // namespace SpecialFiles
