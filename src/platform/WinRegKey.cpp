/*
 * Emulates registry keys on an INI file through QSettings. Each key becomes one percent-encoded
 * group holding a marker entry, and its values sit as text under a "values/" subgroup. Every
 * operation builds its own QSettings on the store file, so a key object keeps nothing between
 * calls but its root handle and path. A key must be opened or created before reading or writing,
 * since that sets the handle those calls check. Numbers are stored as decimal text and parsed
 * back.
 */
#include "platform/WinRegKey.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

// Read buffer of the registry call: 400 bytes, 200 UTF-16 units with the final zero.
constexpr int StringBufferUnits = 200;

// A key "marker" entry makes empty keys exist; values sit in a sub-group.
const QString KeyMarker = QStringLiteral("key");
const QString ValuesGroup = QStringLiteral("values/");

// The four known roots map to their names; any other value gives an empty string, which open and
// create report as ERROR_INVALID_HANDLE.
QString rootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    }
    return QString();
}

// QSettings reads "/" and "\" as group separators; encoding keeps each key
// one group and each value name one entry.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Registry paths ignore doubled and outer backslashes.
QString normalisedPath(const QString& subKey)
{
    return subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

QString groupOf(HKEY root, const QString& subKey)
{
    return encoded(rootName(root) + QLatin1Char('\\') + normalisedPath(subKey)) + QLatin1Char('/');
}

// Any QSettings error is reported as ERROR_ACCESS_DENIED; the kinds of failure are not told apart.
long statusResult(const QSettings& store)
{
    return store.status() == QSettings::NoError ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace

QString WinRegKey::storeFileName()
{
    // The store sits in the same folder as the default QSettings file, so its place follows the
    // application's organisation and name.
    const QFileInfo settingsFile(QSettings().fileName());
    return settingsFile.absolutePath() + QStringLiteral("/registry.ini");
}

WinRegKey::WinRegKey() = default;

WinRegKey::~WinRegKey()
{
    close();
}

void WinRegKey::close()
{
    // Only the root is forgotten; m_path stays, so path() still reports the last key.
    m_handle = HKEY(0);
}

QString WinRegKey::keyGroup() const
{
    return groupOf(m_handle, m_path);
}

long WinRegKey::open(HKEY root, const QString& subKey)
{
    // The path is recorded before any check, so path() holds the requested subkey even when
    // opening fails.
    m_path = subKey;
    if (rootName(root).isEmpty())
        return ERROR_INVALID_HANDLE;
    QSettings store(storeFileName(), QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return ERROR_ACCESS_DENIED;
    // The roots themselves always exist.
    if (!normalisedPath(subKey).isEmpty() && !store.contains(groupOf(root, subKey) + KeyMarker))
        return ERROR_FILE_NOT_FOUND;
    m_handle = root;
    return ERROR_SUCCESS;
}

long WinRegKey::create(HKEY root, const QString& subKey)
{
    m_path = subKey;
    if (rootName(root).isEmpty())
        return ERROR_INVALID_HANDLE;
    QSettings store(storeFileName(), QSettings::IniFormat);
    // Like the registry, creating a key creates the keys above it.
    const QStringList parts = normalisedPath(subKey).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        // Example: A\B adds markers for A and then for A\B; markers that already exist are left
        // untouched. An empty subkey adds none and opens the root.
        path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + part;
        const QString marker = groupOf(root, path) + KeyMarker;
        if (!store.contains(marker))
            store.setValue(marker, true);
    }
    // Syncing before the status check makes a failed write show as ERROR_ACCESS_DENIED, in which
    // case the handle stays unset.
    store.sync();
    const long result = statusResult(store);
    if (result == ERROR_SUCCESS)
        m_handle = root;
    return result;
}

long WinRegKey::readRaw(const QString& name, QString& text) const
{
    if (m_handle == HKEY(0))
        return ERROR_INVALID_HANDLE;
    QSettings store(storeFileName(), QSettings::IniFormat);
    // The value name is encoded as well, so a name containing "/" or "\" stays one entry of this
    // key.
    const QString key = keyGroup() + ValuesGroup + encoded(name);
    if (!store.contains(key))
        return ERROR_FILE_NOT_FOUND;
    text = store.value(key).toString();
    return ERROR_SUCCESS;
}

long WinRegKey::writeRaw(const QString& name, const QString& text)
{
    if (m_handle == HKEY(0))
        return ERROR_INVALID_HANDLE;
    QSettings store(storeFileName(), QSettings::IniFormat);
    // The key may have been deleted by another object since it was opened.
    if (!normalisedPath(m_path).isEmpty() && !store.contains(keyGroup() + KeyMarker))
        return ERROR_FILE_NOT_FOUND;
    store.setValue(keyGroup() + ValuesGroup + encoded(name), text);
    store.sync();
    return statusResult(store);
}

bool WinRegKey::hasValue(const QString& name)
{
    QString text;
    // A stored text of 200 or more characters counts as no value, matching readString's
    // ERROR_MORE_DATA.
    return readRaw(name, text) == ERROR_SUCCESS && text.size() < StringBufferUnits;
}

long WinRegKey::readString(const QString& name, QString& value)
{
    QString text;
    const long result = readRaw(name, text);
    if (result != ERROR_SUCCESS)
        return result;
    if (text.size() >= StringBufferUnits)
        return ERROR_MORE_DATA;
    value = text;
    return ERROR_SUCCESS;
}

QString WinRegKey::readString(const QString& name)
{
    QString value;
    if (readString(name, value) != ERROR_SUCCESS)
        return QString();
    return value;
}

DWORD WinRegKey::readDword(const QString& name)
{
    QString text;
    if (readRaw(name, text) != ERROR_SUCCESS)
        return 0;
    bool ok = false;
    // A text that is not a decimal number, or that does not fit 32 bits, reads as 0, the same as a
    // missing value.
    const DWORD value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

long WinRegKey::writeString(const QString& name, const QString& value)
{
    return writeRaw(name, value);
}

long WinRegKey::writeDword(const QString& name, DWORD value)
{
    return writeRaw(name, QString::number(value));
}

DWORD readRegistryDword(HKEY root, const QString& path, const QString& name)
{
    WinRegKey key;
    // Reading goes through create, so a missing key is made in the store as a side effect. A
    // failed create leaves the handle unset, and readDword then returns 0.
    key.create(root, path);
    const DWORD value = key.readDword(name);
    key.close();
    return value;
}

bool writeRegistryDword(HKEY root, const QString& path, const QString& name, DWORD value)
{
    WinRegKey key;
    if (key.create(root, path) != ERROR_SUCCESS)
        return false;
    // The key is created first so the write finds its marker; a failed create returns false before
    // anything is written.
    const bool written = key.writeDword(name, value) == ERROR_SUCCESS;
    key.close();
    return written;
}
