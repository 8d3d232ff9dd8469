/*
 * Lets the user set the pixel size that newly added large photos are compressed to, stored under
 * MXVPhotoSize::settingsKey. The constructor builds the widgets with the default value, and
 * showEvent loads the stored value whenever the dialog appears. The default button only resets the
 * spin box, and only OK writes the value. Cancel writes nothing, so the next show reloads what was
 * stored.
 */
#include "app/MXVFotoConfigDialog.h"

#include "document/CBtSettings.h"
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
    // The sample picture is optional: when it cannot be loaded the label stays empty. Otherwise it
    // is scaled to fit within 100 by 100 pixels, keeping its proportions.
    const QPixmap sample(QLatin1String(MXVPhotoSize::samplePicture));
    if (!sample.isNull())
        picture->setPixmap(sample.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* explanation = new QLabel(
        tr("Hier können Sie festlegen auf welche Pixelanzahl große Fotos komprimiert werden sollen.\n"
           "Mit höheren Werten steigt sowohl die Bildqualität als auch die Dateigröße.\n"
           "Die Komprimierung erfolgt nur für neu hinzugefügte Fotos."));
    explanation->setObjectName(QStringLiteral("lblExplanation"));

    m_spinBox = new QSpinBox;
    m_spinBox->setObjectName(QStringLiteral("spinBoxImageSize"));
    // The range bounds what can be stored, since OK writes the spin box's value. The default set
    // here is replaced by showEvent before the user sees it.
    m_spinBox->setRange(MXVPhotoSize::minimumSize, MXVPhotoSize::maximumSize);
    m_spinBox->setSingleStep(10);
    m_spinBox->setValue(MXVPhotoSize::defaultSize);
    m_spinBox->setSuffix(QLatin1String(MXVPhotoSize::suffix));
    // The width follows the dialog's font: twelve times the advance of 'X'.
    m_spinBox->setFixedWidth(12 * fontMetrics().horizontalAdvance(QLatin1Char('X')));

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(4, 20, 4, 10);
    sizeRow->addWidget(new QLabel(tr("Fotos komprimieren auf:")));
    sizeRow->addWidget(m_spinBox);
    sizeRow->addStretch();

    auto* column = new QVBoxLayout;
    column->addWidget(explanation);
    column->addLayout(sizeRow);
    column->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(column);

    auto* defaultButton = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-standardeinstellungen.png")),
        tr("Standardeinstellung"));
    defaultButton->setObjectName(QStringLiteral("pbDefault"));
    auto* okButton =
        new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")), tr("OK"));
    okButton->setObjectName(QStringLiteral("pbOk"));
    auto* cancelButton = new QPushButton(
        QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"));
    cancelButton->setObjectName(QStringLiteral("pbCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaultButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(defaultButton, &QPushButton::clicked, this, &MXVFotoConfigDialog::default_clicked);
    connect(okButton, &QPushButton::clicked, this, &MXVFotoConfigDialog::save_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void MXVFotoConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QVariant value;
    int size = MXVPhotoSize::defaultSize;
    // A missing setting or one that is not an integer leaves the default size.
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
    // Writes the spin box's value, already held within its range, and then closes with accept.
    CBtSettings::writeValue(QLatin1String(MXVPhotoSize::settingsKey), m_spinBox->value());
    accept();
}

void MXVFotoConfigDialog::default_clicked()
{
    // Only the spin box changes here. The default is stored when OK follows, and cancel keeps the
    // old setting.
    m_spinBox->setValue(MXVPhotoSize::defaultSize);
}
