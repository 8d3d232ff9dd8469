/*
 * Keeps per-field lists of autotexts in the application settings and offers them as a popup
 * completer on line and text edits. Each language has its own group, with a group per table and
 * field below it. Each field group holds its list as numbered entries with a size key, plus
 * regIdx, enabled and columnID. writeCompleterDefaults fills a language group with translated
 * samples when that group is missing. MXVCompleter reads a field's list into two index-aligned
 * lists, the full texts and their one-line display forms, and shows the display forms through a
 * QStringListModel. Texts typed into a line edit are prepended and saved at once, while Delete in
 * the popup only marks the list modified until the destructor saves it.
 */
#include "entry/MXVCompleter.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVGlobals.h"
#include "entry/CompleterEditor.h"
#include "entry/CompleterTyping.h"
#include "entry/MXVCompleterLineEdit.h"
#include "entry/MXVCompleterTextEdit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStringListModel>
#include <QVector>

#include <algorithm>

// Set by every save of completer texts below; nothing here clears it.
bool g_completerTextsChanged = false;

namespace {

// Group name for a field when none is given, shared by fieldGroupOf and the constructor.
const QString simpleField = QStringLiteral("simple");

QString tr(const char* text)
{
    // Uses the translation context MXVCompleter, so the default texts follow the installed
    // translation.
    return QCoreApplication::translate("MXVCompleter", text);
}

QVariant readSetting(const QString& key, const QVariant& defaultValue)
{
    QVariant value;
    // The default is returned when the key cannot be read.
    return CBtSettings::readValue(key, value) ? value : defaultValue;
}

QString fieldGroupOf(const QString& table, const QString& field)
{
    // Builds completer_<language>/<table>/<field>, using simple for an empty field.
    return completerLanguageGroup() + QLatin1Char('/') + table + QLatin1Char('/') +
           (field.isEmpty() ? simpleField : field);
}

} // namespace

QStringList readCompleterValues(const QString& group)
{
    CBtSettings settings;
    QStringList values;
    // The size key lies beside the numbered entries; a missing one reads as 0 and gives an empty
    // list.
    const int size = settings.value(group + QStringLiteral("/values/size"), 0).toInt();
    settings.beginGroup(group + QStringLiteral("/values"));
    const QStringList entries = settings.childGroups();
    // When size fits the entries, indexes 1..size are read in order, and an index without an entry
    // reads as an empty text.
    if (size <= entries.size()) {
        for (int i = 1; i <= size; ++i)
            values << settings.value(QString::number(i) + QStringLiteral("/centry")).toString();
    } else {
        // A size beyond the entries present (a store written elsewhere) counts
        // for nothing: the entries that are there, in the order of their indexes.
        QVector<int> indexes;
        for (const QString& entry : entries) {
            bool number = false;
            const int index = entry.toInt(&number);
            // Only child names that are the plain decimal form of an index in 1..size count: with
            // size 5 and children "1", "3", "01" and "x", indexes 1 and 3 are read.
            if (number && index >= 1 && index <= size && entry == QString::number(index))
                indexes.append(index);
        }
        std::sort(indexes.begin(), indexes.end());
        for (int index : qAsConst(indexes))
            values << settings.value(QString::number(index) + QStringLiteral("/centry")).toString();
    }
    settings.endGroup();
    return values;
}

void writeCompleterValues(QSettings& settings, const QString& group, const QStringList& values)
{
    // The old entries are removed first so that a shorter list leaves no stale higher indexes:
    // writing three values over five drops entries 4 and 5.
    settings.remove(group + QStringLiteral("/values"));
    // Entries are numbered from 1 under values/<n>/centry, the layout readCompleterValues expects.
    for (int i = 0; i < values.size(); ++i)
        settings.setValue(group + QStringLiteral("/values/%1/centry").arg(i + 1), values.at(i));
    settings.setValue(group + QStringLiteral("/values/size"), values.size());
    settings.sync();
}

void writeCompleterValues(const QString& group, const QStringList& values)
{
    CBtSettings settings;
    writeCompleterValues(settings, group, values);
}

QString completerLanguageGroup()
{
    // Falls back to the system language when none is set. The language enum's number names the
    // group, so each language keeps separate lists.
    const int language =
        readSetting(QLatin1String(SettingsKeys::Language), int(QLocale::system().language())).toInt();
    return QStringLiteral("completer_%1").arg(language);
}

namespace {
int g_refreshes = 0;
} // namespace

CompleterRefresh::CompleterRefresh() : m_held(std::make_unique<CBtSettings>())
{
    // Defaults are written before the counter is raised; after that, writeCompleterDefaults(true)
    // returns at once while any refresh is alive.
    writeCompleterDefaults(true);
    ++g_refreshes;
}

CompleterRefresh::~CompleterRefresh()
{
    --g_refreshes;
}

void writeCompleterDefaults(bool onlyIfMissing)
{
    // With onlyIfMissing, nothing happens while a CompleterRefresh exists or once the language
    // group is present.
    if (onlyIfMissing && g_refreshes > 0)
        return;
    const QString group = completerLanguageGroup();
    if (onlyIfMissing && CBtSettings().childGroups().contains(group))
        return;

    // Reaching this point removes the whole language group, so a forced call replaces every list
    // and setting of that language, user texts included.
    CBtSettings().remove(group);
    CBtSettings::writeValue(QStringLiteral("init"), 1);

    // The first argument is the regIdx stored for the field; tables with a single list use the
    // simple field.
    saveCompleterValues(0, tr("Witterung Bewölkung"), simpleField,
                        {tr("wolkenlos"), tr("heiter"), tr("wolkig"), tr("stark bewölkt"), tr("bedeckt")});
    saveCompleterValues(0, tr("Witterung Niederschlag"), simpleField,
                        {tr("trocken"), tr("Niesel"), tr("Regen"), tr("Schauer"), tr("Hagel"), tr("Schnee"),
                         tr("Gewitter"), tr("Nebel")});
    saveCompleterValues(0, tr("Witterung Wind"), simpleField,
                        {tr("windstill"), tr("windig"), tr("böig"), tr("stürmisch")});
    saveCompleterValues(5, tr("Baustoffe"), tr("Baustoff"),
                        {tr("Beispiel \"Beton\":"), tr("Zement, Zuschläge, Zusatzmittel, Zusatzstoffe"),
                         tr("Baustellenbeton..., mit Zuschlag..., Zusätze..., Zementgehalt..."),
                         tr("Transportbeton..., Betonsortenverzeichnis..., Fahrzeugvz..."),
                         tr("Betonfertigteile..., Bauteil..., Bauabschnitt..."),
                         tr("Betonstahl..., Sorte...")});
    saveCompleterValues(5, tr("Baustoffe"), tr("Vorgang"),
                        {tr("geliefert"), tr("gelagert"), tr("eingebaut")});
    saveCompleterValues(5, tr("Baustoffe"), tr("Memo"),
                        {tr("Lieferschein-Nr.:"), tr("Chargen-Nr.:"), tr("Lagerplatz:"), tr("Einbauort:")});
    saveCompleterValues(5, tr("Baustoffe"), tr("Einheit"), {tr("m"), tr("m²"), tr("m³"), tr("kg"), tr("t")});
    saveCompleterValues(3, tr("Baumaßnahmen"), tr("Beschreibung"),
                        {tr("Beispiel \"Beton\":"),
                         tr("Beton einbringen, Betontemp., LuftTemp., Witterung..."),
                         tr("Ausschal-Arbeiten..."), tr("Nachbehandlung, Methode, Dauer..."),
                         tr("Betonprobekörper..., Bezeichnung..., Bauteil..., Prüfergebnis..."),
                         tr("Frischbetonuntersuchung..., "), tr("Tragwerk-Eingriffe")});
    saveCompleterValues(1, tr("Zeiterfassung"), tr("Personen"),
                        {tr("Personen"), tr("Bauleiter"), tr("Polier/e"), tr("Vorarbeiter"),
                         tr("Facharbeiter"), tr("Helfer")});
    saveCompleterValues(2, tr("Mängel"), tr("Raumname"),
                        {tr("Büro"), tr("Küche"), tr("WC"), tr("Flur"), tr("Treppenhaus"), tr("Zimmer")});
    saveCompleterValues(2, tr("Mängel"), tr("Raumbuch-Nr."),
                        {tr("UG-001"), tr("EG-001"), tr("OG-001"), tr("DG-001")});
}

void saveCompleterValues(int regIdx, const QString& table, const QString& field, const QStringList& values)
{
    // Writes regIdx and the list and raises the changed flag without touching any live completer.
    const QString group = fieldGroupOf(table, field);
    CBtSettings::writeValue(group + QStringLiteral("/regIdx"), regIdx);
    writeCompleterValues(group, values);
    g_completerTextsChanged = true;
}

// An empty field becomes simple, matching fieldGroupOf.
MXVCompleter::MXVCompleter(int regIdx, const QString& table, int tableID, const QString& field, int columnID,
                           QObject* parent)
    : QCompleter(parent), m_regIdx(regIdx), m_table(table), m_field(field.isEmpty() ? simpleField : field),
      m_tableID(tableID), m_columnID(columnID)
{
    // Makes sure the defaults exist before the first read of this field.
    writeCompleterDefaults(true);
    loadFromSettings();
    m_model = new QStringListModel(m_displayTexts, this);
    setModel(m_model);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionMode(QCompleter::PopupCompletion);
    // Only a line edit parent appends its text on editingFinished; text edits add nothing here.
    if (auto* lineEdit = qobject_cast<MXVCompleterLineEdit*>(parent))
        connect(lineEdit, &QLineEdit::editingFinished, this, &MXVCompleter::updateFromWidget);
    passEnabledToParent();
    // The popup's key presses pass through eventFilter, where Delete removes an entry.
    popup()->installEventFilter(this);
    CompleterTyping::passClicksOutsidePopup(this);
}

MXVCompleter::~MXVCompleter()
{
    // Unsaved deletions are written here, since Delete only marks the list modified.
    saveToSettings(true);
}

QString MXVCompleter::tableGroup() const
{
    // tableID is kept once per table and shared by all its fields.
    return completerLanguageGroup() + QLatin1Char('/') + m_table;
}

QString MXVCompleter::fieldGroup() const
{
    return fieldGroupOf(m_table, m_field);
}

void MXVCompleter::passEnabledToParent()
{
    // The owning edit is told whether completion is on; any other parent is left alone.
    if (auto* lineEdit = qobject_cast<MXVCompleterLineEdit*>(parent()))
        lineEdit->setCompleterEnabled(m_enabled);
    else if (auto* textEdit = qobject_cast<MXVCompleterTextEdit*>(parent()))
        textEdit->setCompleterEnabled(m_enabled);
}

void MXVCompleter::loadFromSettings()
{
    m_fullTexts.clear();
    m_displayTexts.clear();
    // The stored flags record whether the keys exist with a value other than -1.
    m_tableIdStored = readSetting(tableGroup() + QStringLiteral("/tableID"), -1).toInt() != -1;
    const QString group = fieldGroup();
    setEnabled(readSetting(group + QStringLiteral("/enabled"), true).toBool());
    // A stored regIdx overrides the one given to the constructor.
    m_regIdx = readSetting(group + QStringLiteral("/regIdx"), m_regIdx).toInt();
    m_columnIdStored = readSetting(group + QStringLiteral("/columnID"), -1).toInt() != -1;
    const QStringList values = readCompleterValues(group);
    for (const QString& text : values) {
        // Blank texts are skipped in both lists together, so index i of the display list always
        // matches index i of the full list.
        if (text.simplified().isEmpty())
            continue;
        m_fullTexts << text;
        m_displayTexts << displayForm(text);
    }
}

void MXVCompleter::saveToSettings(bool onlyIfModified)
{
    if (onlyIfModified && !m_modified)
        return;
    const QString group = fieldGroup();
    {
        // One write of the settings file for the whole list.
        CBtSettings settings;
        // The block ends before the flag is set, so the settings object is destroyed, and its
        // contents written, first.
        settings.setValue(tableGroup() + QStringLiteral("/tableID"), m_tableID);
        settings.setValue(group + QStringLiteral("/enabled"), m_enabled);
        settings.setValue(group + QStringLiteral("/regIdx"), m_regIdx);
        settings.setValue(group + QStringLiteral("/columnID"), m_columnID);
        writeCompleterValues(settings, group, m_fullTexts);
    }
    g_completerTextsChanged = true;
}

void MXVCompleter::saveRegIdx(int regIdx)
{
    // Writing the settings writes the whole file: only a change is written.
    const QString key = fieldGroup() + QStringLiteral("/regIdx");
    QVariant stored;
    // The stored value is compared as text, so a stored "4" matches regIdx 4; a missing key is
    // written.
    if (CBtSettings::readValue(key, stored) && stored.toString() == QString::number(regIdx))
        return;
    CBtSettings::writeValue(key, regIdx);
}

void MXVCompleter::saveTableId()
{
    const int stored = readSetting(tableGroup() + QStringLiteral("/tableID"), -1).toInt();
    // Only a table ID that is already stored and different is rewritten; a missing key stays
    // missing.
    if (stored != -1 && stored != m_tableID)
        CBtSettings::writeValue(tableGroup() + QStringLiteral("/tableID"), m_tableID);
}

void MXVCompleter::reload()
{
    // Rereads the settings and hands the new display list to the existing model.
    loadFromSettings();
    m_model->setStringList(m_displayTexts);
    passEnabledToParent();
}

QString MXVCompleter::displayForm(const QString& text)
{
    QString display = text;
    // Each line break, with \r\n counted once, becomes " | ", and then whitespace is collapsed:
    // "Line1\r\nLine2" shows as "Line1 | Line2".
    display.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    display.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    display.replace(QLatin1Char('\r'), QStringLiteral(" | "));
    display = display.simplified();
    // Longer texts are cut to 60 characters; the full text stays in m_fullTexts.
    if (display.length() >= 60)
        display.truncate(60);
    return display;
}

QString MXVCompleter::fullText(const QString& displayText) const
{
    // The first matching display form wins, so two texts with the same display form both resolve
    // to the first; an unknown display text is returned as is.
    const int index = m_displayTexts.indexOf(displayText);
    if (index < 0 || index >= m_fullTexts.size())
        return displayText;
    return m_fullTexts.at(index);
}

bool MXVCompleter::removeEntry(int index)
{
    // Each list is bounds-checked separately, and m_modified is left as it is.
    if (index >= 0 && index < m_fullTexts.size())
        m_fullTexts.removeAt(index);
    if (index >= 0 && index < m_displayTexts.size())
        m_displayTexts.removeAt(index);
    return m_model->removeRow(index);
}

void MXVCompleter::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Only the popup widget is toggled; passEnabledToParent is what tells the edit.
    popup()->setEnabled(enabled);
}

void MXVCompleter::appendEntry(const QString& text)
{
    const QString t = text.trimmed();
    // Duplicates of a full text and blank texts are ignored.
    if (m_fullTexts.contains(t) || t.simplified().isEmpty())
        return;
    m_modified = true;
    // New texts go first, so the latest entry leads the list.
    m_fullTexts.prepend(t);
    m_displayTexts.prepend(displayForm(t));
    // The completer deletes the model it owned before.
    m_model = new QStringListModel(m_displayTexts, this);
    setModel(m_model);
    // Saved at once, whatever m_modified says.
    saveToSettings(false);
}

void MXVCompleter::updateFromWidget()
{
    if (auto* lineEdit = qobject_cast<QLineEdit*>(parent()))
        appendEntry(lineEdit->text());
}

bool MXVCompleter::eventFilter(QObject* watched, QEvent* event)
{
    // Only events of other objects, i.e. the popup, are handled here.
    if (watched != this && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        QAbstractItemView* view = popup();
        const QModelIndex current = view->currentIndex();
        const int row = current.row();
        // The entry is found by its display text, since the popup's rows may be a filtered subset
        // of the model.
        const int i = m_displayTexts.indexOf(current.data().toString());
        if (i >= 0) {
            m_displayTexts.removeAt(i);
            if (i < m_fullTexts.size())
                m_fullTexts.removeAt(i);
            m_model->removeRow(i);
        }
        QAbstractItemModel* shown = view->model();
        // The highlight stays at the same row, clamped to the rows left: deleting the last of four
        // rows (row 3) selects row 2, and an empty list gives row 0.
        const int next = qMax(0, qMin(row, shown->rowCount() - 1));
        view->setCurrentIndex(shown->index(next, 0));
        m_modified = true;
        // The key is consumed so the popup does not act on it.
        return true;
    }
    return QCompleter::eventFilter(watched, event);
}

void MXVCompleter::showEmptyListHint()
{
    QVariant dontShow;
    // The hint is skipped once the user has ticked the box.
    if (CBtSettings::readValue(QLatin1String(SettingsKeys::DontShowCompleterMsg), dontShow) &&
        dontShow.toBool())
        return;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Information;
    request.title = tr("Autotexte");
    request.text =
        tr("Diese Funktion erlaubt das automatische Einfügen der Texte, die bisher in dieses Feld "
           "eingetragen wurden.\nFür dieses Feld stehen noch keine gespeicherten Eingaben zur "
           "Verfügung. Sobald einmal Text eingegeben wurde, wird dieser für künftige Berichte in "
           "diesem Feld zur Auswahl angeboten.\n\nSie können Ihre Textblöcke auch löschen, ändern, "
           "oder manuell neue Texte hinzufügen.\n");
    request.checkBoxText = tr("Diese Meldung nicht mehr anzeigen");
    request.buttons = QMessageBox::Ok | QMessageBox::Close;
    request.defaultButton = QMessageBox::Close;
    request.buttonTexts.insert(QMessageBox::Ok, tr("Autotexte bearbeiten"));
    request.buttonTexts.insert(QMessageBox::Close, tr("Schließen"));
    const QMessageBox::StandardButton answer = MXVMessageBox::show(g_mainWindowWidget, request);
    // The tick is stored whichever button was pressed.
    if (request.checkBoxChecked)
        CBtSettings::writeValue(QLatin1String(SettingsKeys::DontShowCompleterMsg), true);
    // The Ok button, labelled for editing, opens the autotext editor.
    if (answer == QMessageBox::Ok)
        CompleterEditor::runFor(g_mainWindowWidget);
}
