#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>

class MXVRichTextEdit;
class QDataWidgetMapper;
class QDialogButtonBox;
class QSqlTableModel;

// One formatted report text enlarged in a window of its own, at a larger type
// size. OK writes the edited HTML into the caller's model field (not yet the
// database); Cancel writes nothing.
class MXVRichTextEditDialog : public QDialog
{
    Q_OBJECT

public:
    // kind: 0 progress, 1 special incidents, 2 interventions, 3 tests, 4 notice.
    MXVRichTextEditDialog(QSqlTableModel* model, QString fieldName, QModelIndex index, int kind,
                          QWidget* parent);

    MXVRichTextEdit* richTextEdit() const { return m_editor; }

    // The enlarged view shows the field's usual type sizes larger; these turn
    // the sizes up for editing and back down for storing.
    static QString enlargeFontSizes(QString html);
    static QString reduceFontSizes(QString html);

public slots:
    void slotAccepted();
    void slotRejected();

private:
    MXVRichTextEdit* m_editor;
    QDialogButtonBox* m_buttons;
    QDataWidgetMapper* m_mapper;
};
