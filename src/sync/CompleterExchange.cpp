#include "sync/CompleterExchange.h"

#include "common/MXVMessageBox.h"
#include "sync/CloudCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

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

// The entries of one word list in the file, by the index each key names.
QStringList fileEntries(const QSettings::SettingsMap& group, const QString& valuesPrefix)
{
    QList<QPair<qlonglong, QString>> entries;
    // The keys of one list lie together in the sorted map.
    for (auto it = group.lowerBound(valuesPrefix); it != group.constEnd() && it.key().startsWith(valuesPrefix);
         ++it) {
        const QString rest = it.key().mid(valuesPrefix.size());
        const int slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0 || rest.mid(slash + 1) != QLatin1String("centry"))
            continue;
        bool number = false;
        const qlonglong index = rest.left(slash).toLongLong(&number);
        if (number)
            entries.append({index, it.value().toString()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const QPair<qlonglong, QString>& a, const QPair<qlonglong, QString>& b) {
                  return a.first < b.first;
              });
    QStringList result;
    for (const auto& entry : entries)
        result.append(entry.second);
    return result;
}

QStringList readList(QSettings& settings, const QString& path)
{
    QStringList list;
    const int size = settings.beginReadArray(path);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        list.append(settings.value(QStringLiteral("centry")).toString());
    }
    settings.endArray();
    return list;
}

// Appends entries to a stored list; the entries before them stay as they are.
void appendToList(QSettings& settings, const QString& path, int oldSize, const QStringList& added)
{
    for (int i = 0; i < added.size(); ++i)
        settings.setValue(QStringLiteral("%1/%2/centry").arg(path).arg(oldSize + i + 1), added.at(i));
    settings.setValue(path + QStringLiteral("/size"), oldSize + added.size());
}

// Merges the file group of one language into the local group settings is in.
void mergeLanguage(QSettings& local, const QSettings::SettingsMap& file)
{
    if (local.childGroups().isEmpty()) {
        for (auto it = file.constBegin(); it != file.constEnd(); ++it)
            local.setValue(blanks(it.key()), it.value());
        return;
    }
    const QString sizeSuffix = QStringLiteral("/values/size");
    QString handledList; // "<table>/<field>/values/" of the word list merged last
    for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
        const QString key = blanks(it.key());
        // The rest of a merged list (its entries and its size) is passed over by its keys.
        if (!handledList.isEmpty() && key.startsWith(handledList))
            continue;
        if (key.endsWith(sizeSuffix)) {
            const bool localKnown = local.contains(key);
            if (!(it.value().toString().toInt() == 0 && !localKnown))
                continue;
            local.setValue(key, it.value());
            continue;
        }
        const int values = key.lastIndexOf(QStringLiteral("/values/"));
        if (values >= 0 && key.endsWith(QStringLiteral("/centry"))) {
            const QString field = key.left(values);
            handledList = field + QStringLiteral("/values/");
            const QStringList incoming =
                fileEntries(file, it.key().left(values) + QStringLiteral("/values/"));
            const QStringList list = readList(local, field + QStringLiteral("/values"));
            const QSet<QString> known(list.cbegin(), list.cend());
            QStringList added;
            for (const QString& entry : incoming) {
                if (!known.contains(entry) && !added.contains(entry))
                    added.append(entry);
            }
            if (!added.isEmpty())
                appendToList(local, field + QStringLiteral("/values"), list.size(), added);
            continue;
        }
        local.setValue(key, it.value());
    }
}

// The keys of one group of a settings file, relative to it.
QSettings::SettingsMap groupMap(QSettings& settings, const QString& group)
{
    QSettings::SettingsMap map;
    settings.beginGroup(group);
    for (const QString& key : settings.allKeys())
        map.insert(key, settings.value(key));
    settings.endGroup();
    return map;
}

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
    QStringList path;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (reader.name() != QLatin1String("Settings"))
                path.append(reader.name().toString());
            break;
        case QXmlStreamReader::EndElement:
            if (!path.isEmpty())
                path.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace()) {
                QStringList parts;
                for (const QString& name : qAsConst(path))
                    parts.append(keyPart(name));
                map.insert(blanks(parts.join(QLatin1Char('/'))), reader.text().toString());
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
    return true;
}

bool writeXmlSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    QXmlStreamWriter writer(&device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Settings"));
    QStringList open;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QStringList elements;
        for (const QString& part : it.key().split(QLatin1Char('/')))
            elements.append(elementName(part));
        int shared = 0;
        while (shared < open.size() && shared < elements.size() && open.at(shared) == elements.at(shared))
            ++shared;
        while (open.size() > shared) {
            writer.writeEndElement();
            open.removeLast();
        }
        for (int i = shared; i < elements.size(); ++i) {
            writer.writeStartElement(elements.at(i));
            open.append(elements.at(i));
        }
        writer.writeCharacters(valueText(it.value()));
    }
    writer.writeEndDocument();
    return !writer.hasError();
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

bool write(QSettings& local, const QString& cloudFolder)
{
    if (cloudFolder.isEmpty())
        return false;
    QSettings::SettingsMap content;
    for (const Language& language : Languages) {
        const QSettings::SettingsMap group = groupMap(local, localGroup(language.number));
        for (auto it = group.constBegin(); it != group.constEnd(); ++it)
            content.insert(QLatin1String(language.group) + QLatin1Char('/') + it.key(), it.value());
    }
    const QString path = filePath(cloudFolder);
    {
        // Written as the settings store writes its files: under a short-lived
        // lock, into a temporary file renamed over the old one, so that another
        // computer never reads half a file. The old content is never read: a
        // damaged file is simply replaced.
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.lock())
            return false;
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || !writeXmlSettings(out, content) || !out.commit())
            return false;
    }
    setLastSync(local, CloudCopy::lastModifiedInSeconds(path));
    local.sync();
    return true;
}

bool merge(QSettings& local, const QString& cloudFolder, QWidget* parent)
{
    if (cloudFolder.isEmpty())
        return false;
    const QString path = filePath(cloudFolder);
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
    for (const Language& language : Languages) {
        if (!language.merged)
            continue;
        const QString prefix = QLatin1String(language.group) + QLatin1Char('/');
        QSettings::SettingsMap group;
        for (auto it = content.constBegin(); it != content.constEnd(); ++it) {
            if (it.key().startsWith(prefix))
                group.insert(it.key().mid(prefix.size()), it.value());
        }
        if (group.isEmpty())
            continue;
        local.beginGroup(localGroup(language.number));
        mergeLanguage(local, group);
        local.endGroup();
    }
    local.sync();
    setLastSync(local, CloudCopy::lastModifiedInSeconds(path));
    local.sync();
    return true;
}

bool step(QSettings& local, const QString& cloudFolder, bool* textsChanged, QWidget* parent)
{
    if (cloudFolder.isEmpty())
        return false;
    auto writeBack = [&]() {
        const bool written = write(local, cloudFolder);
        if (written)
            *textsChanged = false;
        return written;
    };
    const QString path = filePath(cloudFolder);
    if (!QFileInfo::exists(path))
        return writeBack();
    const QDateTime stored = lastSync(local);
    if (!stored.isValid())
        return merge(local, cloudFolder, parent);
    if (CloudCopy::lastModifiedInSeconds(path) > stored) {
        if (!merge(local, cloudFolder, parent))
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
