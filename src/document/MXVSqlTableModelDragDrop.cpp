// Drag and drop of table rows: new order by moving rows inside their table,
// the contents of one row copied onto another, and blocks of photos moved.
#include "document/MXVSqlTableModel.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/TransactionGuard.h"

#include <QDataStream>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>

namespace {
// Each table appends its own name to this prefix, so a drag carries a format of its own table and
// dropMimeData refuses a drop whose data lacks the format of the table dropped on.
const QString kMimePrefix = QStringLiteral("application/vnd.duzezorizuz2.");
const QString kPhotoTable = QStringLiteral("entry_photo");
const QString kTimeRecordingTable = QStringLiteral("entry_time_recording");
const QString kCompanyTable = QStringLiteral("company");
const QString kId = QStringLiteral("id");
const QString kPos = QStringLiteral("pos");
const QString kType = QStringLiteral("type");
// In a photo drag only indexes in this column count, so a row selected across several columns is
// named once, and a selected row whose caption cell is not selected is left out.
constexpr int kCaptionColumn = 5;

// Sections sharing one table: their drags carry the row's type as well.
bool carriesType(const QString& table)
{
    // Rows of several sections share these tables, told apart by their type field; the drag
    // carries the type so a drop can refuse a target row of another type.
    return table == QLatin1String("entry_progress") || table == QLatin1String("entry_task");
}

// Tells this program instance from every other one that might deliver a drop.
const QString& instanceToken()
{
    // Made once per process on first call; every drag origin written here carries it, and
    // readDragOrigin refuses any drag whose token differs.
    static const QString token = QUuid::createUuid().toString();
    return token;
}

// The byte arrays of a data stream; false when the stream is damaged.
bool readByteArrays(const QByteArray& payload, QList<QByteArray>* arrays)
{
    QDataStream in(payload);
    while (!in.atEnd()) {
        QByteArray bytes;
        in >> bytes;
        // A truncated or malformed array leaves the stream status other than Ok; the arrays
        // appended before then stay in the list, but every caller drops them when false comes
        // back.
        if (in.status() != QDataStream::Ok)
            return false;
        arrays->append(bytes);
    }
    return true;
}

// A decimal row number; -1 for anything else.
int rowNumber(const QByteArray& text)
{
    bool ok = false;
    const int row = text.toInt(&ok);
    // For example "12" gives 12, while "-3", "" or "x" give -1, so callers need only test for a
    // negative result.
    return ok && row >= 0 ? row : -1;
}
} // namespace

// Tables whose rows take copy drops and row moves.
bool MXVSqlTableModel::isRowDropTable(const QString& table)
{
    static const QStringList tables = {QStringLiteral("entry_attendee"),
                                       QStringLiteral("entry_workforce"),
                                       QStringLiteral("entry_progress"),
                                       QStringLiteral("entry_task"),
                                       QStringLiteral("entry_constructionmeasure"),
                                       QStringLiteral("entry_constructionmaterial"),
                                       QStringLiteral("entry_scheduleddelivery"),
                                       QStringLiteral("entry_telephone_notice"),
                                       QStringLiteral("entry_concern"),
                                       QStringLiteral("entry_time_recording"),
                                       QStringLiteral("entry_equipment"),
                                       QStringLiteral("company")};
    // Any other table is skipped by dropMimeData, which reports a copy or row move onto it as
    // handled without changing anything.
    return tables.contains(table);
}

QString MXVSqlTableModel::dragMimeType() const
{
    return kMimePrefix + tableName();
}

QString MXVSqlTableModel::dragOriginMimeType()
{
    return QStringLiteral("application/x-rivuvoroziz-drag-origin");
}

QStringList MXVSqlTableModel::mimeTypes() const
{
    return {dragMimeType()};
}

Qt::DropActions MXVSqlTableModel::supportedDropActions() const
{
    const QString table = tableName();
    // Photos and the deficiency section of entry_progress offer moves only, so a copy dropped onto
    // them fails the supportedDropActions test in dropMimeData.
    if (table == kPhotoTable ||
        (table == QLatin1String("entry_progress") && m_sectionCode == SectionDeficiencies))
        return Qt::MoveAction;
    return Qt::CopyAction | Qt::MoveAction;
}

QByteArray MXVSqlTableModel::dragOrigin(const QList<int>& rows) const
{
    QList<int> ids;
    const int idColumn = fieldIndex(kId);
    for (int row : rows)
        ids << data(index(row, idColumn), Qt::EditRole).toInt();
    QByteArray origin;
    QDataStream out(&origin, QIODevice::WriteOnly);
    // The order and types of these values must match the reads in readDragOrigin exactly, or the
    // stream there reads garbage or fails.
    out << instanceToken() << database().databaseName() << tableName() << m_entryId << m_modelType
        << m_sectionCode << ids;
    return origin;
}

bool MXVSqlTableModel::readDragOrigin(const QMimeData* data, QList<int>* ids) const
{
    if (!data->hasFormat(dragOriginMimeType()))
        return false;
    QDataStream in(data->data(dragOriginMimeType()));
    QString instance, diary, table;
    int entryId = 0, modelType = 0, sectionCode = 0;
    in >> instance >> diary >> table >> entryId >> modelType >> sectionCode >> *ids;
    // A drop is taken only from this process, the same diary file, table, report, model type and
    // section, with at least one id; a damaged stream or any mismatch refuses it.
    return in.status() == QDataStream::Ok && instance == instanceToken() &&
           diary == database().databaseName() && table == tableName() && entryId == m_entryId &&
           modelType == m_modelType && sectionCode == m_sectionCode && !ids->isEmpty();
}

QMimeData* MXVSqlTableModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const QString table = tableName();
    QByteArray payload;
    QList<int> rows;
    // Photos drag every selected caption cell: the payload is a stream of row numbers, one byte
    // array each, in the order of the indexes given.
    if (table == kPhotoTable) {
        QDataStream out(&payload, QIODevice::WriteOnly);
        for (const QModelIndex& idx : indexes) {
            if (idx.isValid() && idx.column() == kCaptionColumn) {
                out << QByteArray::number(idx.row());
                rows << idx.row();
            }
        }
    } else if (carriesType(table)) {
        // Outside the photo table only the first index's row is dragged, whatever else is
        // selected.
        const int row = indexes.first().row();
        QDataStream out(&payload, QIODevice::WriteOnly);
        // Two byte arrays in a stream: the row, then the row's type, which sourceRowOf reads back.
        out << QByteArray::number(row) << QByteArray::number(dataByRow(row, kType, Qt::EditRole).toInt());
        rows << row;
    } else {
        const int row = indexes.first().row();
        // Here the payload is plain decimal text, not a stream, which is why sourceRowOf reads it
        // with rowNumber directly.
        payload = QByteArray::number(row);
        rows << row;
    }
    // As with any mimeData override, the caller takes the returned object.
    auto* mime = new QMimeData;
    mime->setData(dragMimeType(), payload);
    mime->setData(dragOriginMimeType(), dragOrigin(rows));
    return mime;
}

bool MXVSqlTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent)
{
    // Only the item dropped on places a drop.
    Q_UNUSED(row);
    Q_UNUSED(column);
    // IgnoreAction counts as handled with nothing done.
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !data->hasFormat(dragMimeType()))
        return false;
    // Actions other than copy and move, such as a link, are reported as handled but change
    // nothing.
    if (action != Qt::CopyAction && action != Qt::MoveAction)
        return true;
    if (!supportedDropActions().testFlag(action))
        return false;

    const QString table = tableName();
    const bool photoMove = table == kPhotoTable && action == Qt::MoveAction;
    if (!photoMove && !isRowDropTable(table))
        return true;

    // Row numbers in the payload are rows of the model that made the drag: a
    // drop from any other model (another report or section, another diary,
    // another program) would name unrelated rows.
    QList<int> ids;
    if (!readDragOrigin(data, &ids))
        return false;

    if (photoMove)
        return dropPhotoMove(data, ids, parent);
    if (action == Qt::CopyAction)
        return dropCopy(data, ids, parent);
    return dropRowMove(data, ids, parent);
}

namespace {
// The dragged row of a copy or row move; -1 when the payload names none.
int sourceRowOf(const QMimeData* mime, const QString& mimeType, bool typed, int* carriedType)
{
    const QByteArray payload = mime->data(mimeType);
    if (!typed)
        return rowNumber(payload);
    QList<QByteArray> arrays;
    if (!readByteArrays(payload, &arrays) || arrays.isEmpty())
        return -1;
    if (carriedType) {
        bool ok = false;
        *carriedType = arrays.size() > 1 ? arrays.at(1).toInt(&ok) : 0;
        if (!ok)
            *carriedType = -1;
    }
    return rowNumber(arrays.first());
}
} // namespace

bool MXVSqlTableModel::dropCopy(const QMimeData* mime, const QList<int>& ids, const QModelIndex& parent)
{
    const QString table = tableName();
    const bool timeRecording = table == kTimeRecordingTable;
    const bool typed = carriesType(table);
    // While the blocker lives, the submits, re-reads and setData calls below emit no model
    // signals; it is released before the focus signal, and on every early return.
    QSignalBlocker blocker(this);

    int carriedType = -1;
    const int sourceRow = sourceRowOf(mime, dragMimeType(), typed, &carriedType);
    if (sourceRow < 0 || !parent.isValid() || parent.model() != this)
        return false;
    const int idColumn = fieldIndex(kId);
    const int sourceId = ids.first();
    // The row named in the payload must still hold the id recorded at drag time; if the rows
    // changed since the drag, the drop is refused.
    if (data(index(sourceRow, idColumn), Qt::EditRole).toInt() != sourceId)
        return false;
    // The target id is read before the submit, because submitAllAndFetch reads the table again and
    // may reorder the rows, so only ids stay valid across it.
    const int targetId = data(index(parent.row(), idColumn), Qt::EditRole).toInt();

    // Time recording rows are left unsubmitted here and after the copy, so their pending edits
    // stay for the time recording widget.
    if (!timeRecording && !submitAllAndFetch())
        return false;
    // Writing may have sorted the rows anew.
    const int source = rowById(sourceId);
    const int target = rowById(targetId);
    if (source < 0 || target < 0 || sourceId == targetId)
        return false;
    if (typed && carriedType != dataByRow(target, kType, Qt::EditRole).toInt())
        return false;

    // These fields keep the target's identity, report and place; time recording rows also keep
    // their workforce link, and workforce rows keep their counts, kind and hours.
    QStringList kept = {kId, QStringLiteral("entry_id"), kPos};
    if (timeRecording)
        kept << QStringLiteral("workforce_id");
    else if (table == QLatin1String("entry_workforce"))
        kept << QStringLiteral("person_count") << QStringLiteral("person_type")
             << QStringLiteral("man_hours");
    const QSqlRecord fields = record();
    // Every other column takes the source's edit-role value through setData, so the model's own
    // setData rules apply to each field copied.
    for (int c = 0; c < columnCount(); ++c) {
        if (kept.contains(fields.fieldName(c)))
            continue;
        setData(index(target, c), data(index(source, c), Qt::EditRole), Qt::EditRole);
    }
    // Time recording rows stay pending for the time recording widget.
    if (!timeRecording && !submitAllAndFetch()) {
        // Only the target row's pending changes are thrown away, leaving the row as it was read
        // before the copy.
        revertRow(target);
        return false;
    }

    blocker.unblock();
    const QModelIndex focus = index(target, parent.column());
    if (focus.isValid())
        emit setItemFocus(focus);
    if (timeRecording)
        emit calculateHours4TimeRecording();
    return true;
}

bool MXVSqlTableModel::dropRowMove(const QMimeData* mime, const QList<int>& ids, const QModelIndex& parent)
{
    const QString table = tableName();
    const bool typed = carriesType(table);
    if (table == kCompanyTable && m_document)
        m_document->setCompanyOrderChanged(true);
    QSignalBlocker blocker(this);

    int carriedType = -1;
    const int sourceRow = sourceRowOf(mime, dragMimeType(), typed, &carriedType);
    const int posColumn = fieldIndex(kPos);
    if (sourceRow < 0 || posColumn < 0 || !parent.isValid() || parent.model() != this)
        return false;
    const int idColumn = fieldIndex(kId);
    const int sourceId = ids.first();
    if (data(index(sourceRow, idColumn), Qt::EditRole).toInt() != sourceId)
        return false;
    const int targetId = data(index(parent.row(), idColumn), Qt::EditRole).toInt();

    if (!submitAllAndFetch())
        return false;
    const int source = rowById(sourceId);
    const int target = rowById(targetId);
    if (source < 0 || target < 0)
        return false;
    auto posOf = [this, posColumn](int row) { return data(index(row, posColumn), Qt::EditRole).toInt(); };
    // Equal positions also cover a row dropped onto itself: there is nothing to move, and the drop
    // is refused.
    if (posOf(source) == posOf(target))
        return false;
    if (typed && carriedType != dataByRow(target, kType, Qt::EditRole).toInt())
        return false;

    // The positions between source and target move on by one, so gaps in the
    // numbering survive; the dragged row takes the target's position. Only
    // positions change: the row itself is never taken out.
    QMap<int, int> positions;
    // posOf reads the values as they are now, before any write: positions 10,20,30,40,50 on rows 0
    // to 4 with row 3 dropped on row 1 give row 1 30, row 2 40 and row 3 20, so the new order is
    // 10, moved row, old rows 1 and 2, 50.
    if (source > target) {
        for (int r = target; r < source; ++r)
            positions.insert(r, posOf(r + 1));
    } else {
        // Moving down, each row after the source up to the target takes the position of the row
        // above it.
        for (int r = source + 1; r <= target; ++r)
            positions.insert(r, posOf(r - 1));
    }
    positions.insert(source, posOf(target));
    if (!writePositions(positions))
        return false;

    // Sorted by position again, the moved row is now the target row.
    blocker.unblock();
    const QModelIndex focus = index(target, parent.column());
    if (focus.isValid())
        emit setItemFocus(focus);
    return true;
}

bool MXVSqlTableModel::dropPhotoMove(const QMimeData* mime, const QList<int>& ids, const QModelIndex& parent)
{
    QSignalBlocker blocker(this);
    QList<QByteArray> arrays;
    if (!readByteArrays(mime->data(dragMimeType()), &arrays) || arrays.isEmpty() ||
        arrays.size() != ids.size())
        return false;
    const int idColumn = fieldIndex(kId);
    QList<QPair<int, int>> dragged; // row, id
    // mimeData wrote row numbers and origin ids in the same order, so the i-th row must hold the
    // i-th id; any mismatch means the rows changed since the drag.
    for (int i = 0; i < arrays.size(); ++i) {
        const int row = rowNumber(arrays.at(i));
        if (row < 0 || data(index(row, idColumn), Qt::EditRole).toInt() != ids.at(i))
            return false;
        dragged << qMakePair(row, ids.at(i));
    }
    // Sorting by row lets consecutive compare neighbours; only a single image or an unbroken block
    // of rows is moved.
    std::sort(dragged.begin(), dragged.end());
    auto consecutive = [&dragged]() {
        for (int i = 1; i < dragged.size(); ++i) {
            if (dragged.at(i).first != dragged.at(i - 1).first + 1)
                return false;
        }
        return true;
    };
    if (!consecutive()) {
        blocker.unblock();
        MXVMessageBox::information(
            nullptr, tr("Drag&Drop-Fehler"),
            tr("Sie können nur einzelne Bilder oder geschlossene Bereiche verschieben!"));
        return false;
    }

    const int posColumn = fieldIndex(kPos);
    if (!parent.isValid() || parent.model() != this || posColumn < 0)
        return false;
    const int targetId = data(index(parent.row(), idColumn), Qt::EditRole).toInt();
    if (!submitAllAndFetch())
        return false;
    // Writing may have sorted the rows anew: find them by id.
    for (auto& entry : dragged) {
        // After the submit the rows are found again by id, then sorted and checked again, since
        // the re-read order may split the block.
        entry.first = rowById(entry.second);
        if (entry.first < 0)
            return false;
    }
    std::sort(dragged.begin(), dragged.end());
    const int target = rowById(targetId);
    if (target < 0 || !consecutive())
        return false;

    const int n = dragged.size();
    const int first = dragged.first().first;
    const int last = dragged.last().first;
    auto posOf = [this, posColumn](int row) { return data(index(row, posColumn), Qt::EditRole).toInt(); };
    // Example, positions 1 to 6 on rows 0 to 5: a block on rows 4 and 5 dropped on row 1 gives
    // rows 1 to 3 positions 4, 5, 6 and the block 2 and 3, so the block starts at row 1.
    const int targetPos = posOf(target);
    QMap<int, int> positions;
    int newFirst = first;
    if (first > target) {
        for (int r = target; r < first; ++r)
            positions.insert(r, posOf(r) + n);
        for (int i = 0; i < n; ++i)
            positions.insert(dragged.at(i).first, targetPos + i);
        newFirst = target;
    } else if (target > last) {
        // Moving down, with the same positions, a block on rows 1 and 2 dropped on row 4 gives
        // rows 3 and 4 positions 2 and 3 and the block 4 and 5; newFirst is 4 + 1 - 2 = 3.
        for (int r = last + 1; r <= target; ++r)
            positions.insert(r, posOf(r) - n);
        for (int i = 0; i < n; ++i)
            positions.insert(dragged.at(i).first, targetPos - n + 1 + i);
        newFirst = target + 1 - n;
    }
    // Dropped onto one of its own rows, the block stays where it is.
    if (!positions.isEmpty() && !writePositions(positions))
        return false;

    blocker.unblock();
    // Sent after unblocking, so a view can focus the block's first row and select its n rows at
    // their new place.
    emit setItemFocus(newFirst, parent.column());
    emit reselectRows(newFirst, n);
    return true;
}

bool MXVSqlTableModel::writePositions(const QMap<int, int>& positionByRow)
{
    const int posColumn = fieldIndex(kPos);
    if (!m_document || posColumn < 0)
        return false;
    // All positions or none: a failed write leaves every row where it was.
    TransactionGuard guard(m_document);
    bool ok = guard.began();
    for (auto it = positionByRow.cbegin(); ok && it != positionByRow.cend(); ++it)
        ok = setData(index(it.key(), posColumn), it.value(), Qt::EditRole);
    ok = ok && submitAllAndFetch();
    if (!ok) {
        revertAll();
        guard.rollback();
        return false;
    }
    // The commit's result is returned, so a failed commit reports the drop as failed.
    return guard.commit();
}
