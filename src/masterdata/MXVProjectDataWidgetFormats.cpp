// The company output format tab of the project data dialog, and the output
// formats between the settings and the formatting globals. Every change on
// the tab is in force at once; OK stores it, Cancel reads the stored formats
// again.

#include "masterdata/MXVProjectDataWidget.h"

#include "ui_MXVProjectDataWidget.h"

#include "common/SettingsKeys.h"
#include "document/CompanyFormat.h"
#include "masterdata/CompanyFormatExample.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
// Keys inside the company output formats group of the settings. Field choices are stored under
// them as field names rather than combo box indexes, so a stored format keeps its meaning if the
// order of the field list changes.
const QString kFormat1Field1 = QStringLiteral("format1Field1");
const QString kFormat1Field2 = QStringLiteral("format1Field2");
const QString kFormat1Field3 = QStringLiteral("format1Field3");
const QString kFormat1Field2InBrackets = QStringLiteral("format1Field2InBrackets");
const QString kFormat1Field3InBrackets = QStringLiteral("format1Field3InBrackets");
const QString kFormat2Field1 = QStringLiteral("format2Field1");
const QString kFormat2Field2 = QStringLiteral("format2Field2");
const QString kFormat2Field3 = QStringLiteral("format2Field3");
const QString kFormat2Field4 = QStringLiteral("format2Field4");
const QString kFormat2Field3InBrackets = QStringLiteral("format2Field3InBrackets");
const QString kFormat2Field4InBrackets = QStringLiteral("format2Field4InBrackets");

// Turns the stored field name back into a field number. The fallback is the name of the default
// field, so a missing key gives the default field's number after the round trip through
// companyFieldName and companyFieldIndex.
int readField(const QSettings& settings, const QString& key, int defaultField)
{
    return companyFieldIndex(settings.value(key, companyFieldName(defaultField)).toString());
}

// The texts of the field combo boxes, index = field number.
QStringList fieldTexts()
{
    // Uses the class name as the translation context, so these texts are looked up where the
    // dialog's own tr() strings are, even though this helper is a free function.
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("MXVProjectDataWidget", text);
    };
    // Twelve entries, and the combo box index is the field number. Entry 0 is the empty choice.
    // Entry 1 joins two translated words, for example "Typ/Gewerk".
    return {tr("- leer -"), tr("Typ") + QLatin1Char('/') + tr("Gewerk"),
            tr("Vorname"),  tr("Nachname"),
            tr("Firma"),    tr("Straße"),
            tr("PLZ"),      tr("Stadt"),
            tr("Telefon"),  tr("Fax"),
            tr("Handy"),    tr("E-Mail")};
}
} // namespace

// Reads format 1 from the settings into the formatting globals. Each value that is not stored
// falls back to a default: the default fields, no brackets around field 2, and brackets around
// field 3.
void MXVProjectDataWidget::loadCompanyOutputFormat1()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsKeys::CompanyOutputFormatsGroup));
    setCompanyOutputFormat1FieldIdx1(readField(settings, kFormat1Field1, defaultCompanyOutputFormat1[0]));
    setCompanyOutputFormat1FieldIdx2(readField(settings, kFormat1Field2, defaultCompanyOutputFormat1[1]));
    setCompanyOutputFormat1FieldIdx3(readField(settings, kFormat1Field3, defaultCompanyOutputFormat1[2]));
    // These bracket defaults match the states that on_pbFormat1Defaults_clicked sets.
    setCompanyOutputFormat1Field2InBrackets(settings.value(kFormat1Field2InBrackets, false).toBool());
    setCompanyOutputFormat1Field3InBrackets(settings.value(kFormat1Field3InBrackets, true).toBool());
}

// Same as format 1, but with four fields. Here field 3 is shown without brackets and field 4 in
// brackets unless the settings say otherwise.
void MXVProjectDataWidget::loadCompanyOutputFormat2()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsKeys::CompanyOutputFormatsGroup));
    setCompanyOutputFormat2FieldIdx1(readField(settings, kFormat2Field1, defaultCompanyOutputFormat2[0]));
    setCompanyOutputFormat2FieldIdx2(readField(settings, kFormat2Field2, defaultCompanyOutputFormat2[1]));
    setCompanyOutputFormat2FieldIdx3(readField(settings, kFormat2Field3, defaultCompanyOutputFormat2[2]));
    setCompanyOutputFormat2FieldIdx4(readField(settings, kFormat2Field4, defaultCompanyOutputFormat2[3]));
    setCompanyOutputFormat2Field3InBrackets(settings.value(kFormat2Field3InBrackets, false).toBool());
    setCompanyOutputFormat2Field4InBrackets(settings.value(kFormat2Field4InBrackets, true).toBool());
}

// Writes the current globals back to the settings, so whatever the tab has put in force becomes
// the stored format.
void MXVProjectDataWidget::saveCompanyOutputFormat1()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsKeys::CompanyOutputFormatsGroup));
    // Saved as names, the counterpart of readField.
    settings.setValue(kFormat1Field1, companyFieldName(getCompanyOutputFormat1FieldIdx1()));
    settings.setValue(kFormat1Field2, companyFieldName(getCompanyOutputFormat1FieldIdx2()));
    settings.setValue(kFormat1Field3, companyFieldName(getCompanyOutputFormat1FieldIdx3()));
    settings.setValue(kFormat1Field2InBrackets, getCompanyOutputFormat1Field2InBrackets());
    settings.setValue(kFormat1Field3InBrackets, getCompanyOutputFormat1Field3InBrackets());
}

void MXVProjectDataWidget::saveCompanyOutputFormat2()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsKeys::CompanyOutputFormatsGroup));
    settings.setValue(kFormat2Field1, companyFieldName(getCompanyOutputFormat2FieldIdx1()));
    settings.setValue(kFormat2Field2, companyFieldName(getCompanyOutputFormat2FieldIdx2()));
    settings.setValue(kFormat2Field3, companyFieldName(getCompanyOutputFormat2FieldIdx3()));
    settings.setValue(kFormat2Field4, companyFieldName(getCompanyOutputFormat2FieldIdx4()));
    settings.setValue(kFormat2Field3InBrackets, getCompanyOutputFormat2Field3InBrackets());
    settings.setValue(kFormat2Field4InBrackets, getCompanyOutputFormat2Field4InBrackets());
}

// The order of these steps matters. The globals are loaded first and then shown in the boxes. Only
// after that are the slots connected.
void MXVProjectDataWidget::setUpFormatTab()
{
    loadCompanyOutputFormat2();
    loadCompanyOutputFormat1();
    // addItems on an empty combo box makes index 0 current and emits currentIndexChanged. If the
    // slots were already connected, that signal would write field 0 into every loaded global.
    const QStringList texts = fieldTexts();
    for (QComboBox* combo :
         {ui->cbxFormat2Field1, ui->cbxFormat2Field2, ui->cbxFormat2Field3, ui->cbxFormat2Field4,
          ui->cbxFormat1Field1, ui->cbxFormat1Field2, ui->cbxFormat1Field3})
        combo->addItems(texts);
    // Setting the boxes while nothing is connected changes only the widgets, not the globals.
    showCompanyOutputFormat2();
    showCompanyOutputFormat1();
    connectFormatSlots();
    // No signal reached the slots during set-up, so the examples have to be filled in by hand
    // here.
    updateFormat2Example();
    updateFormat1Example();
}

void MXVProjectDataWidget::connectFormatSlots()
{
    using Self = MXVProjectDataWidget;
    // QOverload picks the int form of currentIndexChanged, which is overloaded in Qt 5.
    const auto combo = [this](QComboBox* box, void (Self::*slot)(int)) {
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
    };
    // stateChanged passes a Qt::CheckState as an int. The slots treat any nonzero value, partly
    // checked included, as "in brackets".
    const auto bracket = [this](QCheckBox* box, void (Self::*slot)(int)) {
        connect(box, &QCheckBox::stateChanged, this, slot);
    };
    combo(ui->cbxFormat1Field1, &Self::slot_updateCompanyOutputFormat1FieldIdx1);
    combo(ui->cbxFormat1Field2, &Self::slot_updateCompanyOutputFormat1FieldIdx2);
    combo(ui->cbxFormat1Field3, &Self::slot_updateCompanyOutputFormat1FieldIdx3);
    bracket(ui->chbxFormat1Field2InBrackets, &Self::slot_updateCompanyOutputFormat1Field2InBrackets);
    bracket(ui->chbxFormat1Field3InBrackets, &Self::slot_updateCompanyOutputFormat1Field3InBrackets);
    combo(ui->cbxFormat2Field1, &Self::slot_updateCompanyOutputFormat2FieldIdx1);
    combo(ui->cbxFormat2Field2, &Self::slot_updateCompanyOutputFormat2FieldIdx2);
    combo(ui->cbxFormat2Field3, &Self::slot_updateCompanyOutputFormat2FieldIdx3);
    combo(ui->cbxFormat2Field4, &Self::slot_updateCompanyOutputFormat2FieldIdx4);
    bracket(ui->chbxFormat2Field3InBrackets, &Self::slot_updateCompanyOutputFormat2Field3InBrackets);
    bracket(ui->chbxFormat2Field4InBrackets, &Self::slot_updateCompanyOutputFormat2Field4InBrackets);
}

// Copies the globals into the widgets. Once the slots are connected, each box whose index really
// changes calls its slot, which writes the same value back and redraws the example. Boxes that do
// not change emit nothing.
void MXVProjectDataWidget::showCompanyOutputFormat1()
{
    ui->cbxFormat1Field1->setCurrentIndex(getCompanyOutputFormat1FieldIdx1());
    ui->cbxFormat1Field2->setCurrentIndex(getCompanyOutputFormat1FieldIdx2());
    ui->cbxFormat1Field3->setCurrentIndex(getCompanyOutputFormat1FieldIdx3());
    ui->chbxFormat1Field2InBrackets->setChecked(getCompanyOutputFormat1Field2InBrackets());
    ui->chbxFormat1Field3InBrackets->setChecked(getCompanyOutputFormat1Field3InBrackets());
}

void MXVProjectDataWidget::showCompanyOutputFormat2()
{
    ui->cbxFormat2Field1->setCurrentIndex(getCompanyOutputFormat2FieldIdx1());
    ui->cbxFormat2Field2->setCurrentIndex(getCompanyOutputFormat2FieldIdx2());
    ui->cbxFormat2Field3->setCurrentIndex(getCompanyOutputFormat2FieldIdx3());
    ui->cbxFormat2Field4->setCurrentIndex(getCompanyOutputFormat2FieldIdx4());
    ui->chbxFormat2Field3InBrackets->setChecked(getCompanyOutputFormat2Field3InBrackets());
    ui->chbxFormat2Field4InBrackets->setChecked(getCompanyOutputFormat2Field4InBrackets());
}

// Called while the slots are connected. The two example updates at the end cover the case where no
// box changed and so no slot ran.
void MXVProjectDataWidget::showCompanyOutputFormats()
{
    // A settings file read since the last showing may have changed the globals.
    showCompanyOutputFormat2();
    showCompanyOutputFormat1();
    updateFormat2Example();
    updateFormat1Example();
}

// The example company is cached in a member and built only once per dialog. If sampleCompany
// returns an empty list, it is built again on every update.
void MXVProjectDataWidget::fillSampleCompany()
{
    m_sampleCompany = CompanyFormatExample::sampleCompany();
}

void MXVProjectDataWidget::updateFormat1Example()
{
    // Built lazily, so the first example update fills the cache no matter which format asks first.
    if (m_sampleCompany.isEmpty())
        fillSampleCompany();
    ui->ldtFormat1Example->setText(CompanyFormatExample::format1(m_sampleCompany));
}

void MXVProjectDataWidget::updateFormat2Example()
{
    if (m_sampleCompany.isEmpty())
        fillSampleCompany();
    ui->ldtFormat2Example->setText(CompanyFormatExample::format2(m_sampleCompany));
}

// Each format slot first changes the global and then redraws that format's example. The example is
// rendered from the globals, so this order is needed for it to show the new choice.
void MXVProjectDataWidget::slot_updateCompanyOutputFormat1FieldIdx1(int index)
{
    setCompanyOutputFormat1FieldIdx1(index);
    updateFormat1Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat1FieldIdx2(int index)
{
    setCompanyOutputFormat1FieldIdx2(index);
    updateFormat1Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat1FieldIdx3(int index)
{
    setCompanyOutputFormat1FieldIdx3(index);
    updateFormat1Example();
}

// state != 0 turns Qt::Checked (2) into true and Qt::Unchecked (0) into false.
void MXVProjectDataWidget::slot_updateCompanyOutputFormat1Field2InBrackets(int state)
{
    setCompanyOutputFormat1Field2InBrackets(state != 0);
    updateFormat1Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat1Field3InBrackets(int state)
{
    setCompanyOutputFormat1Field3InBrackets(state != 0);
    updateFormat1Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat2FieldIdx1(int index)
{
    setCompanyOutputFormat2FieldIdx1(index);
    updateFormat2Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat2FieldIdx2(int index)
{
    setCompanyOutputFormat2FieldIdx2(index);
    updateFormat2Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat2FieldIdx3(int index)
{
    setCompanyOutputFormat2FieldIdx3(index);
    updateFormat2Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat2FieldIdx4(int index)
{
    setCompanyOutputFormat2FieldIdx4(index);
    updateFormat2Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat2Field3InBrackets(int state)
{
    setCompanyOutputFormat2Field3InBrackets(state != 0);
    updateFormat2Example();
}

void MXVProjectDataWidget::slot_updateCompanyOutputFormat2Field4InBrackets(int state)
{
    setCompanyOutputFormat2Field4InBrackets(state != 0);
    updateFormat2Example();
}

// Sets format 1 back to its defaults in the globals and in the widgets, and puts them in force at
// once. It does not write them to the settings.
void MXVProjectDataWidget::on_pbFormat1Defaults_clicked()
{
    // The globals are set first, so the boxes below read their new index from them. A box whose
    // index then changes calls its slot, which writes the same value again.
    setCompanyOutputFormat1FieldIdx1(defaultCompanyOutputFormat1[0]);
    setCompanyOutputFormat1FieldIdx2(defaultCompanyOutputFormat1[1]);
    setCompanyOutputFormat1FieldIdx3(defaultCompanyOutputFormat1[2]);
    // A box that already shows the default emits nothing here, which is harmless because the
    // global was already set above.
    ui->cbxFormat1Field1->setCurrentIndex(getCompanyOutputFormat1FieldIdx1());
    ui->cbxFormat1Field2->setCurrentIndex(getCompanyOutputFormat1FieldIdx2());
    ui->cbxFormat1Field3->setCurrentIndex(getCompanyOutputFormat1FieldIdx3());
    ui->chbxFormat1Field2InBrackets->setChecked(false);
    ui->chbxFormat1Field3InBrackets->setChecked(true);
    // The boxes may have been in these states already.
    setCompanyOutputFormat1Field2InBrackets(false);
    setCompanyOutputFormat1Field3InBrackets(true);
    updateFormat1Example();
}

// Format 2 counterpart of on_pbFormat1Defaults_clicked: the default fields, no brackets around
// field 3, and brackets around field 4.
void MXVProjectDataWidget::on_pbFormat2Defaults_clicked()
{
    setCompanyOutputFormat2FieldIdx1(defaultCompanyOutputFormat2[0]);
    setCompanyOutputFormat2FieldIdx2(defaultCompanyOutputFormat2[1]);
    setCompanyOutputFormat2FieldIdx3(defaultCompanyOutputFormat2[2]);
    setCompanyOutputFormat2FieldIdx4(defaultCompanyOutputFormat2[3]);
    ui->cbxFormat2Field1->setCurrentIndex(getCompanyOutputFormat2FieldIdx1());
    ui->cbxFormat2Field2->setCurrentIndex(getCompanyOutputFormat2FieldIdx2());
    ui->cbxFormat2Field3->setCurrentIndex(getCompanyOutputFormat2FieldIdx3());
    ui->cbxFormat2Field4->setCurrentIndex(getCompanyOutputFormat2FieldIdx4());
    // setChecked emits stateChanged only when the state actually changes, so the two setter calls
    // below put the bracket defaults in force even when the boxes were already in those states.
    ui->chbxFormat2Field3InBrackets->setChecked(false);
    ui->chbxFormat2Field4InBrackets->setChecked(true);
    setCompanyOutputFormat2Field3InBrackets(false);
    setCompanyOutputFormat2Field4InBrackets(true);
    updateFormat2Example();
}
