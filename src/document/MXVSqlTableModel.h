#pragma once

#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlTableModel>
#include <QVariant>
#include <QVector>

#include <functional>

class MXVDocument;
class MXVItemDelegateBase;
class QAbstractItemView;
class QMimeData;

// The table model through which the program edits the diary: one per diary
// table and one per section of each report, always on the diary connection and
// with the document as parent. Adds a model type (which also names the model),
// per-column value and display types, colours for rows not yet written, the
// editor kinds for the views' delegates and row helpers by field and by id.
class MXVSqlTableModel : public QSqlTableModel
{
    Q_OBJECT
public:
    // Section type codes: one per table model.
    enum ModelType
    {
        TypeWorkforce = 0,
        TypeDelay = 1,
        TypeObstruction = 2,
        TypeDeficiency = 3,
        TypeAcceptance = 4,
        TypePhoto1 = 5,
        TypePhoto2 = 6,
        TypePhoto3 = 7,
        TypeDirective = 8,
        TypeAuxiliaryService = 9,
        TypeConstructionMeasure = 10,
        TypeConstructionMaterial = 11,
        TypeScheduledDelivery = 12,
        TypeMeta = 13,
        TypeMxv = 14,
        TypeAddresslist = 15,
        TypeCompany1 = 16,
        TypeCompany2 = 17,
        TypeAddresslistItem = 18,
        TypeAttendee = 19,
        TypeTelephoneNotice = 20,
        TypeConcern = 21,
        TypeEntryAll = 22,
        TypeTimeRecording = 23,
        TypeEquipment = 24,
        TypePhoto4 = 25,
        TypePhoto5 = 26
    };

    // The editor a delegate made by createItemDelegate offers for a column.
    // The numbers are what the delegate factory receives; keep them.
    enum EditorKind
    {
        EditorNone = 0,
        EditorPerson = 1,                  // person of company list 1
        EditorFirm = 2,                    // firm of company list 2, output format 1
        EditorFirmFormat2 = 3,             // firm of company list 2, output format 2
        EditorBool = 4,                    // a yes/no field
        EditorPersonType = 5,              // time recording: kind of staff
        EditorConstructionMeasure = 6,     // construction measure text
        EditorMaterial = 7,                // construction material: material
        EditorMaterialProcess = 8,         // construction material: process
        EditorMaterialNote = 9,            // construction material: note
        EditorMaterialConditions = 10,     // construction material: conditions
        EditorMaterialWorkflow = 11,       // construction material: workflow
        EditorText = 12,                   // task or progress text
        EditorDate = 13,                   // a date field
        EditorTime = 14,                   // a time field
        EditorPersonCount = 15,            // time recording: number of persons
        EditorCheckBox = 16,               // a column shown as a check box
        EditorPersonOrFirm = 17,           // person of list 1, else firm of list 2
        EditorObstruction = 18,            // obstruction text
        EditorDeficiency = 19,             // deficiency text
        EditorDelay = 20,                  // delay text
        EditorAcceptance = 21,             // acceptance text
        EditorAuxiliaryService = 22,       // auxiliary service task
        EditorDirective = 23,              // directive task
        EditorAttendeeComment = 24,        // attendee comment
        EditorWorkforceComment = 25,       // workforce comment
        EditorDeliveryNumber = 26,         // scheduled delivery: delivery number
        EditorDeliveryIndex = 27,          // scheduled delivery: index
        EditorDeliveryComment = 28,        // scheduled delivery: comment
        EditorPhotoComment = 30,           // photo comment
        EditorDocument = 31,               // a document reference
        EditorLocation = 33,               // location editor
        EditorNote = 34,                   // note editor
        EditorProgressDate = 35,           // progress: date
        EditorTelephoneNotice = 36,        // telephone notice text
        EditorConcern = 37,                // concern text
        EditorWorkforceNumber = 38,        // workforce: counts, kind and hours
        EditorMaterialQuantity = 39,       // construction material: quantity
        EditorBreaks = 42,                 // time recording: breaks
        EditorHours = 43,                  // time recording: hours
        EditorTimeFromTo = 44,             // time recording: from and to
        EditorMaterialUnit = 45,           // construction material: unit
        EditorEquipmentText = 46,          // equipment: texts
        EditorEquipmentEntryTime = 47,     // equipment: entry time
        EditorEquipmentExitTime = 48,      // equipment: exit time
        EditorEquipmentOperatingTime = 49, // equipment: operating time
        EditorEquipmentDowntime = 50,      // equipment: downtime
        EditorImageCount = 51,             // number of images
        EditorPhotoRelation = 52,          // photo: related entry
        EditorPhotoFirm = 53,              // photo company
        EditorDeficiencyDescription = 54,  // deficiency description
        EditorDeficiencyFirm = 55,         // deficiency company
        EditorCompanyField = 56            // company list fields
    };

    // How data() shows a column for the display role.
    enum FieldDisplayType
    {
        DisplayNone = 0,
        DisplayPerson1 = 1,        // person of company list 1, output format 2
        DisplayFirm2Format1 = 2,   // firm of company list 2, output format 1
        DisplayFirm2Format2 = 3,   // firm of company list 2, output format 2
        DisplayCheckBox = 4,       // empty text; the delegate draws the cell
        DisplayPersonOrFirm = 5,   // person of list 1, else firm of list 2; output format 2
        DisplayLocation = 6,       // the value itself (location editor)
        DisplayNote = 7,           // the value itself (note editor)
        DisplayMinutes = 8,        // number followed by " min"; nothing for 0
        DisplayDeficiency = 9,     // description of the deficiency with that id
        DisplayPhotoFirm = 10,     // as 2, with the photo company editor
        DisplayDeficiencyFirm = 11 // as 2, with the deficiency company editor
    };

    // Section codes that tell apart the sections sharing one table.
    enum SectionCode
    {
        SectionNone = 0,
        SectionObstructions = 1,
        SectionDeficiencies = 2,
        SectionDelays = 3,
        SectionAcceptances = 4,
        SectionAuxiliaryServices = 5,
        SectionDirectives = 6,
        SectionAttendees = 7,
        SectionWorkforce = 8,
        SectionTelephoneNotices = 9,
        SectionConcerns = 10
    };

    using DelegateFactory = std::function<MXVItemDelegateBase*(int pageIndex, QObject* parent)>;

    MXVSqlTableModel(int modelType, QObject* parent, QSqlDatabase db);
    ~MXVSqlTableModel() override;

    // The translated object name of a model type; empty for 22 and unknown codes.
    static QString sectionName(int modelType);
    // A value as read from the diary, as the edit role gives it for a column of
    // that declared type (a null value stays null, of the declared type).
    static QVariant convertForField(const QVariant& value, QVariant::Type type);

    int modelType() const { return m_modelType; }
    int sectionCode() const { return m_sectionCode; }
    void setSectionCode(int code) { m_sectionCode = code; }
    // The report whose section rows the model holds; 0 for the document-wide models.
    int entryId() const { return m_entryId; }
    void setEntryId(int entryId) { m_entryId = entryId; }
    MXVDocument* document() const { return m_document; }
    bool isUserCheckable() const { return m_userCheckable; }

    void setFieldType(const QString& field, QVariant::Type type);
    void setFieldDisplayType(const QString& field, int displayType);
    // The table's field name of a column; empty when there is no such column.
    QString fieldNameAt(int column) const;
    QVariant::Type fieldType(int column) const { return m_fieldTypes.value(column, QVariant::Invalid); }
    int fieldDisplayType(int column) const { return m_fieldDisplayTypes.value(column, DisplayNone); }
    bool setHeaderDataByField(const QString& field, Qt::Orientation orientation, const QVariant& value,
                              int role = Qt::EditRole);

    // Makes the item delegate of a view showing this model and assigns the editor kinds.
    MXVItemDelegateBase* createItemDelegate(QAbstractItemView* view, int pageIndex);
    // The report editor installs its own delegate class here; without one the base delegate is used.
    static void setDelegateFactory(DelegateFactory factory);

    // --- row helpers ---------------------------------------------------------
    void fetchAll();
    // Called while a new row is primed when it cannot be inserted (no id is
    // left for it): insertRows takes the new rows back and fails with error.
    void refuseInsert(const QSqlError& error);
    int appendRecord(const QHash<QString, QVariant>& values);
    bool insertRecordAt(int row, const QHash<QString, QVariant>& values);
    // Gives the row the values, field by field as insertRecordAt would, for a
    // row that is replaced by one with the same id: the submit deletes the
    // stored row and inserts it with its id and the given fields, as removing
    // it and appending one would. The row keeps its place in the model, and a
    // model that tracks its changed rows reads it back alone.
    bool overwriteRecord(int row, const QHash<QString, QVariant>& values);
    QVariant dataByRow(int row, const QString& field, int role = Qt::DisplayRole) const;
    QVariant dataById(int id, const QString& field, int role = Qt::DisplayRole);
    bool setDataByRow(int row, const QString& field, const QVariant& value, int role = Qt::EditRole);
    bool setDataById(int id, const QString& field, const QVariant& value, int role = Qt::EditRole);
    int rowById(int id);
    int rowByFirstColumn(int value);
    QModelIndex indexAt(int row, int column) const;
    QModelIndex indexByField(int row, const QString& field) const;
    QModelIndex indexById(int id, const QString& field);
    int maxId();
    int maxPos();
    // Writes the pending changes and fetches all rows again. On failure
    // errorText, when given, receives the database's reason.
    bool submitAllAndFetch(QString* errorText = nullptr);
    // For a long list written a row at a time: from now on the model notes
    // which rows change, and rowById keeps an index of the ids.
    void trackChangedRows();
    // As submitAllAndFetch, but when rows were only changed or appended since
    // the table was last read (and the model tracks its changed rows), reads
    // back those rows alone instead of the whole table. After a removal, a
    // move or a few hundred rows read alone the whole table is read again.
    bool submitAllAndFetchChanged(QString* errorText = nullptr);
    // As submitAllAndFetch, for a model sorted in ascending order: when the
    // only changes are rows appended after the rows read, in strictly
    // ascending order of the sort column, those rows alone are read back (by
    // id) instead of the whole table, which leaves the model as a whole read
    // would. Otherwise, or when a row read back no longer belongs to the
    // model's filter, the whole table is read.
    bool submitAllAndFetchAppended(QString* errorText = nullptr);
    // Gives the values of one new row, one for each field in their order.
    // values still holds those of the row before (nulls for the first row).
    using RowValues = std::function<void(int row, QVector<QVariant>& values)>;
    // Appends count rows at once: all are written to the table with one
    // prepared INSERT (inside whatever transaction is open); then the pending
    // changes are written and all rows fetched again, as submitAllAndFetch
    // does. Through the model one by one, every row would cost its signals and
    // a cache that grows with each row. On failure lastError() says why; the
    // rows written before stay until the caller's transaction is rolled back.
    bool appendRows(const QStringList& fields, int count, const RowValues& rowValues);

    // The model's unsubmitted rows: inserted, changed (with the changed fields)
    // and removed. Taken before a store, they can be laid again over the
    // file's rows when the store's transaction was rolled back, so what the
    // user typed outlives a store that failed in another model.
    struct PendingEdits
    {
        enum Kind
        {
            Inserted,
            Changed,
            Removed
        };
        struct Row
        {
            Kind kind;
            int row;
            QVariant id;
            QHash<QString, QVariant> values; // every field (inserted) or the changed ones
        };
        QVector<Row> rows;
        bool isEmpty() const { return rows.isEmpty(); }
    };
    PendingEdits pendingEdits() const;
    // Applies edits taken by pendingEdits() to the rows the model holds now,
    // finding changed and removed rows by their id. False when a row or field
    // could not be placed again.
    bool reapplyPendingEdits(const PendingEdits& edits);
    void collectCompanyIds(QMap<int, int>& ids);
    // False when the submit that follows the remapping fails.
    bool remapCompanyIds(const QMap<int, int>& ids);
    void clearRelation(int relationId);
    void setCompanyOfRelatedRows(int relationId, int companyId, int exceptedRow);
    void blockModelSignals();
    // True while something listens to the model's changes: a view, a proxy
    // model or a widget that shows its rows.
    bool isWatched() const;
    void unblockModelSignals();

    // --- QSqlTableModel --------------------------------------------------------
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Reads the table again (the changed rows alone while
    // submitAllAndFetchChanged or submitAllAndFetchAppended writes them).
    bool select() override;
    void setSort(int column, Qt::SortOrder order) override;
    void revertRow(int row) override;

    // --- drag and drop -----------------------------------------------------------
    // The table's own format: "application/vnd.duzezorizuz2." + table name.
    QString dragMimeType() const;
    // The private format that says which model made a drag.
    static QString dragOriginMimeType();
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

signals:
    void update_header();
    void setItemFocus(int row, int col);
    void setItemFocus(QModelIndex index);
    void reselectRows(int row, int cnt);
    void timeRecordingTimeChangedByUser(QModelIndex index, bool from);
    void hoursChangedByUser(QModelIndex index);
    void calculateHours4TimeRecording();

public slots:
    void slotHoursChangedByUser(QModelIndex index);
    void slotTimeRecordingTimeChangedByUser(QModelIndex index, bool from);

protected:
    // A row given its values by overwriteRecord is deleted and inserted anew.
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool insertRowIntoTable(const QSqlRecord& values) override;

private slots:
    void primePresetId(int row, QSqlRecord& record);

private:
    // Tables whose rows take copy drops and row moves (photos only move, as blocks).
    static bool isRowDropTable(const QString& table);
    static DelegateFactory& delegateFactory();
    QString companyDisplay(int displayType, const QVariant& value) const;
    QString deficiencyDescription(const QVariant& value) const;
    QVariant photoToolTip(int row) const;
    int maxOfField(const QString& field);
    // The value a write binds for a field: a null text (or no value) in a
    // NOT NULL text column, which the diary would refuse, goes in as an
    // empty text.
    QVariant valueToWrite(const QString& field, const QVariant& value);
    QSqlRecord recordToWrite(const QSqlRecord& values);

    // Drag and drop helpers (MXVSqlTableModelDragDrop.cpp).
    QByteArray dragOrigin(const QList<int>& rows) const;
    bool readDragOrigin(const QMimeData* data, QList<int>* ids) const;
    bool dropCopy(const QMimeData* mime, const QList<int>& ids, const QModelIndex& parent);
    bool dropRowMove(const QMimeData* mime, const QList<int>& ids, const QModelIndex& parent);
    bool dropPhotoMove(const QMimeData* mime, const QList<int>& ids, const QModelIndex& parent);
    bool writePositions(const QMap<int, int>& positionByRow);

    int m_sectionCode = SectionNone;
    int m_entryId = 0;
    MXVDocument* m_document = nullptr;
    QMap<int, QVariant::Type> m_fieldTypes;
    QMap<int, int> m_fieldDisplayTypes;
    bool m_userCheckable = false;
    int m_modelType;
    QVariant m_presetId;

    // Rows changed since the table was last read (trackChangedRows).
    void noteRowsChanged(int first, int last);
    void noteIdsChanged(int first, int last);
    bool m_tracksRows = false;
    QSet<int> m_changedRows;
    bool m_readAllAfterSubmit = false;
    bool m_readingChangedRows = false;
    // Set while submitAllAndFetchAppended reads back the appended rows.
    bool m_readingAppendedRows = false;
    bool readAppendedRows(const QList<int>& rows);
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_insertingRows = false;
    // Why a row of the insert running was refused (no error: none was).
    QSqlError m_insertRefusal;
    int m_rowsReadAlone = 0;
    // rowById's index: the first row of each id, and each row's id.
    QHash<int, int> m_rowOfId;
    QVector<int> m_idOfRow;
    bool m_idIndexValid = false;
    // Rows given new values by overwriteRecord, by id: the fields given.
    QHash<qint64, QSet<QString>> m_rewrittenFields;
    // The NOT NULL text columns of m_notNullTextsTable, read when first written.
    QString m_notNullTextsTable;
    QSet<QString> m_notNullTexts;
};
