#include "document/MXVDocument.h"

#include "common/GermanNumber.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "platform/DurableFile.h"
#include "platform/SystemClock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGlobalStatic>
#include <QGuiApplication>
#include <QLocale>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

MXVDocument* MXVDocument::instance = nullptr;

namespace {
// Created once per run inside the system temp folder, owner-only (mkdtemp), so
// no file or link that someone else placed in the shared folder is ever used.
// Removed with everything left in it when the program ends. Its name carries
// the process id, so that the folders of killed runs are found and removed.
const char* const kPrivateTempPrefix = "rivuvoroziz-";
QString privateTempTemplate()
{
    DurableFile::removeAbandonedPrivateFolders(QDir::tempPath(), QLatin1String(kPrivateTempPrefix));
    return DurableFile::privateFolderTemplate(QDir::tempPath(), QLatin1String(kPrivateTempPrefix));
}
struct PrivateTempDir : QTemporaryDir
{
    PrivateTempDir() : QTemporaryDir(privateTempTemplate()) {}
};
Q_GLOBAL_STATIC(PrivateTempDir, s_privateTempDir)
} // namespace

MXVDocument::MXVDocument(QObject* parent) : QObject(parent)
{
    instance = this;
    installOwnFileCheck();
}

MXVDocument::~MXVDocument()
{
    deleteFiles(m_scriptTempFiles);
    deleteFiles(m_tempFiles);
    // Nothing may reach a destroyed document through the static pointer.
    if (instance == this) {
        instance = nullptr;
        removeOwnFileCheck();
    }
}

QSqlDatabase* MXVDocument::getDatabase()
{
    static QSqlDatabase database;
    return &database;
}

void MXVDocument::deleteFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::remove(path);
}

// --- diary connection --------------------------------------------------------

bool MXVDocument::openDiaryConnection(const QString& path, QString* errorText, bool create, int heldFd)
{
    // Kept from the start: closeDiaryConnection closes it on every path.
    if (heldFd >= 0)
        m_workingCopyFd = heldFd;
    QSqlDatabase* db = getDatabase();
    *db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(ConnectionName));
    if (create) {
        db->setDatabaseName(path);
    } else {
        // An existing file only: a working copy that vanished must not come
        // back as an empty database.
        db->setDatabaseName(existingFileUri(path));
        db->setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    }
    if (!db->open()) {
        if (errorText)
            *errorText = db->lastError().text();
        return false;
    }
    // A descriptor of the file, kept until the connection closes: the save
    // copies through it (closing a descriptor of a file would drop this
    // process's SQLite locks on it) and it ties the identity to the open file.
    if (heldFd < 0)
        m_workingCopyFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    m_workingCopyIdentity =
        m_workingCopyFd >= 0 ? DurableFile::identityOf(m_workingCopyFd) : DurableFile::identityOf(path);
    return true;
}

QString MXVDocument::existingFileUri(const QString& path, bool readOnly)
{
    // Everything but the path separators is escaped, so that "?", "#" and
    // "%" in a name stay part of the name.
    const QByteArray encoded = QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
    return QStringLiteral("file:") + QString::fromLatin1(encoded) +
           (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

void MXVDocument::closeDiaryConnection()
{
    QSqlDatabase* db = getDatabase();
    db->close();
    *db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(ConnectionName));
    // Only now: SQLite has given up its locks on the file.
    if (m_workingCopyFd >= 0)
        ::close(m_workingCopyFd);
    m_workingCopyFd = -1;
}

// --- nested transaction --------------------------------------------------------

bool MXVDocument::beginTransaction()
{
    bool ok = true;
    if (m_transactionDepth == 0) {
        m_transactionFailed = false;
        m_transactionError = QSqlError();
        m_idsExhaustedShown = false;
        m_deletedImageCountAtBegin = m_deletedImageCount;
        m_deletedDictationCountAtBegin = m_deletedDictationCount;
        m_lockedReportsChangedAtBegin = m_lockedReportsChanged;
        QSqlQuery query(*getDatabase());
        if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"))) {
            qWarning() << "BEGIN EXCLUSIVE TRANSACTION failed:" << query.lastError().text();
            m_transactionError = query.lastError();
            // Whatever runs in this level cannot be undone as one: let its end say so.
            m_transactionFailed = true;
            ok = false;
        }
    }
    ++m_transactionDepth;
    return ok;
}

bool MXVDocument::endTransaction()
{
    if (m_transactionDepth <= 0) {
        qWarning() << "endTransaction() without a matching beginTransaction()";
        Q_ASSERT_X(false, "MXVDocument::endTransaction", "unmatched end of transaction");
        return false;
    }
    --m_transactionDepth;
    if (m_transactionDepth > 0)
        return !m_transactionFailed;

    QSqlQuery query(*getDatabase());
    if (m_transactionFailed) {
        m_transactionFailed = false;
        if (!query.exec(QStringLiteral("ROLLBACK TRANSACTION")))
            qWarning() << "ROLLBACK TRANSACTION failed:" << query.lastError().text();
        rereadModelsAfterRollback();
        return false;
    }
    if (!query.exec(QStringLiteral("COMMIT TRANSACTION"))) {
        qWarning() << "COMMIT TRANSACTION failed:" << query.lastError().text();
        m_transactionError = query.lastError();
        // Leave no transaction open behind a failed commit.
        QSqlQuery rollback(*getDatabase());
        rollback.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        rereadModelsAfterRollback();
        return false;
    }
    m_modelsSubmittedInTransaction.clear();
    return true;
}

void MXVDocument::noteSubmitInTransaction(QSqlTableModel* model)
{
    if (m_transactionDepth <= 0 || !model)
        return;
    auto known = m_modelsSubmittedInTransaction.find(model);
    if (known == m_modelsSubmittedInTransaction.end() || known.value().isNull())
        m_modelsSubmittedInTransaction.insert(model, QPointer<QSqlTableModel>(model));
    if (!m_savepoints.isEmpty()) {
        QList<QPointer<QSqlTableModel>>& models = m_savepoints.last().models;
        if (!models.contains(model))
            models.append(model);
    }
}

bool MXVDocument::beginSavepointLevel()
{
    const bool began = beginTransaction();
    SavepointFrame frame;
    frame.deletedImageCount = m_deletedImageCount;
    frame.deletedDictationCount = m_deletedDictationCount;
    frame.lockedReportsChanged = m_lockedReportsChanged;
    // Inside a transaction that failed already there is nothing to keep apart.
    if (began && !m_transactionFailed) {
        QSqlQuery query(*getDatabase());
        frame.set = query.exec(QStringLiteral("SAVEPOINT rvz_level"));
        if (!frame.set) {
            qWarning() << "SAVEPOINT failed:" << query.lastError().text();
            failTransaction();
        }
    }
    m_savepoints.append(frame);
    return frame.set;
}

bool MXVDocument::endSavepointLevel()
{
    if (m_savepoints.isEmpty()) {
        qWarning() << "endSavepointLevel() without a matching beginSavepointLevel()";
        Q_ASSERT_X(false, "MXVDocument::endSavepointLevel", "unmatched end of savepoint level");
        return false;
    }
    const SavepointFrame frame = m_savepoints.takeLast();
    bool kept = frame.set && !m_transactionFailed;
    if (frame.set) {
        QSqlQuery query(*getDatabase());
        if (m_transactionFailed) {
            if (query.exec(QStringLiteral("ROLLBACK TO rvz_level")) &&
                query.exec(QStringLiteral("RELEASE rvz_level"))) {
                m_transactionFailed = false;
                m_deletedImageCount = frame.deletedImageCount;
                m_deletedDictationCount = frame.deletedDictationCount;
                m_lockedReportsChanged = frame.lockedReportsChanged;
                // What the models wrote since is gone from the file.
                for (const auto& model : frame.models) {
                    if (model)
                        model->select();
                }
                emit transactionRolledBack();
            } else {
                // The transaction keeps its failure: its end rolls everything back.
                qWarning() << "ROLLBACK TO SAVEPOINT failed:" << query.lastError().text();
            }
        } else if (!query.exec(QStringLiteral("RELEASE rvz_level"))) {
            qWarning() << "RELEASE SAVEPOINT failed:" << query.lastError().text();
            failTransaction();
            kept = false;
        }
    }
    return endTransaction() && kept;
}

void MXVDocument::rereadModelsAfterRollback()
{
    // Deletions and locks that were rolled back do not count.
    m_deletedImageCount = m_deletedImageCountAtBegin;
    m_deletedDictationCount = m_deletedDictationCountAtBegin;
    m_lockedReportsChanged = m_lockedReportsChangedAtBegin;
    // What the models wrote is gone from the file: show the file's state again.
    const auto models = m_modelsSubmittedInTransaction.values();
    m_modelsSubmittedInTransaction.clear();
    for (const auto& model : models) {
        if (model)
            model->select();
    }
    emit transactionRolledBack();
}

void MXVDocument::failTransaction()
{
    if (m_transactionDepth > 0)
        m_transactionFailed = true;
}

// --- ids -------------------------------------------------------------------------

void MXVDocument::attachIdGenerator(QSqlTableModel* model)
{
    // The model is bound here rather than looked up with sender(): that lookup
    // walks every connection to the document, and a long diary has tens of
    // thousands of section models.
    connect(model, &QSqlTableModel::primeInsert, this,
            [this, model](int, QSqlRecord& record) { assignNewId(model, record); });
}

void MXVDocument::sqlTableIdGenerator(int row, QSqlRecord& record)
{
    Q_UNUSED(row);
    if (auto* model = qobject_cast<QSqlTableModel*>(sender()))
        assignNewId(model, record);
}

void MXVDocument::assignNewId(QSqlTableModel* model, QSqlRecord& record)
{
    const QVariant presetId = record.value(QStringLiteral("id"));
    if (!presetId.isNull() && presetId.toInt() != 0)
        return;

    const int newId = reserveIds(model->tableName(), 1);
    if (newId == 0) {
        // A row without an id of its own would take whatever SQLite gives it:
        // the model takes the row back.
        if (auto* table = qobject_cast<MXVSqlTableModel*>(model))
            table->refuseInsert(
                QSqlError(idsExhaustedText(model->tableName(), 1), QString(), QSqlError::TransactionError));
        return;
    }
    record.setGenerated(QStringLiteral("id"), true);
    record.setValue(QStringLiteral("id"), newId);
}

int MXVDocument::firstIdAfter(const QVariant& counter, int count)
{
    constexpr qint64 lastId = std::numeric_limits<int>::max();
    if (count < 1)
        return 0;
    qint64 last = 0;
    if (counter.isValid()) {
        bool ok = false;
        if (counter.type() == QVariant::Double) {
            // A real counter beyond every integer would not convert.
            const double value = counter.toDouble();
            ok = value >= 0 && value <= double(lastId);
            last = ok ? qint64(value) : 0;
        } else {
            last = counter.toLongLong(&ok);
        }
        if (!ok)
            return 0;
    }
    if (last < 0 || last > lastId - count)
        return 0;
    return int(last + 1);
}

QString MXVDocument::idsExhaustedText(const QString& tableName, int count)
{
    const QString last = germanNumber(std::numeric_limits<int>::max());
    if (count == 1)
        return tr("Für einen neuen Eintrag der Tabelle '%1' ist keine freie Nummer mehr vorhanden: Das "
                  "Rivuvoroziz vergibt Nummern von 1 bis %2.\nEs wurde nichts angelegt.")
            .arg(tableName, last);
    return tr("Für %1 neue Einträge der Tabelle '%2' sind nicht genug freie Nummern vorhanden: Das "
              "Rivuvoroziz vergibt Nummern von 1 bis %3.\nEs wurde nichts angelegt.")
        .arg(germanNumber(count), tableName, last);
}

void MXVDocument::showIdsExhausted(const QString& tableName, int count)
{
    MXVMessageBox::critical(g_mainWindowWidget, tr("Datenbankfehler"), idsExhaustedText(tableName, count));
}

int MXVDocument::reserveIds(const QString& tableName, int count)
{
    TransactionGuard guard(this);

    QSqlQuery select(*getDatabase());
    select.prepare(
        QStringLiteral("SELECT id_table, id_counter FROM id_generator WHERE id_table = :tablename"));
    select.bindValue(QStringLiteral(":tablename"), tableName);
    if (!select.exec()) {
        qWarning() << "id generator: reading the counter of" << tableName
                   << "failed:" << select.lastError().text();
        failTransaction();
    }
    const bool known = select.next();
    // The whole range is checked before any id of it is handed out.
    const int firstId = firstIdAfter(known ? select.value(1) : QVariant(), count);
    select.finish();
    if (firstId == 0) {
        qWarning() << "id generator:" << count << "ids of" << tableName << "would leave the diary's ids";
        failTransaction();
        // A long change may ask again and again; it is told once.
        if (!m_idsExhaustedShown) {
            m_idsExhaustedShown = true;
            showIdsExhausted(tableName, count);
        }
        guard.commit();
        return 0;
    }

    QSqlQuery write(*getDatabase());
    if (known) {
        write.prepare(
            QStringLiteral("UPDATE id_generator SET id_counter = :newid WHERE id_table = :tablename"));
        // The last id taken: for the diary's last id, firstId + count alone would overflow.
        write.bindValue(QStringLiteral(":newid"), firstId + (count - 1));
        write.bindValue(QStringLiteral(":tablename"), tableName);
    } else {
        write.prepare(
            QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, :newid)"));
        write.bindValue(QStringLiteral(":tablename"), tableName);
        write.bindValue(QStringLiteral(":newid"), count);
    }
    if (!write.exec()) {
        qWarning() << "id generator: writing the counter of" << tableName
                   << "failed:" << write.lastError().text();
        failTransaction();
    }
    guard.commit();
    return firstId;
}

int MXVDocument::getNextId(QSqlDatabase db, const QString& tableName)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"));
    query.prepare(
        QStringLiteral("SELECT id_table, id_counter FROM id_generator WHERE id_table = :tablename"));
    query.bindValue(QStringLiteral(":tablename"), tableName);
    query.exec();
    const int result = firstIdAfter(query.next() ? query.value(1) : QVariant(), 1);
    query.finish();
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT TRANSACTION")))
        qDebug() << commit.lastError();
    return result;
}

void MXVDocument::setIdCounter(QSqlDatabase db, const QString& tableName, int newId)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"));
    query.prepare(QStringLiteral("UPDATE id_generator SET id_counter = :newid WHERE id_table = :tablename"));
    query.bindValue(QStringLiteral(":newid"), newId);
    query.bindValue(QStringLiteral(":tablename"), tableName);
    query.exec();
    // Creates the counter row when the table had none; fails harmlessly on the key otherwise.
    query.prepare(QStringLiteral("INSERT INTO id_generator (id_table, id_counter) VALUES (:tablename, 1)"));
    query.bindValue(QStringLiteral(":tablename"), tableName);
    query.exec();
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT TRANSACTION")))
        qDebug() << commit.lastError();
}

// --- temporary files ---------------------------------------------------------------

QString MXVDocument::privateTempPath()
{
    if (!s_privateTempDir->isValid())
        return QString();
    return s_privateTempDir->path();
}

QString MXVDocument::makeTempFileName(const QString& suffix)
{
    const QString folder = privateTempPath();
    if (folder.isEmpty()) {
        qWarning() << "no private temporary folder:" << s_privateTempDir->errorString();
        return QString();
    }
    for (;;) {
        QString name = folder + QStringLiteral("/zez_temp.") + QString::number(SystemClock::tickCount()) +
                       QLatin1Char('.') + QString::number(std::rand() % 32768);
        if (!suffix.isNull())
            name += QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(name))
            return name;
        SystemClock::sleepMs(500);
    }
}

void MXVDocument::addTempFile(const QString& path)
{
    m_tempFiles.append(path);
}

QString MXVDocument::getFreeTempFile(const QString& suffix)
{
    const QString name = makeTempFileName(suffix);
    m_scriptTempFiles.append(name);
    return name;
}

// --- small members ----------------------------------------------------------------

void MXVDocument::clearUploadImagePaths()
{
    m_uploadImageFiles.clear();
    m_uploadThumbnailFiles.clear();
}

void MXVDocument::clearMasterDataChanged()
{
    m_masterDataChanged = false;
    m_companyListsEdited = false;
    m_companyOrderChanged = false;
    m_lockedReportsChanged = false;
}

// --- small services -------------------------------------------------------------------

namespace {

QString convertText2Html(const QString& text)
{
    QTextDocument document;
    document.setDefaultStyleSheet(QStringLiteral("p {margin-top: 0px; margin-bottom: 0px;}"));
    document.setHtml(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    return document.toHtml();
}

// A text that the conversion puts into one paragraph character for character:
// letters, digits, single blanks and punctuation that HTML leaves alone.
bool isVerbatimLine(const QString& text)
{
    if (text.isEmpty() || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    QChar previous;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool plain = (u > 0x20 && u < 0x7f && u != '&' && u != '<' && u != '>' && u != '"') ||
                           (u == ' ' && previous != QLatin1Char(' ')) || (u >= 0xc0 && c.isLetter());
        if (!plain)
            return false;
        previous = c;
    }
    return true;
}

} // namespace

QString MXVDocument::text2Html(const QString& text)
{
    if (Qt::mightBeRichText(text))
        return text;
    if (!isVerbatimLine(text))
        return convertText2Html(text);
    // Opening an older diary converts thousands of such texts; building a text
    // document for each costs more than the rest of the opening. The frame
    // around the one paragraph depends only on the default font.
    static QFont frameFont;
    static QString framePrefix, frameSuffix;
    const QFont font = QGuiApplication::font();
    if (framePrefix.isEmpty() || !(font == frameFont)) {
        const QString probe = convertText2Html(QStringLiteral("x"));
        const int at = probe.lastIndexOf(QLatin1String(">x</p>"));
        if (at < 0)
            return convertText2Html(text);
        frameFont = font;
        framePrefix = probe.left(at + 1);
        frameSuffix = probe.mid(at + 2);
    }
    return framePrefix + text + frameSuffix;
}

void MXVDocument::showDataProtectionMessage(QWidget* parent)
{
    QSettings settings;
    const int language =
        settings.value(QLatin1String(SettingsKeys::Language), int(QLocale::system().language())).toInt();
    if (language != QLocale::German)
        return;
    if (settings.value(QLatin1String(SettingsKeys::DontShowDataProtectionMsg), false).toBool())
        return;

    // The notice concerns German data-protection law and exists only in German.
    const QString consentUrl =
        QStringLiteral("https://www.harventis.de/datenschutz/muster-einwilligungserklaerung.pdf");
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = QStringLiteral("Erfassung personenbezogener Daten");
    request.textFormat = Qt::RichText;
    request.text =
        QStringLiteral(
            "<p>Wenn Sie hier personenbezogene Daten (gem. Art. 4 DSGVO) erfassen und Berichte mit "
            "diesen Daten veröffentlichen, oder per Cloud synchronisieren, müssen die betroffenen "
            "Personen sich zuvor damit einverstanden erklärt haben. <br><br>"
            "Muster-Einwilligungserklärung: <a href=\"%1\"><span style=\"text-decoration: underline; "
            "color:#0000ff;\">%1</span></a><br><br>"
            "Ein Personenbezug der Daten kann auch vermieden werden: durch Eingabe der Daten in "
            "generalisierter Form, z.B.: &quot;Architekt&quot;, &quot;Bauherr&quot;, oder über "
            "Initialen, z.B. &quot;Firma Müller Mitarbeiter AB&quot;. <br></p>")
            .arg(consentUrl);
    request.buttons = QMessageBox::Ok;
    request.checkBoxText = QStringLiteral("Diese Meldung nicht mehr anzeigen");
    request.checkBoxChecked = false;
    MXVMessageBox::show(parent ? parent : g_mainWindowWidget, request);
    if (request.checkBoxChecked)
        settings.setValue(QLatin1String(SettingsKeys::DontShowDataProtectionMsg), true);
}
