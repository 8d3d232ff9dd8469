/*
 * Keeps the pixel size that new sketches are created with in two settings keys and offers a dialog
 * to edit it. The static readers fall back to the configured defaults: sketchSize where nothing is
 * stored, and newSketchSize also where a stored side is 0. The dialog fills its spin boxes from
 * the settings each time it is shown, so an edit that was cancelled is gone on the next opening.
 * OK writes both sides and accepts, Cancel writes nothing, and the defaults button changes only
 * the boxes until OK is pressed.
 */
#include "media/MXVSketchSizeDialog.h"

#include "common/CBtSettings.h"
#include "print/CBtConfig.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const char* const WidthKey = "sketch/width";
const char* const HeightKey = "sketch/height";

QString resource(const char* file)
{
    return QStringLiteral(":/MXVMainWindow/Resources/") + QLatin1String(file);
}
} // namespace

QSize MXVSketchSizeDialog::sketchSize()
{
    CBtConfig::instance();
    const CBtSettings settings;
    // A stored value that does not convert to a number reads as 0, which newSketchSize then
    // replaces with the default.
    return QSize(settings.value(QLatin1String(WidthKey), CBtConfig::DefaultSketchWidth).toInt(),
                 settings.value(QLatin1String(HeightKey), CBtConfig::DefaultSketchHeight).toInt());
}

QSize MXVSketchSizeDialog::newSketchSize()
{
    const QSize stored = sketchSize();
    // Each side is replaced on its own; for example, a stored 0 × 600 gives the default width with
    // a height of 600.
    return QSize(stored.width() > 0 ? stored.width() : CBtConfig::DefaultSketchWidth,
                 stored.height() > 0 ? stored.height() : CBtConfig::DefaultSketchHeight);
}

MXVSketchSizeDialog::MXVSketchSizeDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    auto* ok = new QPushButton(QIcon(resource("icon-allgemein-ok.png")), tr("OK"), this);
    ok->setObjectName(QStringLiteral("pushButtonOk"));
    auto* cancel = new QPushButton(QIcon(resource("icon-allgemein-cancel.png")), tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    auto* defaults = new QPushButton(QIcon(resource("icon-allgemein-standardeinstellungen.png")),
                                     tr("Standardeinstellung"), this);
    defaults->setObjectName(QStringLiteral("pushButtonDefault"));

    // Ten advances of 'X' size the boxes to the dialog's font, which leaves room for the five
    // digits of MaximumSide.
    const int boxWidth = 10 * fontMetrics().horizontalAdvance(QLatin1Char('X'));
    const auto makeBox = [this, boxWidth](const char* name, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        // The range starts at 0, so a side of 0 can be saved; newSketchSize reads it as the
        // default.
        box->setRange(0, MaximumSide);
        box->setValue(value);
        box->setSingleStep(10);
        box->setFixedWidth(boxWidth);
        return box;
    };
    // The defaults are only initial values; showEvent replaces them with the stored size before
    // the dialog is seen.
    m_width = makeBox("spinBoxWidth", CBtConfig::DefaultSketchWidth);
    m_height = makeBox("spinBoxHeight", CBtConfig::DefaultSketchHeight);

    setWindowTitle(tr("Bildgröße Skizzen"));
    setWindowIcon(QIcon(resource("6 Einstellungen/03-einstellungen-zeichnungen.ico")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Hier stellen Sie die Skizzengröße ein, mit der neue Skizzen angelegt "
                                    "werden.\nMit höheren Werten steigt sowohl die Bildqualität als auch die "
                                    "Dateigröße.\n"),
                                 this));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(4, 20, 4, 10);
    grid->addWidget(new QLabel(tr("Skizzenbreite (in Pixel):"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(m_width, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("Skizzenhöhe (in Pixel):"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(m_height, 1, 1, Qt::AlignLeft);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(defaults, &QPushButton::clicked, this, &MXVSketchSizeDialog::slotDefaultClicked);
    // Cancel rejects without writing, so the stored size stays as it was.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &MXVSketchSizeDialog::slotSaveClicked);
}

void MXVSketchSizeDialog::showEvent(QShowEvent* event)
{
    // Reloading on every show discards values left in the boxes by an earlier, cancelled opening.
    QDialog::showEvent(event);
    const QSize stored = sketchSize();
    m_width->setValue(stored.width());
    m_height->setValue(stored.height());
}

void MXVSketchSizeDialog::slotDefaultClicked()
{
    // The defaults reach the settings only if OK follows.
    m_width->setValue(CBtConfig::DefaultSketchWidth);
    m_height->setValue(CBtConfig::DefaultSketchHeight);
}

void MXVSketchSizeDialog::slotSaveClicked()
{
    // Both sides are written before accept, so a caller reading sketchSize after exec returns
    // already sees the new size.
    CBtSettings::writeValue(QLatin1String(WidthKey), m_width->value());
    CBtSettings::writeValue(QLatin1String(HeightKey), m_height->value());
    accept();
}
