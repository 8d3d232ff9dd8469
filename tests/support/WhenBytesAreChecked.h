#pragma once

#include "platform/PlainFiles.h"

#include <QFile>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <utility>

// While it lives, the first time a check has read the bytes of the file
// that is at path when it is made (under whatever name), the callback runs:
// a cloud client acting in the middle of the save's check of the file.
class WhenBytesAreChecked : public FileStatus
{
public:
    WhenBytesAreChecked(const QString& path, std::function<void()> callback) : m_callback(std::move(callback))
    {
        struct stat st = {};
        m_valid = ::stat(QFile::encodeName(path).constData(), &st) == 0;
        m_device = st.st_dev;
        m_inode = st.st_ino;
        setFileStatus(this);
    }
    ~WhenBytesAreChecked() override { setFileStatus(nullptr); }
    WhenBytesAreChecked(const WhenBytesAreChecked&) = delete;
    WhenBytesAreChecked& operator=(const WhenBytesAreChecked&) = delete;

    int readOpen(int fd, struct stat* status) override
    {
        const int error = FileStatus::readOpen(fd, status);
        if (error == 0 && m_valid && !m_ran && status->st_dev == m_device && status->st_ino == m_inode) {
            m_ran = true;
            m_callback();
        }
        return error;
    }
    bool ran() const { return m_ran; }

private:
    std::function<void()> m_callback;
    bool m_valid = false;
    bool m_ran = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
