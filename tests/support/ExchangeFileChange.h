#pragma once

#include <QProcess>
#include <QString>

// The app or a cloud client changing an exchange file in a process of its
// own (the program exchangewrite_child, named when the object is made): the
// change is in place once start returns; the writer lets go of the file with
// finish, or when the object dies.
class ExchangeFileChange
{
public:
    explicit ExchangeFileChange(const QString& childProgram) : m_program(childProgram) {}
    ~ExchangeFileChange() { finish(); }
    ExchangeFileChange(const ExchangeFileChange&) = delete;
    ExchangeFileChange& operator=(const ExchangeFileChange&) = delete;

    // "commit": a report committed into the file in place (kept open, so a
    // file in write-ahead mode keeps it in its log); "replace": a newer
    // version with that report renamed over it; "rewrite": that newer version
    // written into the file's own inode with the same size and first bytes,
    // its modification time set back. False when the writer failed.
    bool start(const QString& mode, const QString& path);
    // The writer's exit code once it has closed the file (-1 when it crashed).
    int finish();

private:
    QString m_program;
    QProcess m_child;
};
