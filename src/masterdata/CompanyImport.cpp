#include "masterdata/CompanyImport.h"

#include "common/GermanNumber.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "document/NamedConnection.h"
#include "document/RollbackCopy.h"
#include "document/TransactionGuard.h"
#include "platform/PlainFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

namespace CompanyImport {

// The ids a diary keeps free above those it takes over from the app hold one import.
static_assert(MaxCompanies <= MXVDocument::IdsKeptFree, "an import must fit into the ids a diary keeps free");

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CompanyImport", text);
}

// The columns another diary's company table must have (compared case-sensitively).
const QStringList& requiredColumns()
{
    static const QStringList columns{
        QStringLiteral("id"),        QStringLiteral("category"), QStringLiteral("type"),
        QStringLiteral("firstname"), QStringLiteral("lastname"), QStringLiteral("company"),
        QStringLiteral("street"),    QStringLiteral("plz"),      QStringLiteral("city"),
        QStringLiteral("telephone"), QStringLiteral("telefax"),  QStringLiteral("mobile"),
        QStringLiteral("email")};
    return columns;
}

// The column names of the other diary's company table; empty when it has none.
MXVDocument::ColumnMap companyColumns(QSqlDatabase db)
{
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    pragma.finish();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name,sql FROM sqlite_master WHERE type=:type"));
    query.bindValue(QStringLiteral(":type"), QStringLiteral("table"));
    if (!query.exec())
        return {};
    while (query.next()) {
        if (query.value(0).toString() == QLatin1String("company"))
            return MXVDocument::parseColumnDefinitions(query.value(1).toString());
    }
    return {};
}

QString tooManyCompanies(qint64 count)
{
    return tr("Die Firmenliste der Import-Datenbank hat %1 Einträge. Es können höchstens %2 Einträge auf "
              "einmal importiert werden.")
        .arg(germanNumber(count), germanNumber(MaxCompanies));
}

// Reads one category in list order; false with the error text on failure.
bool readCategory(QSqlDatabase db, int category, bool noPosColumn, QList<DiaryRow>* rows, QString* error)
{
    // A text is read one character past its column's width: enough to know
    // that it is cut, and a text of megabytes is never held.
    QString sql = QStringLiteral("SELECT id, category");
    for (int field = 0; field < diaryRowColumns().size(); ++field)
        sql += QStringLiteral(", substr(%1, 1, %2)")
                   .arg(diaryRowColumns().at(field))
                   .arg(addressFields().at(field).maxLength + 1);
    if (!noPosColumn)
        sql += QStringLiteral(", pos");
    sql += QStringLiteral(" FROM company WHERE category=:category ORDER BY ");
    sql += noPosColumn ? QStringLiteral("id") : QStringLiteral("pos");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    query.bindValue(QStringLiteral(":category"), category);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    while (query.next()) {
        // The count was taken before: a list that grew meanwhile stops here.
        if (rows->size() >= MaxCompanies) {
            *error = tooManyCompanies(MaxCompanies + 1);
            return false;
        }
        DiaryRow row;
        for (int column = 2; column <= 12; ++column) {
            const QVariant value = query.value(column);
            if (value.isNull()) {
                row << QString();
            } else {
                // An empty text stays apart from NULL.
                const QString text = value.toString();
                row << (text.isNull() ? QStringLiteral("") : text);
            }
        }
        rows->append(row);
    }
    if (query.lastError().isValid() && query.lastError().type() != QSqlError::NoError) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

// The persons and trades of the other diary; -1 when they cannot be counted
// (reading them then says why).
qint64 countListed(QSqlDatabase db, QString* error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM company WHERE category IN (1, 2)")) ||
        !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}

QSqlError transactionError(const QString& text)
{
    return QSqlError(text, QString(), QSqlError::TransactionError);
}

// Runs the appending inside one transaction of the document. append returns
// false after having filled outcome's error; then everything is undone.
template <class Append> Outcome inOneTransaction(MXVDocument* document, Append append)
{
    Outcome outcome;
    MXVSqlTableModel* persons = document->modelCompany1();
    MXVSqlTableModel* trades = document->modelCompany2();
    if (!persons || !trades) {
        outcome.ok = false;
        outcome.error = transactionError(tr("Es ist kein Rivuvoroziz geöffnet."));
        return outcome;
    }
    TransactionGuard guard(document);
    if (!guard.began()) {
        // Without a transaction the rows could not be taken back as one.
        guard.rollback();
        outcome.ok = false;
        outcome.error = transactionError(tr("Die Transaktion konnte nicht begonnen werden."));
        return outcome;
    }
    if (append(persons, trades, outcome) && guard.commit())
        return outcome;
    if (outcome.ok) {
        outcome.ok = false;
        outcome.error = transactionError(tr("Die Änderungen konnten nicht gespeichert werden."));
    }
    // The rollback re-reads the models that wrote; neither keeps a change
    // that was not written.
    guard.rollback();
    persons->revertAll();
    trades->revertAll();
    return outcome;
}

// The rows an import appends to one list: as the document starts a new
// company, at the next positions, with the imported texts put in.
class NewRows
{
public:
    NewRows(MXVSqlTableModel* model, int category) : m_model(model), m_firstPos(model->maxPos() + 1)
    {
        const QHash<QString, QVariant> start = MXVDocument::newCompanyValues(category, QString(), 0);
        m_fields << QStringLiteral("id") << start.keys();
        for (const QString& field : qAsConst(m_fields))
            m_start << start.value(field);
        m_posValue = m_fields.indexOf(QStringLiteral("pos"));
        for (const QString& column : diaryRowColumns())
            m_textValues << m_fields.indexOf(column);
    }

    // A new row made from the source row or record of that index.
    void add(int source)
    {
        m_sources.append(source);
        m_ids.append(0);
    }
    int size() const { return m_sources.size(); }
    // Hands the ids out; the caller has reserved them.
    void setId(int row, int id) { m_ids[row] = id; }

    // Writes the rows, then the model reads its rows again. texts(source,
    // setText) puts the texts of a row in through setText(field, text), field
    // 0 type ... 10 email; a field set for one row must be set for all.
    template <class Texts> bool write(int list, Outcome& outcome, Texts texts) const
    {
        const auto rowValues = [&](int row, QVector<QVariant>& values) {
            if (row == 0)
                values = m_start;
            values[0] = m_ids.at(row);
            values[m_posValue] = m_firstPos + row;
            texts(m_sources.at(row),
                  [&](int field, const QString& text) { values[m_textValues.at(field)] = text; });
        };
        if (m_model->appendRows(m_fields, size(), rowValues))
            return true;
        outcome.ok = false;
        outcome.error = m_model->lastError().isValid() && m_model->lastError().type() != QSqlError::NoError
                            ? m_model->lastError()
                            : transactionError(tr("Der Eintrag konnte nicht angelegt werden."));
        outcome.failedList = list;
        return false;
    }

private:
    MXVSqlTableModel* m_model;
    int m_firstPos;
    QStringList m_fields;
    QVector<QVariant> m_start;
    int m_posValue = -1;
    QVector<int> m_textValues;
    QVector<int> m_sources;
    QVector<int> m_ids;
};

// Which list's row an id goes to: persons (false) or trades (true), in the
// order the rows were made.
using IdOrder = QVector<bool>;

// Gives the new rows of both lists their ids, at once and in the order given.
// False when the ids would leave the diary's: then the user has been told,
// and outcome says so.
bool reserveIds(MXVDocument* document, MXVSqlTableModel* model, NewRows& persons, NewRows& trades,
                const IdOrder& order, Outcome& outcome)
{
    if (order.isEmpty())
        return true;
    const int firstId = document->reserveIds(model->tableName(), order.size());
    if (firstId <= 0) {
        outcome.ok = false;
        outcome.told = true;
        outcome.error = transactionError(MXVDocument::idsExhaustedText(model->tableName(), order.size()));
        return false;
    }
    // Counted from the first id: the last one may be the diary's last.
    int offset = 0;
    int personRow = 0;
    int tradeRow = 0;
    for (const bool trade : order) {
        const int id = firstId + offset++;
        if (trade)
            trades.setId(tradeRow++, id);
        else
            persons.setId(personRow++, id);
    }
    return true;
}

} // namespace

const QStringList& diaryRowColumns()
{
    static const QStringList columns = requiredColumns().mid(2);
    return columns;
}

QString importConnectionName()
{
    return QStringLiteral("IMPORTDB");
}

DiaryReadResult readOtherDiary(const QString& path)
{
    DiaryReadResult result;
    if (path.isEmpty()) {
        result.code = -1;
        return result;
    }
    // A named pipe, a folder or a device is not opened: reading one would
    // block or never end. SQLite reads a journal or log beside the file when
    // it opens it: one that is no regular file is refused as the file itself is.
    const QString irregular = irregularDatabaseFile(path);
    if (!irregular.isEmpty()) {
        result.code = -2;
        result.title = tr("Datenbankfehler");
        result.text =
            tr("Fehler beim Öffnen der Import-Datenbank:\n%1").arg(QDir::toNativeSeparators(irregular));
        return result;
    }
    // Read-only: a path that does not exist is never created. A diary in
    // write-ahead mode is read from a private copy with what its log holds.
    const RollbackCopy whole(path, QStringLiteral("companyimport"));
    NamedConnection connection(importConnectionName(), MXVDocument::existingFileUri(whole.fileToRead(), true),
                               QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!connection.isOpen()) {
        result.code = -2;
        result.title = tr("Datenbankfehler");
        result.text = tr("Fehler beim Öffnen der Import-Datenbank:\n%1").arg(connection.errorText());
        return result;
    }
    QSqlDatabase db = connection.db();
    const MXVDocument::ColumnMap columns = companyColumns(db);
    if (columns.isEmpty()) {
        result.code = -3;
        result.title = tr("Datenbankfehler");
        result.text = tr("Tabelle company fehlt");
        return result;
    }
    for (const QString& column : requiredColumns()) {
        if (!columns.contains(column)) {
            result.code = -3;
            result.title = tr("Datenbankfehler");
            result.text = tr("Tabelle company ungültig");
            return result;
        }
    }
    const bool noPosColumn = !columns.contains(QStringLiteral("pos"));
    QString error;
    const qint64 listed = countListed(db, &error);
    if (listed > MaxCompanies) {
        result.code = -4;
        result.title = tr("Firmen-Import");
        result.text = tooManyCompanies(listed);
        return result;
    }
    if (!readCategory(db, 1, noPosColumn, &result.persons, &error) ||
        !readCategory(db, 2, noPosColumn, &result.companies, &error)) {
        result.code = -4;
        result.title = QStringLiteral("SQL Error");
        result.text = error;
        result.persons.clear();
        result.companies.clear();
        return result;
    }
    if (result.persons.isEmpty() && result.companies.isEmpty()) {
        result.code = -5;
        result.title = tr("Firmen-Import");
        result.text = tr("Die Firmenliste der Import-Datenbank ist leer.");
    }
    return result;
}

QByteArray initialCodecName()
{
    return QByteArrayLiteral("Windows-1250 to 1258");
}

QByteArray codecNameForChoice(int index)
{
    return index == 1 ? QByteArrayLiteral("UTF-8") : QByteArrayLiteral("LATIN-1");
}

QTextCodec* codecForName(const QByteArray& name)
{
    // The Windows code pages: Western European is the one the program's users write.
    if (name == initialCodecName())
        return QTextCodec::codecForName("Windows-1252");
    if (QTextCodec* codec = QTextCodec::codecForName(name))
        return codec;
    return QTextCodec::codecForName("Windows-1252");
}

AddressRecords::AddressRecords(const QList<QStringList>& records)
{
    for (const QStringList& fields : records)
        append(fields);
}

AddressRecords::AddressRecords(std::initializer_list<QStringList> records)
{
    for (const QStringList& fields : records)
        append(fields);
}

int AddressRecords::fieldCount(int record) const
{
    if (record < 0 || record >= size())
        return 0;
    return m_recordEnds.at(record) - firstField(record);
}

QString AddressRecords::field(int record, int column) const
{
    if (column < 0 || column >= fieldCount(record))
        return QStringLiteral("");
    const int index = firstField(record) + column;
    const int start = index == 0 ? 0 : m_fieldEnds.at(index - 1);
    const QString text = m_text.mid(start, m_fieldEnds.at(index) - start);
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList AddressRecords::record(int record) const
{
    QStringList fields;
    const int count = fieldCount(record);
    for (int column = 0; column < count; ++column)
        fields << field(record, column);
    return fields;
}

QList<QStringList> AddressRecords::toList() const
{
    QList<QStringList> records;
    for (int index = 0; index < size(); ++index)
        records << record(index);
    return records;
}

void AddressRecords::append(const QStringList& fields)
{
    for (const QString& text : fields) {
        m_text += text;
        m_fieldEnds.append(m_text.size());
    }
    m_recordEnds.append(m_fieldEnds.size());
    m_columnCount = qMax(m_columnCount, fields.size());
}

namespace {

// Splits text fed in pieces into records, watching the bounds of a record as
// it goes.
class AddressSplitter
{
public:
    explicit AddressSplitter(QChar separator) : m_separator(separator) {}

    // False once a bound is passed; refusal() then names it.
    bool feed(const QChar* chars, int count)
    {
        for (int i = 0; i < count && m_refusal.isEmpty(); ++i) {
            const QChar c = chars[i];
            // "\r\n" and a lone "\r" end a line as "\n" does.
            if (c == QLatin1Char('\n') && m_afterCarriageReturn) {
                m_afterCarriageReturn = false;
                continue;
            }
            m_afterCarriageReturn = c == QLatin1Char('\r');
            take(m_afterCarriageReturn ? QChar(QLatin1Char('\n')) : c);
        }
        return m_refusal.isEmpty();
    }

    // The end of the text: a last line without a line end is a record (an
    // empty text is one empty record).
    bool finish()
    {
        if (m_refusal.isEmpty() && (!m_anyText || !m_atLineStart))
            take(QLatin1Char('\n'));
        return m_refusal.isEmpty();
    }

    const QString& refusal() const { return m_refusal; }
    AddressRecords& records() { return m_records; }

private:
    void take(QChar c)
    {
        m_anyText = true;
        if (c == QLatin1Char('\n')) {
            ++m_line;
            m_lineLength = 0;
            m_atLineStart = true;
        } else {
            m_atLineStart = false;
            if (++m_lineLength > MaxLineLength) {
                m_refusal = tr("Zeile %1 der Adressdatei ist länger als %2 Zeichen. Importiert werden "
                               "Adressdateien mit Zeilen bis zu dieser Länge.")
                                .arg(germanNumber(m_line), germanNumber(MaxLineLength));
                return;
            }
        }
        const QChar quote(34);
        if (m_quoted) {
            if (m_pendingQuote) {
                m_pendingQuote = false;
                if (c == quote) {
                    // Two quotes inside quotes are one quote of the text.
                    m_field += quote;
                    return;
                }
                m_quoted = false;
            } else if (c == quote) {
                m_pendingQuote = true;
                return;
            } else {
                m_field += c;
                return;
            }
        }
        if (c == QLatin1Char('\n')) {
            endField();
            endRecord();
        } else if (c == m_separator) {
            endField();
        } else if (c == quote) {
            m_quoted = true;
        } else {
            m_field += c;
        }
    }

    void endField()
    {
        if (!m_refusal.isEmpty())
            return;
        if (m_record.size() >= MaxColumns) {
            m_refusal = tr("Datensatz %1 der Adressdatei hat mehr als %2 Felder. Importiert werden "
                           "Adressdateien mit bis zu %2 Feldern je Datensatz.")
                            .arg(germanNumber(m_records.size() + 1), germanNumber(MaxColumns));
            return;
        }
        m_record.append(m_field.isNull() ? QStringLiteral("") : m_field);
        m_field = QString();
    }

    void endRecord()
    {
        if (!m_refusal.isEmpty())
            return;
        if (m_records.size() >= MaxCompanies) {
            m_refusal = tr("Die Adressdatei hat mehr als %1 Datensätze. Importiert werden Adressdateien "
                           "mit bis zu %1 Datensätzen.")
                            .arg(germanNumber(MaxCompanies));
            return;
        }
        m_records.append(m_record);
        m_record.clear();
    }

    const QChar m_separator;
    AddressRecords m_records;
    QStringList m_record;
    QString m_field;
    QString m_refusal;
    bool m_quoted = false;
    // A quote inside quotes whose meaning the next character decides.
    bool m_pendingQuote = false;
    bool m_afterCarriageReturn = false;
    bool m_anyText = false;
    bool m_atLineStart = true;
    qint64 m_line = 1;
    int m_lineLength = 0;
};

// The bytes read from an address file at a time.
constexpr qint64 ReadChunk = 64 * 1024;

} // namespace

AddressReadResult readAddressFile(const QString& path, const QByteArray& codecName, QChar separator,
                                  const std::function<void(qint64, qint64)>& progress)
{
    AddressReadResult result;
    // Only a regular file: a named pipe would block the reading, a device never end it.
    if (!isRegularFile(path))
        return result;
    // Binary: text mode would drop carriage returns inside UTF-16 text too.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QString tooLarge =
        tr("Die Adressdatei ist größer als %1 MB. Importiert werden Adressdateien bis zu "
           "dieser Größe.")
            .arg(germanNumber(MaxAddressFileBytes / (1024 * 1024)));
    const qint64 size = file.size();
    if (size > MaxAddressFileBytes) {
        result.refusal = tooLarge;
        return result;
    }
    AddressSplitter splitter(separator);
    std::unique_ptr<QTextDecoder> decoder;
    qint64 done = 0;
    QByteArray chunk;
    while (true) {
        chunk = file.read(ReadChunk);
        if (chunk.isEmpty())
            break;
        done += chunk.size();
        // A file that grows while it is read is held to the bound too.
        if (done > MaxAddressFileBytes) {
            result.refusal = tooLarge;
            return result;
        }
        // The first bytes decide the decoding: a byte-order mark wins.
        if (!decoder)
            decoder.reset(QTextCodec::codecForUtfText(chunk, codecForName(codecName))->makeDecoder());
        const QString text = decoder->toUnicode(chunk);
        if (!splitter.feed(text.constData(), text.size())) {
            result.refusal = splitter.refusal();
            return result;
        }
        if (progress)
            progress(done, size);
    }
    if (file.error() != QFileDevice::NoError)
        return result;
    if (!splitter.finish()) {
        result.refusal = splitter.refusal();
        return result;
    }
    result.ok = true;
    result.records = std::move(splitter.records());
    return result;
}

QList<QStringList> splitAddressText(const QString& text, QChar separator)
{
    AddressSplitter splitter(separator);
    splitter.feed(text.constData(), text.size());
    splitter.finish();
    return splitter.records().toList();
}

const QVector<AddressField>& addressFields()
{
    static const QVector<AddressField> fields{
        {"type", QT_TRANSLATE_NOOP("CompanyImport", "Typ/Gewerk"), 64},
        {"firstname", QT_TRANSLATE_NOOP("CompanyImport", "Vorname"), 64},
        {"lastname", QT_TRANSLATE_NOOP("CompanyImport", "Nachname"), 64},
        {"company", QT_TRANSLATE_NOOP("CompanyImport", "Firma"), 128},
        {"street", QT_TRANSLATE_NOOP("CompanyImport", "Straße"), 128},
        {"plz", QT_TRANSLATE_NOOP("CompanyImport", "PLZ"), 16},
        {"city", QT_TRANSLATE_NOOP("CompanyImport", "Stadt"), 64},
        {"telephone", QT_TRANSLATE_NOOP("CompanyImport", "Telefon"), 64},
        {"telefax", QT_TRANSLATE_NOOP("CompanyImport", "Fax"), 64},
        {"mobile", QT_TRANSLATE_NOOP("CompanyImport", "Handy"), 64},
        {"email", QT_TRANSLATE_NOOP("CompanyImport", "E-Mail"), 128}};
    return fields;
}

int cutToColumnWidth(const QString& text, int field)
{
    const QVector<AddressField>& fields = addressFields();
    if (field < 0 || field >= fields.size())
        return text.size();
    return qMin(text.size(), fields.at(field).maxLength);
}

Outcome appendAddressRecords(MXVDocument* document, const QMap<int, int>& assignment,
                             const AddressRecords& records, int firstDataRow, const QVector<int>& targets)
{
    return inOneTransaction(
        document, [&](MXVSqlTableModel* persons, MXVSqlTableModel* trades, Outcome& outcome) {
            const QVector<AddressField>& fields = addressFields();
            QMap<int, int> columns;
            for (auto it = assignment.cbegin(); it != assignment.cend(); ++it)
                if (it.key() >= 0 && it.key() < fields.size())
                    columns.insert(it.key(), it.value());
            NewRows personRows(persons, Persons);
            NewRows tradeRows(trades, Trades);
            // Ids go out in the order of the records, whichever list they go to.
            IdOrder order;
            for (int index = qMax(0, firstDataRow); index < records.size(); ++index) {
                const int position = index - firstDataRow;
                const int target = position < targets.size() ? targets.at(position) : Skip;
                if (target != Persons && target != Trades)
                    continue;
                (target == Persons ? personRows : tradeRows).add(index);
                order.append(target == Trades);
                ++outcome.imported;
            }
            if (!reserveIds(document, persons, personRows, tradeRows, order, outcome))
                return false;
            // The texts of the assigned fields, cut to their column's width.
            const auto recordTexts = [&](int index, const auto& setText) {
                for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
                    QString text = records.field(index, it.value());
                    const int maxLength = fields.at(it.key()).maxLength;
                    if (text.size() > maxLength) {
                        text.truncate(maxLength);
                        ++outcome.cutFields;
                    }
                    setText(it.key(), text);
                }
            };
            return (personRows.size() == 0 || personRows.write(Persons, outcome, recordTexts)) &&
                   (tradeRows.size() == 0 || tradeRows.write(Trades, outcome, recordTexts));
        });
}

Outcome appendDiaryRows(MXVDocument* document, const QList<DiaryRow>& personRows,
                        const QList<DiaryRow>& companyRows)
{
    return inOneTransaction(document,
                            [&](MXVSqlTableModel* persons, MXVSqlTableModel* trades, Outcome& outcome) {
                                NewRows newPersons(persons, Persons);
                                NewRows newTrades(trades, Trades);
                                // The persons first, then the trades.
                                IdOrder order;
                                for (int index = 0; index < personRows.size(); ++index, ++outcome.imported) {
                                    newPersons.add(index);
                                    order.append(false);
                                }
                                for (int index = 0; index < companyRows.size(); ++index, ++outcome.imported) {
                                    newTrades.add(index);
                                    order.append(true);
                                }
                                if (!reserveIds(document, persons, newPersons, newTrades, order, outcome))
                                    return false;
                                // Every non-null text is written, cut to its column's width as
                                // the address import cuts; a null one leaves the new row's "".
                                const auto textsOf = [&outcome](const QList<DiaryRow>& rows) {
                                    return [&rows, &outcome](int index, const auto& setText) {
                                        const DiaryRow& values = rows.at(index);
                                        for (int i = 0; i < diaryRowColumns().size(); ++i) {
                                            const QString text = values.value(i);
                                            const int kept = cutToColumnWidth(text, i);
                                            if (kept != text.size())
                                                ++outcome.cutFields;
                                            setText(i, text.isNull() ? QStringLiteral("") : text.left(kept));
                                        }
                                    };
                                };
                                return newPersons.write(Persons, outcome, textsOf(personRows)) &&
                                       newTrades.write(Trades, outcome, textsOf(companyRows));
                            });
}

} // namespace CompanyImport
