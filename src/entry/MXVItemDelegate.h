#pragma once

#include "document/MXVItemDelegateBase.h"

#include <QPointer>
#include <QString>

class MXVSqlTableModel;
class QLineEdit;

// While a deficiency holds a description that another deficiency already has:
// the description it had before, and its model. Escape in the reopened editor
// brings the old description back.
extern QString g_deficiencyDescriptionBackup;
extern QPointer<MXVSqlTableModel> g_deficiencyDescriptionModel;

// The cell editors of the section tables, the company tables and the report
// list: which editor a cell gets by its column's editor kind, how the value
// travels between editor and model, how some cells are painted, and which
// related rows follow an edit.
class MXVItemDelegate : public MXVItemDelegateBase
{
    Q_OBJECT
public:
    // Editor kinds that the delegate handles by name.
    enum Kind
    {
        KindCheckBox = 4,
        KindDate = 13,
        KindTime = 14,
        KindPersonCount = 15,
        KindCheckBoxColumn = 16,
        KindDocument = 31,
        KindDocumentReadOnly = 32,
        KindProgressDate = 35,
        KindReadOnlyText = 38,
        KindQuantity = 39,
        KindTimeOrNull = 40,
        KindQuantityReadOnly = 41,
        KindBreaks = 42,
        KindHours = 43,
        KindRecordingTime = 44,
        KindEquipmentEntry = 47,
        KindEquipmentExit = 48,
        KindOperatingTime = 49,
        KindDowntime = 50,
        KindImageCount = 51,
        KindPhotoDeficiency = 52,
        KindPhotoFirm = 53,
        KindDeficiencyDescription = 54,
        KindDeficiencyFirm = 55,
        KindCompanyText = 56
    };

    MXVItemDelegate(int registerIndex, QObject* parent);

    static bool isCompanyKind(int kind);
    static bool isTextKind(int kind); // multi-line text with spell checking
    static bool isLineKind(int kind); // one-line text with a suggestion list

    // The table model behind an index, through any proxies; sourceIndex gets the index in it.
    static MXVSqlTableModel* tableModelOf(const QModelIndex& index, QModelIndex* sourceIndex = nullptr);

    bool eventFilter(QObject* object, QEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    bool finishEditing(QWidget* editor) override;

private:
    QWidget* createKindEditor(int kind, QWidget* parent, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const;
    void setCompanyData(class CBtCompanyComboBox* box, QAbstractItemModel* model, const QModelIndex& index,
                        int kind) const;
    void setDeficiencyDescription(class MXVSpellCheckerCompleterTextEdit* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const;
    void setNumberData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index, int kind) const;
    void paintMinutes(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool paintDate(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintTextTopLeft(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;
    // The event leaves a field judged on leaving (hours:minutes, a time
    // recording's time) whose text cannot be stored: warns and ends the edit
    // without storing. True when it did.
    bool refuseOnLeaving(QLineEdit* field, QEvent* event);
    // The warning for a text that cannot be stored, while the field keeps its events.
    void warnRefused(QLineEdit* field) const;

    // The field whose warning is open; its edit ends after it.
    mutable QPointer<QLineEdit> m_refusedField;
};
