#pragma once

#include <QString>

#include <functional>

// A file layer over SQLite's own, made the default the first time one is
// made (and kept for the process): while the object lives, each time SQLite
// has closed a main database file whose name ends with the suffix given, the
// callback runs with the file's name, at the very moment the file is closed
// (its descriptor and this process's locks on it are gone, the connection's
// close has not returned yet). Every other call goes to the layer below
// unchanged. Make the first one before the code under test first opens a
// file: a layer that program code puts over the default one then lies over
// this one. One object at a time.
class SqliteCloseHook
{
public:
    SqliteCloseHook(const QString& suffix, std::function<void(const QString& name)> callback);
    ~SqliteCloseHook();
    SqliteCloseHook(const SqliteCloseHook&) = delete;
    SqliteCloseHook& operator=(const SqliteCloseHook&) = delete;

    bool isActive() const { return m_active; }
    // Whether the callback ran.
    bool ran() const;
    // Until the callback has run, every write to a watched file fails as a
    // write to a failing disk does.
    void refuseWrites();

private:
    bool m_active = false;
};
