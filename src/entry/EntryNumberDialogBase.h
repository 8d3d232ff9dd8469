#pragma once

#include <QChar>
#include <QDialog>
#include <QString>

class MXVDocument;
class QSpinBox;
class QSpinBoxLetter;

// What the report number and report insert dialogs share: a number field that
// is as wide as the diary's report numbers and an optional index letter. The
// dialogs only collect the number; the caller checks it.
class EntryNumberDialogBase : public QDialog
{
    Q_OBJECT

public:
    void setNumber(const QString& number);
    void setIndexLetter(QChar letter);
    // The number zero-padded to the diary's width.
    QString number() const;
    // The null character when no letter is chosen.
    QChar indexLetter() const;
    int numberWidth() const { return m_width; }

protected:
    EntryNumberDialogBase(QWidget* parent, const MXVDocument* document);
    // Called by the derived dialog once its form is built.
    void initFields(QSpinBox* number, QSpinBoxLetter* letter);

protected slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    const MXVDocument* m_document;
    int m_width;
    QSpinBox* m_number = nullptr;
    QSpinBoxLetter* m_letter = nullptr;
};
