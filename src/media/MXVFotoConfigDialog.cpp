/*
 * Sets the pixel size that large photos are compressed to. showEvent loads the stored size each
 * time the dialog opens. Default only resets the spin box. Only OK writes the value to the
 * settings and accepts, so Cancel leaves the stored value unchanged.
 */
#include "media/MXVFotoConfigDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVDialogLayout.h"
#include "document/MXVPhotoSize.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>

MXVFotoConfigDialog::MXVFotoConfigDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Bildgröße Fotos"));
    setWindowIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-fotos.ico")));

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("lblPicture"));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    const QPixmap sample{QLatin1String(MXVPhotoSize::samplePicture)};
    // A missing sample picture leaves the label empty. Otherwise it is shrunk into 100 by 100
    // pixels, keeping its aspect ratio.
    if (!sample.isNull())
        picture->setPixmap(sample.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* explanation = new QLabel(
        tr("Hier können Sie festlegen auf welche Pixelanzahl große Fotos komprimiert werden sollen.\n"
           "Mit höheren Werten steigt sowohl die Bildqualität als auch die Dateigröße.\n"
           "Die Komprimierung erfolgt nur für neu hinzugefügte Fotos."));
    explanation->setObjectName(QStringLiteral("lblExplanation"));

    m_spinBox = new QSpinBox;
    m_spinBox->setObjectName(QStringLiteral("spinBoxImageSize"));
    // Values outside the MXVPhotoSize limits cannot be entered. Arrows move the value in steps of
    // 10.
    m_spinBox->setRange(MXVPhotoSize::minimumSize, MXVPhotoSize::maximumSize);
    m_spinBox->setSingleStep(10);
    m_spinBox->setValue(MXVPhotoSize::defaultSize);
    m_spinBox->setSuffix(QLatin1String(MXVPhotoSize::suffix));
    // The width is twelve 'X' characters of the current font, so the value and its suffix fit at
    // any font size.
    m_spinBox->setFixedWidth(12 * fontMetrics().horizontalAdvance(QLatin1Char('X')));

    auto* defaultButton = MXVDialogLayout::button(MXVDialogLayout::Default, QStringLiteral("pbDefault"));
    auto* okButton = MXVDialogLayout::button(MXVDialogLayout::Ok, QStringLiteral("pbOk"));
    auto* cancelButton = MXVDialogLayout::button(MXVDialogLayout::Cancel, QStringLiteral("pbCancel"));
    MXVDialogLayout::apply(this, picture, explanation,
                           MXVDialogLayout::valueRow(new QLabel(tr("Fotos komprimieren auf:")), m_spinBox),
                           defaultButton, okButton, cancelButton);

    connect(defaultButton, &QPushButton::clicked, this, &MXVFotoConfigDialog::default_clicked);
    connect(okButton, &QPushButton::clicked, this, &MXVFotoConfigDialog::save_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void MXVFotoConfigDialog::showEvent(QShowEvent* event)
{
    // The size is read again on every show, so edits that were not saved the last time the dialog
    // was open are discarded.
    QDialog::showEvent(event);
    QVariant value;
    int size = MXVPhotoSize::defaultSize;
    // A missing key or a value that is not a whole number falls back to the default size.
    if (CBtSettings::readValue(QLatin1String(MXVPhotoSize::settingsKey), value)) {
        bool ok = false;
        const int stored = value.toInt(&ok);
        if (ok)
            size = stored;
    }
    // The spin box clamps a stored value outside its range; it is stored clamped only on OK.
    m_spinBox->setValue(size);
}

void MXVFotoConfigDialog::save_clicked()
{
    CBtSettings::writeValue(QLatin1String(MXVPhotoSize::settingsKey), m_spinBox->value());
    accept();
}

void MXVFotoConfigDialog::default_clicked()
{
    // Only the spin box changes; the default is stored only if OK follows.
    m_spinBox->setValue(MXVPhotoSize::defaultSize);
}
