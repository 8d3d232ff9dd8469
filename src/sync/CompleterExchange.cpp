#include "sync/CompleterExchange.h"

#include "common/MXVMessageBox.h"
#include "platform/PlainFiles.h"
#include "platform/PlainXml.h"
#include "sync/CloudCopy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStringBuilder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>

namespace CompleterExchange {

QString g_xmlSettingsError;

namespace {

struct Language
{
    int number;
    const char* group;
    bool merged;
};

// The languages whose lists travel, in ascending order of their number.
const Language Languages[] = {
    {31, "English", true}, {36, "Finnish", false}, {42, "German", true},  {43, "Greek", true},
    {51, "USA", true},     {95, "Romanian", true}, {96, "Russian", true}, {111, "Spanish", true},
};

const char* const LastSyncKey = "syncCompleter/lastSyncCompleter";

QString elementName(const QString& part)
{
    bool number = false;
    part.toLongLong(&number);
    if (number)
        return QStringLiteral("value_") + part;
    QString name = part;
    if (name == QStringLiteral("Equipo, máquina"))
        name = QStringLiteral("Equipo_máquina");
    else if (name == QStringLiteral("Nº índice"))
        name = QStringLiteral("No_índice");
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString keyPart(QString name)
{
    name.remove(QStringLiteral("value_"));
    if (name == QStringLiteral("No_índice"))
        return QStringLiteral("Nº índice");
    if (name == QStringLiteral("Equipo_máquina"))
        return QStringLiteral("Equipo, máquina");
    return name;
}

QString valueText(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

QString localGroup(int language)
{
    return QStringLiteral("completer_%1").arg(language);
}

QString blanks(QString key)
{
    return key.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// A key as the settings store keeps it: a run of slashes stands for one, and
// slashes at either end go. Keys from the file pass through here before they
// are looked up in or written to the local group.
QString storeKey(const QString& key)
{
    if (!key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/')) &&
        !key.contains(QLatin1String("//")))
        return key;
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// The texts of (index, text) pairs in the order of their indexes.
template <typename Index> QStringList textsByIndex(QVector<QPair<Index, QString>> entries)
{
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const QPair<Index, QString>& a, const QPair<Index, QString>& b) { return a.first < b.first; });
    QStringList texts;
    texts.reserve(entries.size());
    for (const auto& entry : qAsConst(entries))
        texts.append(entry.second);
    return texts;
}

// The keys of one local language group, held in memory for the whole step:
// the merge looks its lists up here and the write takes the group from here,
// so the settings store is read once per step. Every change goes to the store
// as well.
class LocalGroup
{
public:
    LocalGroup(QSettings& store, int language)
        : m_store(store), m_prefix(localGroup(language) + QLatin1Char('/'))
    {
        m_store.beginGroup(localGroup(language));
        const QStringList keys = m_store.allKeys();
        for (const QString& key : keys)
            m_keys.insert(m_keys.constEnd(), key, m_store.value(key));
        m_store.endGroup();
    }

    const QSettings::SettingsMap& keys() const { return m_keys; }
    bool hasTables() const
    {
        return std::any_of(m_keys.keyBegin(), m_keys.keyEnd(),
                           [](const QString& key) { return key.contains(QLatin1Char('/')); });
    }
    bool contains(const QString& key) const { return m_keys.contains(key); }

    // key as the store keeps it; an empty key is no key and is left out.
    void set(const QString& key, const QVariant& value)
    {
        if (key.isEmpty())
            return;
        m_keys.insert(key, value);
        m_store.setValue(m_prefix % key, value);
    }

    // The word list under path ("<table>/<field>/values"): "size" entries,
    // entry N under "N/centry", a missing entry as an empty word. A size
    // beyond the entries present counts for nothing: then the list is the
    // entries that are there, in the order of their indexes.
    QStringList readList(const QString& path) const
    {
        const QString prefix = path + QLatin1Char('/');
        const int size = m_keys.value(prefix + QStringLiteral("size")).toInt();
        QVector<QPair<int, QString>> found;
        // One pass over the list's keys, which lie together in the sorted map.
        for (auto it = m_keys.lowerBound(prefix); it != m_keys.constEnd() && it.key().startsWith(prefix);
             ++it) {
            const QStringRef rest = it.key().midRef(prefix.size());
            const int slash = rest.indexOf(QLatin1Char('/'));
            if (slash <= 0 || rest.mid(slash + 1) != QLatin1String("centry") ||
                rest.at(0) == QLatin1Char('0'))
                continue;
            // Only the index as written ("12", never "012" or "+12") names an entry.
            const QStringRef digits = rest.left(slash);
            if (!std::all_of(digits.cbegin(), digits.cend(),
                             [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
                continue;
            bool number = false;
            const int index = digits.toInt(&number);
            if (number && index <= size)
                found.append({index, it.value().toString()});
        }
        if (size <= found.size()) {
            QVector<QString> entries(qMax(size, 0));
            for (const auto& entry : qAsConst(found))
                entries[entry.first - 1] = entry.second;
            return QStringList(entries.cbegin(), entries.cend());
        }
        return textsByIndex(std::move(found));
    }

    // The size to hand on for the list under path ("<table>/<field>/values"):
    // the stored one, held to the entries 1, 2, ... that are there, so that a
    // store written elsewhere does not make a file every computer refuses.
    QVariant sharedSize(const QString& path, const QVariant& stored) const
    {
        const int size = stored.toInt();
        int present = 0;
        while (present < size && m_keys.contains(entryKey(path, present + 1)))
            ++present;
        return present == size ? stored : QVariant(present);
    }

    // Appends entries to a stored list; the entries before them stay as they are.
    void appendToList(const QString& path, int oldSize, const QStringList& added)
    {
        for (int i = 0; i < added.size(); ++i)
            set(entryKey(path, oldSize + i + 1), added.at(i));
        set(path + QStringLiteral("/size"), oldSize + added.size());
    }

private:
    static QString entryKey(const QString& path, int index)
    {
        return path % QLatin1Char('/') % QString::number(index) % QLatin1String("/centry");
    }

    QSettings& m_store;
    const QString m_prefix;
    QSettings::SettingsMap m_keys;
};

// The local language groups of one step, each read from the store when first needed.
class LocalLists
{
public:
    explicit LocalLists(QSettings& store) : m_store(store) {}

    LocalGroup& group(int index)
    {
        auto& group = m_groups[static_cast<size_t>(index)];
        if (!group)
            group = std::make_unique<LocalGroup>(m_store, Languages[index].number);
        return *group;
    }

private:
    QSettings& m_store;
    std::array<std::unique_ptr<LocalGroup>, std::size(Languages)> m_groups;
};

// The entries of one word list in the file, by the index each key names.
QStringList fileEntries(const QSettings::SettingsMap& content, const QString& valuesPrefix)
{
    QVector<QPair<qlonglong, QString>> entries;
    // The keys of one list lie together in the sorted map.
    for (auto it = content.lowerBound(valuesPrefix);
         it != content.constEnd() && it.key().startsWith(valuesPrefix); ++it) {
        const QStringRef rest = it.key().midRef(valuesPrefix.size());
        const int slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0 || rest.mid(slash + 1) != QLatin1String("centry"))
            continue;
        bool number = false;
        const qlonglong index = rest.left(slash).toLongLong(&number);
        if (number)
            entries.append({index, it.value().toString()});
    }
    return textsByIndex(std::move(entries));
}

// Merges the file group of one language (the keys of content starting with
// prefix) into the local group. The keys come from the reader, which gave
// every "_" back as a blank already.
void mergeLanguage(LocalGroup& local, const QSettings::SettingsMap& content, const QString& prefix)
{
    const auto begin = content.lowerBound(prefix);
    auto inGroup = [&](QSettings::SettingsMap::const_iterator it) {
        return it != content.constEnd() && it.key().startsWith(prefix);
    };
    if (!local.hasTables()) {
        for (auto it = begin; inGroup(it); ++it)
            local.set(storeKey(it.key().mid(prefix.size())), it.value());
        return;
    }
    const QString sizeSuffix = QStringLiteral("/values/size");
    QString handledList; // "<table>/<field>/values/" of the word list merged last
    for (auto it = begin; inGroup(it); ++it) {
        // The rest of a merged list (its entries and its size) is passed over by its keys.
        if (!handledList.isEmpty() && it.key().midRef(prefix.size()).startsWith(handledList))
            continue;
        const QString key = it.key().mid(prefix.size());
        if (key.endsWith(sizeSuffix)) {
            const QString stored = storeKey(key);
            if (!(it.value().toString().toInt() == 0 && !local.contains(stored)))
                continue;
            local.set(stored, it.value());
            continue;
        }
        const int values = key.lastIndexOf(QStringLiteral("/values/"));
        if (values >= 0 && key.endsWith(QStringLiteral("/centry"))) {
            const QString field = key.left(values);
            handledList = field + QStringLiteral("/values/");
            const QStringList incoming =
                fileEntries(content, it.key().left(prefix.size() + values) + QStringLiteral("/values/"));
            const QString path = storeKey(field + QStringLiteral("/values"));
            const QStringList list = local.readList(path);
            // The words known so far, sorted to be looked up.
            QVector<QString> known(list.cbegin(), list.cend());
            std::sort(known.begin(), known.end());
            QStringList added;
            for (const QString& entry : incoming) {
                const auto at = std::lower_bound(known.begin(), known.end(), entry);
                if (at == known.end() || *at != entry) {
                    known.insert(at, entry);
                    added.append(entry);
                }
            }
            if (!added.isEmpty())
                local.appendToList(path, list.size(), added);
            continue;
        }
        local.set(storeKey(key), it.value());
    }
}

// Writes settings as nested elements, one key after the other in their
// sorted order: the elements of a key prefix the last key shares stay open.
class ElementWriter
{
public:
    explicit ElementWriter(QIODevice& device) : m_writer(&device)
    {
        m_writer.setAutoFormatting(true);
        m_writer.writeStartDocument();
        m_writer.writeStartElement(QStringLiteral("Settings"));
    }

    void write(const QVector<QStringRef>& parts, const QVariant& value)
    {
        int shared = 0;
        while (shared < m_open.size() && shared < parts.size()) {
            // An equal key part names an equal element without naming it again.
            const Open& open = m_open.at(shared);
            if (parts.at(shared) != open.part && elementName(parts.at(shared).toString()) != open.element)
                break;
            ++shared;
        }
        while (m_open.size() > shared) {
            m_writer.writeEndElement();
            m_open.removeLast();
        }
        for (int i = shared; i < parts.size(); ++i) {
            const QString part = parts.at(i).toString();
            m_open.append({part, elementName(part)});
            m_writer.writeStartElement(m_open.constLast().element);
        }
        m_writer.writeCharacters(valueText(value));
    }

    bool finish()
    {
        m_writer.writeEndDocument();
        return !m_writer.hasError();
    }

private:
    struct Open
    {
        QString part;
        QString element;
    };
    QXmlStreamWriter m_writer;
    QVector<Open> m_open;
};

// The deepest key of the file has six levels below the root (language,
// table, field, "values", index, "centry"); a table or field title holding a
// slash adds one. Deeper nesting is no word list, and building its keys would
// take memory by the square of its depth.
const int MaximumDepth = 8;

// The word lists of a file as read: the entries present (by their elements,
// an empty word too) and the stated sizes, to find a size that does not
// match its entries.
class ListShapes
{
public:
    // key: the key of an element just opened.
    void noteElement(const QString& key)
    {
        static const QString entry = QStringLiteral("/centry");
        if (!key.endsWith(entry))
            return;
        const QStringRef indexed = key.leftRef(key.size() - entry.size());
        const int slash = indexed.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return;
        const QStringRef list = indexed.left(slash);
        if (!list.endsWith(QLatin1String("/values")) && list != QLatin1String("values"))
            return;
        bool number = false;
        const qlonglong index = indexed.mid(slash + 1).toLongLong(&number);
        if (number)
            m_entries[list.toString()].insert(index);
    }

    void noteText(const QString& key, const QStringRef& text, qint64 line)
    {
        static const QString size = QStringLiteral("/size");
        if (!key.endsWith(size))
            return;
        const QString list = key.left(key.size() - size.size());
        if (list.endsWith(QLatin1String("/values")) || list == QLatin1String("values"))
            m_sizes.insert(list, {text.trimmed().toString(), line});
    }

    // The line of the first size that names entries its list does not hold
    // (every entry from 1 to size must be there); 0 when every size matches.
    // Entries beyond the size are merged by their indexes as ever.
    qint64 mismatchLine() const
    {
        qint64 first = 0;
        for (auto it = m_sizes.cbegin(); it != m_sizes.cend(); ++it) {
            bool number = false;
            const int size = it.value().text.toInt(&number);
            const QSet<qlonglong> entries = m_entries.value(it.key());
            int named = 0;
            for (const qlonglong index : entries) {
                if (index >= 1 && index <= size)
                    ++named;
            }
            const bool matches = number && size >= 0 && named == size;
            if (!matches && (first == 0 || it.value().line < first))
                first = it.value().line;
        }
        return first;
    }

private:
    struct Size
    {
        QString text;
        qint64 line;
    };
    QHash<QString, QSet<qlonglong>> m_entries;
    QHash<QString, Size> m_sizes;
};

void tellUnreadable(const QString& path, QWidget* parent)
{
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Critical;
    request.title = QCoreApplication::translate("MXVMainWindow",
                                                "Fehler bei Synchronisation der Autovervollständigen-Texte");
    request.textFormat = Qt::PlainText;
    request.text = QCoreApplication::translate(
                       "MXVMainWindow", "Fehler beim Lesen der Austausch-Datei für "
                                        "Autovervollständigen-Texte\n%1:\n%2\n\nDie "
                                        "Autovervollständigen-Texte konnten nicht synchronisiert werden.")
                       .arg(QDir::toNativeSeparators(path), g_xmlSettingsError);
    MXVMessageBox::show(parent, request);
}

} // namespace

bool readXmlSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    g_xmlSettingsError.clear();
    QXmlStreamReader reader(&device);
    // The key of every open element below the root, each built once from its parent's.
    QVector<QString> keys;
    ListShapes lists;
    while (!reader.atEnd()) {
        // A document type is refused before its entities could multiply the text.
        switch (PlainXml::readNext(reader)) {
        case QXmlStreamReader::StartElement:
            if (reader.name() != QLatin1String("Settings")) {
                if (keys.size() >= MaximumDepth) {
                    reader.raiseError(QCoreApplication::translate(
                        "MXVMainWindow", "Die Elemente sind tiefer verschachtelt als die Wortlisten"));
                    break;
                }
                const QString part = blanks(keyPart(reader.name().toString()));
                keys.append(keys.isEmpty() ? part : keys.constLast() + QLatin1Char('/') + part);
                lists.noteElement(keys.constLast());
            }
            break;
        case QXmlStreamReader::EndElement:
            if (!keys.isEmpty())
                keys.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace()) {
                // A file written here comes in key order: the hint makes each insert cheap.
                const QString key = keys.isEmpty() ? QString() : keys.constLast();
                map.insert(map.constEnd(), key, reader.text().toString());
                lists.noteText(key, reader.text(), reader.lineNumber());
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        g_xmlSettingsError =
            reader.errorString() + QStringLiteral(" at line ") + QString::number(reader.lineNumber());
        return false;
    }
    const qint64 line = lists.mismatchLine();
    if (line > 0) {
        g_xmlSettingsError =
            QCoreApplication::translate("MXVMainWindow",
                                        "Die Größe einer Wortliste passt nicht zu ihren Einträgen") +
            QStringLiteral(" at line ") + QString::number(line);
        return false;
    }
    return true;
}

bool writeXmlSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    ElementWriter writer(device);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        writer.write(it.key().splitRef(QLatin1Char('/')), it.value());
    return writer.finish();
}

QSettings::Format xmlFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("xml"), readXmlSettings,
                                                                      writeXmlSettings, Qt::CaseSensitive);
    return format;
}

QString filePath(const QString& cloudFolder)
{
    return QDir::toNativeSeparators(cloudFolder + QStringLiteral("/Completer.xml"));
}

QDateTime lastSync(QSettings& local)
{
    return local.value(QLatin1String(LastSyncKey)).toDateTime();
}

void setLastSync(QSettings& local, const QDateTime& time)
{
    local.setValue(QLatin1String(LastSyncKey), time);
}

namespace {

// A file of that name that is no regular file (a named pipe would block the
// reading for good, a folder cannot be replaced) is passed over: neither read
// nor written.
bool passedOver(const QString& path)
{
    return QFileInfo::exists(path) && !isRegularFile(path);
}

// The lock keeps this computer's own processes from writing the file at once.
// It lives in the user's runtime folder under a name made from the file's
// path: a lock file in the cloud folder would travel to other computers,
// where nothing ever takes it away.
QString lockPath(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString key =
        (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/rivuvoroziz-completer-") +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".lock");
}

// Writes the file from the local groups; stores its time on success.
bool writeFile(QSettings& local, LocalLists& lists, const QString& path)
{
    // The groups in the order of their names, so that the keys go out sorted
    // as the settings store would hand them over.
    std::array<int, std::size(Languages)> order;
    std::iota(order.begin(), order.end(), 0);
    // (The names are ASCII: bytes sort as the store's keys do.)
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return std::strcmp(Languages[a].group, Languages[b].group) < 0; });
    // Written as the settings store writes its files: under a short-lived
    // lock, into a temporary file renamed over the old one, so that another
    // computer never reads half a file. The old content is never read: a
    // damaged file is simply replaced.
    QLockFile lock(lockPath(path));
    if (!lock.lock())
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    ElementWriter writer(out);
    for (int index : order) {
        const QString name = QLatin1String(Languages[index].group);
        const LocalGroup& local = lists.group(index);
        const QSettings::SettingsMap& group = local.keys();
        const QString sizeSuffix = QStringLiteral("/values/size");
        for (auto it = group.constBegin(); it != group.constEnd(); ++it) {
            QVector<QStringRef> parts{QStringRef(&name)};
            parts += it.key().splitRef(QLatin1Char('/'));
            writer.write(parts, it.key().endsWith(sizeSuffix)
                                    ? local.sharedSize(it.key().chopped(5), it.value())
                                    : it.value());
        }
    }
    if (!writer.finish() || !out.commit())
        return false;
    lock.unlock();
    setLastSync(local, CloudCopy::lastModifiedInSeconds(path));
    return true;
}

// Merges the file into the local groups; stores the file's time. An
// unreadable file is reported and changes nothing.
bool mergeFile(QSettings& local, LocalLists& lists, const QString& path, QWidget* parent)
{
    QSettings::SettingsMap content;
    {
        QFile device(path);
        if (!device.open(QIODevice::ReadOnly)) {
            g_xmlSettingsError = device.errorString();
            tellUnreadable(path, parent);
            return false;
        }
        if (!readXmlSettings(device, content)) {
            tellUnreadable(path, parent);
            return false;
        }
    }
    for (int index = 0; index < int(std::size(Languages)); ++index) {
        if (!Languages[index].merged)
            continue;
        const QString prefix = QLatin1String(Languages[index].group) + QLatin1Char('/');
        const auto first = content.lowerBound(prefix);
        if (first == content.constEnd() || !first.key().startsWith(prefix))
            continue;
        mergeLanguage(lists.group(index), content, prefix);
    }
    setLastSync(local, CloudCopy::lastModifiedInSeconds(path));
    return true;
}

} // namespace

bool write(QSettings& local, const QString& cloudFolder)
{
    if (cloudFolder.isEmpty())
        return false;
    if (passedOver(filePath(cloudFolder)))
        return false;
    LocalLists lists(local);
    const bool written = writeFile(local, lists, filePath(cloudFolder));
    local.sync();
    return written;
}

bool merge(QSettings& local, const QString& cloudFolder, QWidget* parent)
{
    if (cloudFolder.isEmpty())
        return false;
    if (passedOver(filePath(cloudFolder)))
        return false;
    LocalLists lists(local);
    if (!mergeFile(local, lists, filePath(cloudFolder), parent))
        return false;
    local.sync();
    return true;
}

bool step(QSettings& local, const QString& cloudFolder, bool* textsChanged, QWidget* parent)
{
    if (cloudFolder.isEmpty() || passedOver(filePath(cloudFolder)))
        return false;
    // The store is read once and written out once, whatever the step does.
    LocalLists lists(local);
    const QString path = filePath(cloudFolder);
    auto writeBack = [&]() {
        const bool written = writeFile(local, lists, path);
        if (written)
            *textsChanged = false;
        local.sync();
        return written;
    };
    if (!QFileInfo::exists(path))
        return writeBack();
    const QDateTime stored = lastSync(local);
    if (!stored.isValid()) {
        const bool merged = mergeFile(local, lists, path, parent);
        local.sync();
        return merged;
    }
    if (CloudCopy::lastModifiedInSeconds(path) > stored) {
        if (!mergeFile(local, lists, path, parent))
            return false;
        return writeBack();
    }
    if (*textsChanged)
        return writeBack();
    return true;
}

bool create(QSettings& local, const QString& cloudFolder)
{
    if (cloudFolder.isEmpty() || QFileInfo::exists(filePath(cloudFolder)))
        return false;
    return write(local, cloudFolder);
}

bool remove(QSettings& local, const QString& cloudFolder)
{
    if (cloudFolder.isEmpty() || !QFile::remove(filePath(cloudFolder)))
        return false;
    local.remove(QLatin1String(LastSyncKey));
    return true;
}

} // namespace CompleterExchange
