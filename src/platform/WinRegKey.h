#pragma once

#include <QString>
#include <QtGlobal>

// The few registry values the program reads directly (not through QSettings).
// Linux has no registry: keys and values live in an INI file beside the
// program's settings, so a value reads as missing until something wrote it.

using DWORD = quint32;

// The registry roots callers name. HKEY(0) is "no key open".
enum HKEY : quint32
{
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u
};

// Results of the key operations, with the registry's numbers.
enum WinRegError : long
{
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_MORE_DATA = 234
};

class WinRegKey
{
public:
    WinRegKey();
    virtual ~WinRegKey();

    void close();
    // Opens an existing key for reading.
    long open(HKEY root, const QString& subKey);
    // Opens the key, creating it when missing.
    long create(HKEY root, const QString& subKey);

    bool hasValue(const QString& name);
    // value is left alone on failure. Texts of 200 characters or more do not
    // fit the read buffer and fail with ERROR_MORE_DATA.
    long readString(const QString& name, QString& value);
    QString readString(const QString& name);
    // 0 on any failure.
    DWORD readDword(const QString& name);
    long writeString(const QString& name, const QString& value);
    long writeDword(const QString& name, DWORD value);

    QString path() const { return m_path; }

    // The file that holds the keys.
    static QString storeFileName();

private:
    long readRaw(const QString& name, QString& text) const;
    long writeRaw(const QString& name, const QString& text);
    QString keyGroup() const;

    QString m_path;
    HKEY m_handle = HKEY(0);
};

// One-call number access on the key at path, which is created when missing.
DWORD readRegistryDword(HKEY root, const QString& path, const QString& name);
bool writeRegistryDword(HKEY root, const QString& path, const QString& name, DWORD value);
