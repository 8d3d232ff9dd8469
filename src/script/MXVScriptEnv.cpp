/*
 * Hosts the program's scripts. Each runner builds a fresh engine, installs "tr", the document
 * object and the io and gui objects, evaluates common.js and then the job's scripts, and, once the
 * engine is gone, rolls back any transaction levels the scripts left open. Load and evaluation
 * errors go out through scriptErrorOccured and the runner carries on. The script folder setting
 * and the print-text map are process-wide statics shared by every instance.
 */
#include "script/MXVScriptEnv.h"

#include "common/MXVFileDialog.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"
#include "script/MXVScriptGuiAPI.h"
#include "script/MXVScriptIoAPI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScriptContext>
#include <QScriptEngine>

namespace {

// An empty setting means none was given, so scriptFolder falls back to the path beside the
// program.
QString& scriptFolderSetting()
{
    static QString folder;
    return folder;
}

// Filled at each installation of "tr", read by it.
QMap<QString, QString>& printTexts()
{
    static QMap<QString, QString> map;
    return map;
}

// The lookup key is the translated text, not the source text, so the print-text map must be keyed
// by wording as the current translation yields it.
QScriptValue trFunction(QScriptContext* context, QScriptEngine*)
{
    const int count = context->argumentCount();
    // Zero or three arguments throw a script error whose message carries the count.
    if (count < 1 || count > 2)
        return context->throwError(MXVScriptEnv::tr("Ein oder zwei Parameter erwartet (%1)").arg(count));
    if (!context->argument(0).isString())
        return context->throwError(MXVScriptEnv::tr("Der erste Parameter muss ein String sein"));
    if (count == 2 && !context->argument(1).isString())
        return context->throwError(MXVScriptEnv::tr("Der zweite Parameter muss ein String sein"));

    // The translators read source texts as UTF-8, so they are handed on as UTF-8.
    const QByteArray source = context->argument(0).toString().toUtf8();
    const QByteArray disambiguation = count == 2 ? context->argument(1).toString().toUtf8() : QByteArray();
    const QString text = QCoreApplication::translate("Scripts", source.constData(),
                                                     count == 2 ? disambiguation.constData() : nullptr);
    // An entry mapped to an empty string counts as absent, and the translation is returned.
    const QString userWording = printTexts().value(text);
    return userWording.isEmpty() ? QScriptValue(text) : QScriptValue(userWording);
}

// Only probes whether opening succeeds; the QFile closes the file when it goes out of scope.
bool canRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

MXVScriptEnv::MXVScriptEnv(QObject* parent) : QObject(parent) {}

QString MXVScriptEnv::scriptFolder()
{
    const QString& folder = scriptFolderSetting();
    // A relative setting is resolved against the current working directory at each call.
    if (!folder.isEmpty())
        return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Scripts"));
}

void MXVScriptEnv::setScriptFolder(const QString& folder)
{
    scriptFolderSetting() = folder;
}

QMap<QString, QString> MXVScriptEnv::printTextsMap()
{
    return printTexts();
}

void MXVScriptEnv::registerTrFunction(QScriptEngine* engine)
{
    printTexts().clear();
    // The shared map is replaced at each installation, so the "tr" of an engine created earlier
    // also reads the newest wording.
    printTexts() = currentPrintTextsMap();
    engine->globalObject().setProperty(QStringLiteral("tr"), engine->newFunction(trFunction, 0));
}

void MXVScriptEnv::registerTaskObject(QScriptEngine* engine, const QList<int>& entryIds, int entryId)
{
    QScriptValue task = engine->newObject();
    task.setProperty(QStringLiteral("entry_id"), entryId);
    // Copies entryIds in order to indices 0 to n-1; an empty list gives an empty array.
    QScriptValue ids = engine->newArray(uint(entryIds.size()));
    for (int i = 0; i < entryIds.size(); ++i)
        ids.setProperty(quint32(i), entryIds.at(i));
    task.setProperty(QStringLiteral("entry_ids"), ids);
    engine->globalObject().setProperty(QStringLiteral("task"), task);
}

void MXVScriptEnv::setUpEngine(QScriptEngine* engine, MXVDocument* document)
{
    registerTrFunction(engine);
    // Without a document, the scripts get no "document" global.
    if (document)
        document->registerScriptDocument(engine);
    registerIoScriptObjects(engine);
    registerGuiScriptObjects(engine);
}

void MXVScriptEnv::loadScript(QScriptEngine* engine, const QString& name, const QString& folder)
{
    // A given folder is used as it is, while the default path is cleaned.
    const QString path = !folder.isEmpty() ? folder + QLatin1Char('/') + name
                                           : QDir::cleanPath(scriptFolder() + QLatin1Char('/') + name);
    // Set before opening, so a missing file is also the name closeOpenTransactions reports later.
    m_lastScriptPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit scriptErrorOccured(path, 0, tr("Die Script-Datei %1 wurde nicht gefunden!").arg(path));
        return;
    }
    QByteArray content = file.readAll();
    file.close();
    // Everything from the first NUL byte on is dropped; a 100-byte file with a NUL at offset 40
    // evaluates 40 bytes.
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);

    engine->evaluate(QString::fromUtf8(content), QString(), 1);
    if (engine->hasUncaughtException()) {
        const int line = engine->uncaughtExceptionLineNumber();
        const QString message = engine->uncaughtException().toString() + QStringLiteral("\n\n") +
                                engine->uncaughtExceptionBacktrace().join(QLatin1Char('\n'));
        // Cleared so the next loadScript on the same engine does not find this exception still
        // pending.
        engine->clearExceptions();
        emit scriptErrorOccured(path, line, message);
    }
}

void MXVScriptEnv::closeOpenTransactions(MXVDocument* document, int depthBefore, const QString& lastScript)
{
    // A depth at or below the starting depth means nothing was left open, and no signal is sent.
    if (!document || document->transactionDepth() <= depthBefore)
        return;
    // A script that ended between its begin and end would leave an exclusive
    // transaction open under every later edit: its changes are thrown away.
    while (document->transactionDepth() > depthBefore) {
        // Each level is failed, then ended, so its changes are discarded; with a depth of 1 before
        // and 3 after, two such pairs run.
        document->failTransaction();
        document->endTransaction();
    }
    emit scriptErrorOccured(lastScript, 0,
                            tr("Das Skript hat eine Transaktion nicht beendet; die Änderungen wurden "
                               "verworfen."));
}

bool MXVScriptEnv::runImportExport(int target, int kind, MXVDocument* document, int entryId)
{
    // Sampled before the engine exists, so only the levels opened by these scripts get closed.
    const int depthBefore = document ? document->transactionDepth() : 0;
    {
        // The engine lives in this block so it is destroyed before open transactions are closed.
        QScriptEngine engine;
        setUpEngine(&engine, document);
        registerTaskObject(&engine, QList<int>(), entryId);
        loadScript(&engine, QStringLiteral("common.js"));
        loadScript(&engine, QStringLiteral("importexport-common.js"));
        // Other targets, and kind 1, load only the two common scripts.
        if (target == 1) {
            switch (kind) {
            case 0:
                loadScript(&engine, QStringLiteral("import-pocketpc-entry.js"));
                break;
            case 2:
                loadScript(&engine, QStringLiteral("export-pocketpc-entry.js"));
                break;
            case 3:
                loadScript(&engine, QStringLiteral("export-pocketpc-companylist.js"));
                break;
            default:
                break;
            }
        }
    }
    // This is the last script loaded, which is not necessarily the one that opened the
    // transaction.
    closeOpenTransactions(document, depthBefore, m_lastScriptPath);
    return true;
}

QString MXVScriptEnv::runUploadScript(MXVDocument* document, const QString& scriptName, const QString& folder)
{
    // common.js always comes from the script folder, even when a folder is given for the script.
    const QString commonPath = scriptFolder() + QStringLiteral("/common.js");
    const QString scriptFolderOfRun = folder.isEmpty() ? scriptFolder() : folder;
    const QString scriptPath = scriptFolderOfRun + QLatin1Char('/') + scriptName;
    // Both files are checked before any engine is built, so nothing runs when either is missing;
    // the returned path is not cleaned.
    if (!canRead(commonPath))
        return commonPath;
    if (!canRead(scriptPath))
        return scriptPath;

    const int depthBefore = document ? document->transactionDepth() : 0;
    {
        QScriptEngine engine;
        setUpEngine(&engine, document);
        loadScript(&engine, QStringLiteral("common.js"));
        loadScript(&engine, scriptName, folder.isEmpty() ? scriptFolder() : folder);
    }
    closeOpenTransactions(document, depthBefore, m_lastScriptPath);
    return QString();
}

bool MXVScriptEnv::runPhotoAlbumScript(MXVDocument* document, int layout)
{
    // Three shipped names are indexed 0 to 2; layout 3 goes through the file dialog instead.
    static const char* const layouts[] = {"photoalbum-tab.js", "photoalbum.js", "photoalbum-ot.js"};
    if (layout < 0 || layout > 3)
        return false;

    QString name;
    QString folder;
    if (layout == 3) {
        const QString chosen = getOpenFileName4Purpose(
            nullptr, tr("Layout-Datei auswählen"), scriptFolder() + QLatin1Char('/'),
            tr("Fotoalbum Layout Dateien (*.js)"), nullptr, QFileDialog::Options(), FileDialogPurposeNone);
        if (chosen.isEmpty())
            return false;
        const QString path = QDir::fromNativeSeparators(chosen);
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // "/home/a/x.js" gives folder "/home/a" and name "x.js"; "/x.js" gives "/"; a bare "x.js"
        // (slash -1) gives "." and the whole path as the name.
        folder = slash > 0 ? path.left(slash) : (slash == 0 ? QStringLiteral("/") : QStringLiteral("."));
        name = path.mid(slash + 1);
    } else {
        name = QLatin1String(layouts[layout]);
    }

    const int depthBefore = document ? document->transactionDepth() : 0;
    {
        QScriptEngine engine;
        setUpEngine(&engine, document);
        loadScript(&engine, QStringLiteral("common.js"));
        loadScript(&engine, name, folder);
    }
    closeOpenTransactions(document, depthBefore, m_lastScriptPath);
    return true;
}
