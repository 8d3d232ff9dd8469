/*
 * Lets the user choose which company lists to export, which fields in what order, and the
 * separator, then stores that choice in the settings and writes the export file. The constructor
 * restores the last choice from the setting. Each field goes either to the available list or, in
 * stored order, to the selected list, and each list item carries its field index in Qt::UserRole.
 * Add, remove, up and down move items between and within the two lists. OK turns the widgets into
 * the public members lists, separator, selectedFields and selectedCount, saves the setting and
 * calls writeCompanyListExport, which reads those members.
 */
#include "masterdata/MXVExportoptionsDialog.h"

#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "masterdata/CompanyListExport.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

using namespace CompanyListExport;

namespace {
// The item shows the translated label but keeps the field's index in Qt::UserRole. on_ok_clicked
// reads that index back, so the label text never decides which field is exported.
QListWidgetItem* fieldItem(int index)
{
    auto* item =
        new QListWidgetItem(QCoreApplication::translate("CompanyListExport", fields().at(index).label));
    item->setData(Qt::UserRole, index);
    return item;
}
} // namespace

MXVExportoptionsDialog::MXVExportoptionsDialog(MXVDocument* doc, QWidget* parent)
    : QDialog(parent), document(doc)
{
    form.setupUi(this);
    setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint);
    form.ok->setText(tr("Export"));
    form.label_4->setText(tr("Hier können Sie einstellen, welche Felder exportiert werden"));
    // The separator's caption as wide as its text, its choice beside it.
    const int captionWidth = std::max(form.label_3->width(), form.label_3->sizeHint().width());
    form.label_3->resize(captionWidth, form.label_3->height());
    form.comboBoxSeperator->move(std::max(form.comboBoxSeperator->x(), form.label_3->x() + captionWidth),
                                 form.comboBoxSeperator->y());

    const QSettings settings;
    const Options options =
        parseSetting(settings.value(QLatin1String(SettingsKeys::ExportOptionsCompanyList)).toString());
    // Without a parsed setting the constructor stops here. The check boxes, the separator and both
    // field lists keep what setupUi gave them, and lists stays 0.
    if (!options.parsed)
        return;
    lists = options.lists;
    form.checkBoxCat1->setChecked(lists & PersonsList);
    form.checkBoxCat2->setChecked(lists & TradesList);
    form.comboBoxSeperator->setCurrentIndex(options.separatorIndex);
    // Unchosen fields go to the available list in field order. The chosen ones follow in their
    // stored order, so the export order is kept between runs.
    for (int i = 0; i < fields().size(); ++i)
        if (!options.fieldIndexes.contains(i))
            form.listWidgetAvail->addItem(fieldItem(i));
    for (int index : options.fieldIndexes)
        form.listWidgetSelected->addItem(fieldItem(index));
}

void MXVExportoptionsDialog::moveCurrent(QListWidget* from, QListWidget* to)
{
    const int row = from->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item to the caller and addItem gives it to the other list. The same item
    // moves across, keeping its UserRole index.
    QListWidgetItem* item = from->takeItem(row);
    to->addItem(item);
    to->setCurrentItem(item);
}

void MXVExportoptionsDialog::moveSelected(int step)
{
    QListWidget* list = form.listWidgetSelected;
    const int row = list->currentRow();
    const int target = row + step;
    // No current row, or a step past either end, does nothing. With 3 items, row 0 and step -1
    // give target -1, and row 2 and step 1 give target 3, so neither moves.
    if (row < 0 || target < 0 || target >= list->count())
        return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentItem(item);
}

void MXVExportoptionsDialog::on_add_clicked()
{
    moveCurrent(form.listWidgetAvail, form.listWidgetSelected);
}

void MXVExportoptionsDialog::on_substract_clicked()
{
    moveCurrent(form.listWidgetSelected, form.listWidgetAvail);
}

void MXVExportoptionsDialog::on_up_clicked()
{
    moveSelected(-1);
}

void MXVExportoptionsDialog::on_down_clicked()
{
    moveSelected(1);
}

void MXVExportoptionsDialog::on_listWidgetAvail_itemDoubleClicked()
{
    on_add_clicked();
}

void MXVExportoptionsDialog::on_listWidgetSelected_itemDoubleClicked()
{
    on_substract_clicked();
}

void MXVExportoptionsDialog::on_cancel_clicked()
{
    reject();
}

void MXVExportoptionsDialog::on_ok_clicked()
{
    lists = (form.checkBoxCat1->isChecked() ? PersonsList : 0) |
            (form.checkBoxCat2->isChecked() ? TradesList : 0);
    // An empty separator box reports index -1. Raising it to 0 keeps the separatorCodes() lookup
    // in range.
    const int separatorIndex = std::max(0, form.comboBoxSeperator->currentIndex());
    separator = QChar(separatorCodes().at(separatorIndex));
    QList<int> chosen;
    // At most 11 fields are kept, the size of selectedFields. Items further down the selected list
    // are dropped, and the saved setting holds the same capped list.
    for (int i = 0; i < form.listWidgetSelected->count() && i < 11; ++i)
        chosen << form.listWidgetSelected->item(i)->data(Qt::UserRole).toInt();
    selectedCount = chosen.size();
    std::copy(chosen.cbegin(), chosen.cend(), selectedFields);

    // The choice is saved before the file is asked for, so it is remembered even when no file is
    // chosen or writing fails. In both cases the dialog stays open.
    QSettings settings;
    settings.setValue(QLatin1String(SettingsKeys::ExportOptionsCompanyList),
                      settingText(lists, separator.unicode(), chosen));
    settings.sync();
    if (writeCompanyListExport())
        accept();
}

bool MXVExportoptionsDialog::writeCompanyListExport()
{
    const QString name = askExportFile(this, tr("Firmenliste exportieren"),
                                       tr("Export-Dateien (*.txt *.csv)"), QStringLiteral("txt"));
    if (name.isEmpty())
        return false;
    // The field list is rebuilt from the public members rather than from the widgets, so whatever
    // those members hold is what gets written.
    const QList<int> chosen(selectedFields, selectedFields + selectedCount);
    const auto writer = [this, &chosen](QIODevice* device) {
        writeCompanyList(device, document, lists, separator, chosen);
    };
    // Only a return value of 1 from writeFile counts as a written file. Any other value skips the
    // success message and returns false.
    if (writeFile(this, name, writer) != 1)
        return false;
    MXVMessageBox::information(this, tr("Export"), tr("Export wurde erfolgreich abgeschlossen!"));
    return true;
}
