/*
 * The derived dialog hands its two spin boxes to initFields before any setter or getter is used.
 * Values go in and out through EntryNumberInput, using the width fixed at construction.
 */
#include "entry/EntryNumberDialogBase.h"

#include "entry/EntryNumberInput.h"
#include "entry/QSpinBoxLetter.h"

EntryNumberDialogBase::EntryNumberDialogBase(QWidget* parent, const MXVDocument* document)
    : QDialog(parent), m_document(document), m_width(EntryNumberInput::numberWidth(document))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void EntryNumberDialogBase::initFields(QSpinBox* number, QSpinBoxLetter* letter)
{
    m_number = number;
    m_letter = letter;
    // Width 3 caps the number at 999, and the range starts at 1.
    m_number->setRange(1, EntryNumberInput::maximumFor(m_width));
    // 0 stands for no letter, and 1 to 26 stand for a to z.
    m_letter->setRange(0, 26);
}

void EntryNumberDialogBase::setNumber(const QString& number)
{
    // Without a document the number field keeps its current value.
    if (!m_document)
        return;
    m_number->setValue(EntryNumberInput::numberValue(number, m_width));
}

void EntryNumberDialogBase::setIndexLetter(QChar letter)
{
    m_letter->setValue(EntryNumberInput::letterValue(letter));
}

QString EntryNumberDialogBase::number() const
{
    return EntryNumberInput::numberText(m_number->value(), m_width);
}

QChar EntryNumberDialogBase::indexLetter() const
{
    return EntryNumberInput::letterOf(m_letter->value());
}

void EntryNumberDialogBase::on_pushButtonOK_clicked()
{
    accept();
}

void EntryNumberDialogBase::on_pushButtonCancel_clicked()
{
    reject();
}
