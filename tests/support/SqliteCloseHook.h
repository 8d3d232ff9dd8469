#pragma once

#include <QString>

#include <functional>

// While it lives, every SQLite connection of this process opens its files
// through a layer over SQLite's default file layer that runs an action once,
// right after SQLite has closed a database file whose path ends with the
// suffix given: the file's descriptor is closed and this process's locks on
// it are gone. It lets a test act at the very moment a connection lets go.
class SqliteCloseHook
{
public:
    SqliteCloseHook(const QString& pathSuffix, std::function<void()> action);
    ~SqliteCloseHook();
    SqliteCloseHook(const SqliteCloseHook&) = delete;
    SqliteCloseHook& operator=(const SqliteCloseHook&) = delete;

    bool isValid() const { return m_valid; }
    // Whether the action ran.
    bool ran() const;
    // Until the action has run, every write to a watched file fails as a
    // write to a failing disk does.
    void refuseWrites();

private:
    bool m_valid = false;
};
