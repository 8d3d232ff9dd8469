/*
 * Keeps the printed report labels as pairs of a built-in template text and the text actually
 * printed, shows them in a two-column table whose second column the user edits, and stores the
 * pairs per language in the application settings. MXVPrintTextModel starts with one entry per
 * distinct default text, then overlays the pairs stored for the current language, and keeps the
 * entries sorted by template. CBtTexts owns one model, created on first use, and CBtTexts::text(i)
 * maps the i-th default text to its printed form. saveTexts writes the whole set back to the
 * settings.
 */
#include "print/CBtTexts.h"

#include "common/CBtSettings.h"

#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"

#include <QColor>
#include <QCoreApplication>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {
// In index order; "" marks the copyright slot of the page footer, which this
// program leaves empty.
const char* const kDefaultTexts[CBtTexts::TextCount] = {
    QT_TRANSLATE_NOOP("QObject", "Wetter:"),
    QT_TRANSLATE_NOOP("QObject", "Temperatur: %1°C"),
    QT_TRANSLATE_NOOP("QObject", "Luftfeuchtigkeit: %1%"),
    QT_TRANSLATE_NOOP("QObject", " um %1 Uhr"),
    QT_TRANSLATE_NOOP("QObject", "Uhr"),
    QT_TRANSLATE_NOOP("QObject", "Temperatur: %1°C, Luftfeuchtigkeit: %2% um %3 Uhr"),
    QT_TRANSLATE_NOOP("QObject", "Anwesende:"),
    QT_TRANSLATE_NOOP("QObject", "Bau-Besetzung:"),
    QT_TRANSLATE_NOOP("QObject", "%1 Personen"),
    QT_TRANSLATE_NOOP("QObject", "Leistungsstand:"),
    QT_TRANSLATE_NOOP("QObject", "(siehe Fotos)"), // 10
    QT_TRANSLATE_NOOP("QObject", "Verzüge:"),
    QT_TRANSLATE_NOOP("QObject", "Behinderungen:"),
    QT_TRANSLATE_NOOP("QObject", "Abnahmen:"),
    QT_TRANSLATE_NOOP("QObject", "Mängelliste"),
    QT_TRANSLATE_NOOP("QObject", "Mängel:"),
    QT_TRANSLATE_NOOP("QObject", "Mängel ohne Firmenzuordnung:"),
    QT_TRANSLATE_NOOP("QObject", "(siehe Fotos)"),
    QT_TRANSLATE_NOOP("QObject", "Weisungen:"),
    QT_TRANSLATE_NOOP("QObject", "Zusatzleistungen:"),
    QT_TRANSLATE_NOOP("QObject", "Zusatzleistungen:"), // 20
    QT_TRANSLATE_NOOP("QObject", "Wichtige Baumaßnahmen:"),
    QT_TRANSLATE_NOOP("QObject", "Prüfungen / Messungen:"),
    QT_TRANSLATE_NOOP("QObject", "Eingriffe in Tragwerke:"),
    QT_TRANSLATE_NOOP("QObject", "Besondere Vorkommnisse:"),
    QT_TRANSLATE_NOOP("QObject", "Baustoffe:"),
    QT_TRANSLATE_NOOP("QObject", "von Firma: %1"),
    QT_TRANSLATE_NOOP("QObject", "Baustofftemperatur: %1°C"),
    QT_TRANSLATE_NOOP("QObject", "Verarbeitungsbedingungen: %1"),
    QT_TRANSLATE_NOOP("QObject", "Arbeitsabläufe: %1"),
    QT_TRANSLATE_NOOP("QObject", "Probekörper:"), // 30
    QT_TRANSLATE_NOOP("QObject", "Es wurden Probekörper hergestellt. Siehe hierzu anliegendes Protokoll."),
    QT_TRANSLATE_NOOP("QObject", "Pläne und Dokumente:"),
    QT_TRANSLATE_NOOP("QObject", "Übergeben an: %1"),
    QT_TRANSLATE_NOOP("QObject", "Bild %1 von %2 von Leistungsstand"),
    QT_TRANSLATE_NOOP("QObject", "Bild %1 von %2 von Mängel"),
    QT_TRANSLATE_NOOP("QObject", "Bild %1 von %2 von Behinderungen"),
    QT_TRANSLATE_NOOP("QObject", "Datum: %1"),
    "",
    QT_TRANSLATE_NOOP("QObject", "Baubericht-Nr.: %1 %2"),
    QT_TRANSLATE_NOOP("QObject", "Seite ${page.cur}/${page.count}"), // 40
    QT_TRANSLATE_NOOP("QObject", "Seite ${page.cur}/${page.count} "),
    QT_TRANSLATE_NOOP("QObject", "Baubericht-Nr.:"),
    QT_TRANSLATE_NOOP("QObject", "Baubegehung vom %1"),
    QT_TRANSLATE_NOOP("QObject", "Baubegehung vom:"),
    QT_TRANSLATE_NOOP("QObject", "Ort        Datum        Unterschrift Bauleitung"),
    QT_TRANSLATE_NOOP("QObject", "Dokument: %1"),
    QT_TRANSLATE_NOOP("QObject", "Sonstige Notizen:"),
    QT_TRANSLATE_NOOP("QObject", "Telefonnotizen:"),
    QT_TRANSLATE_NOOP("QObject", "Bedenkenanmeldungen:"),
    QT_TRANSLATE_NOOP("QObject", "%1 Mannstunden"), // 50
    QT_TRANSLATE_NOOP("QObject", "Baubesetzung und Stundenlisten:"),
    QT_TRANSLATE_NOOP("QObject", "Baustellenbesetzung am %1:"),
    QT_TRANSLATE_NOOP("QObject", "Gesamtstunden nach Firmen:"),
    QT_TRANSLATE_NOOP("QObject", "am %2"),
    QT_TRANSLATE_NOOP("QObject", "vom %2 bis %3"),
    QT_TRANSLATE_NOOP("QObject", "%1 Mannstunden"),
    QT_TRANSLATE_NOOP("QObject", "- ohne Firmenzuordnung -"),
    QT_TRANSLATE_NOOP("QObject", "keine Stunden erfasst"),
    QT_TRANSLATE_NOOP("QObject", "Geräte und Maschinen:"),
    QT_TRANSLATE_NOOP("QObject", "Zugang: %1 Uhr"), // 60
    QT_TRANSLATE_NOOP("QObject", "Abgang: %1 Uhr"),
    QT_TRANSLATE_NOOP("QObject", "Stillstand: "),
    QT_TRANSLATE_NOOP("QObject", "Einsatzzeit: "),
    QT_TRANSLATE_NOOP("QObject", "Stillstandsgründe: %1"),
    QT_TRANSLATE_NOOP("QObject", "Einsatzzeiten:\n"),
    QT_TRANSLATE_NOOP("QObject", "Stillstandszeiten:\n"),
    QT_TRANSLATE_NOOP("QObject", "Leistungszeit: "),
    QT_TRANSLATE_NOOP("QObject", "Notiz: "),
    QT_TRANSLATE_NOOP("QObject", "Summen:"),
    QT_TRANSLATE_NOOP("QObject", "Geräteeinsatz Zusammenfassung"), // 70
    QT_TRANSLATE_NOOP("QObject", "Geräteeinsatz nach Firmen"),
    QT_TRANSLATE_NOOP("QObject", "Erstellt mit dem kostenlosen Harventis Rivuvoroziz"),
    QT_TRANSLATE_NOOP("QObject", "Bild %1 von %2 von Wichtige Baumaßnahmen"),
    QT_TRANSLATE_NOOP("QObject", "Bild %1 von %2 von Baustoffe"),
    QT_TRANSLATE_NOOP("QObject", "(siehe Fotos)"),
    QT_TRANSLATE_NOOP("QObject", "(siehe Fotos)"),
    QT_TRANSLATE_NOOP("QObject", "Bilder zum Leistungsstand"),
    QT_TRANSLATE_NOOP("QObject", "Bilder zur Mängelerfassung"),
    QT_TRANSLATE_NOOP("QObject", "Bilder zu Behinderungen"),
    QT_TRANSLATE_NOOP("QObject", "Bilder zu Wichtige Baumaßnahmen"), // 80
    QT_TRANSLATE_NOOP("QObject", "Bilder zu Baustoffen"),
    QT_TRANSLATE_NOOP("QObject", "1 Bild im Anhang"),
    QT_TRANSLATE_NOOP("QObject", "%1 Bilder im Anhang"),
    QT_TRANSLATE_NOOP("QObject", "Bild %1 von %2 zu Mangel:"),
    QT_TRANSLATE_NOOP("QObject", "Bilder mit Mangelzuordnung"),
    QT_TRANSLATE_NOOP("QObject", "Bilder ohne Mangelzuordnung"),
    QT_TRANSLATE_NOOP("QObject", "(siehe Foto)"),
    QT_TRANSLATE_NOOP("QObject", "(siehe %1 Fotos)"),
    QT_TRANSLATE_NOOP("QObject", "Firma: "),
    QT_TRANSLATE_NOOP("QObject", "Fototitel: "), // 90
};

// Keys inside the language group: the format version, the array of pairs, and for each array item
// its template and its printed text. loadTexts ignores a store whose version is below
// kFormatVersion or is missing (read as -1).
const QString kVersionKey = QStringLiteral("version");
const QString kValuesKey = QStringLiteral("values");
const QString kTemplateKey = QStringLiteral("centry");
const QString kOutputKey = QStringLiteral("transEntry");
constexpr int kFormatVersion = 3;

// Collects every "%" followed by digits, in order and with repeats. For example, "Temperatur:
// %1°C, Luftfeuchtigkeit: %2% um %3 Uhr" gives "%1", "%2", "%3"; the lone "%" after "%2" has no
// digit and is skipped.
QStringList parameters(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("(%[0-9]+)"));
    QStringList found;
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch match = re.match(text, from);
        if (!match.hasMatch())
            break;
        found << match.captured(1);
        // The next search starts one character past the "%". The greedy digit run cannot leave a
        // second match inside the one just found, so no token is counted twice.
        from = match.capturedStart() + 1;
    }
    return found;
}

// Sorting ignores case and surrounding blanks, so " um %1 Uhr" is ordered as "UM %1 UHR".
QString sortKey(const QString& text)
{
    return text.trimmed().toUpper();
}
} // namespace

// --- MXVPrintTextModel ------------------------------------------------------

MXVPrintTextModel::MXVPrintTextModel(const QStringList& defaults, QObject* parent)
    : QAbstractTableModel(parent), m_defaults(defaults)
{
    // The order matters: the defaults must be in place first, because loadTexts keeps only stored
    // pairs whose template is a current default. Sorting comes last because loadTexts appends the
    // pairs in stored order.
    setDefaults(m_defaults);
    loadTexts();
    sortEntries();
}

QString MXVPrintTextModel::settingsGroup()
{
    // The group is named after the language chosen in the settings, or after the system locale's
    // language when none is set, so each language keeps its own edited texts.
    const QSettings settings;
    const int language =
        settings.value(QLatin1String(SettingsKeys::Language), int(QLocale::system().language())).toInt();
    return QStringLiteral("printTexts_%1").arg(language);
}

void MXVPrintTextModel::sortEntries()
{
    std::sort(m_entries.begin(), m_entries.end(), [](const PrintTextEntry& a, const PrintTextEntry& b) {
        return sortKey(a.templateText) < sortKey(b.templateText);
    });
}

void MXVPrintTextModel::setDefaults(const QStringList& defaults)
{
    beginResetModel();
    m_entries.clear();
    for (const QString& text : defaults) {
        // Every entry added here has equal template and output, so this check skips repeated
        // defaults: a text listed several times, such as "(siehe Fotos)", gets one entry.
        const bool known = std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const PrintTextEntry& e) {
            return e.templateText == text && e.outputText == text;
        });
        if (!known)
            m_entries.append({text, text});
    }
    sortEntries();
    endResetModel();
}

bool MXVPrintTextModel::loadTexts()
{
    QSettings settings;
    settings.beginGroup(settingsGroup());
    // On an old or missing store, or an empty array, the entries keep the defaults and false is
    // returned.
    if (settings.value(kVersionKey, -1).toInt() < kFormatVersion)
        return false;
    const int size = CBtSettings::beginReadPresentArray(settings, kValuesKey);
    if (size == 0) {
        settings.endArray();
        return false;
    }
    // Templates not yet matched by a stored pair. The previous entries are copied so that
    // unmatched ones can be put back.
    QStringList pending;
    for (const PrintTextEntry& e : qAsConst(m_entries))
        pending << e.templateText;
    const QList<PrintTextEntry> previous = m_entries;
    m_entries.clear();
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString centry = settings.value(kTemplateKey).toString();
        const QString transEntry = settings.value(kOutputKey).toString();
        // removeAll succeeds only for the first stored pair with a current template. Later pairs
        // with the same template, and pairs whose template is no longer a default, are dropped.
        if (pending.removeAll(centry) > 0)
            m_entries.append({centry, transEntry});
    }
    settings.endArray();
    // Texts the store does not hold keep what they had, at their old place.
    for (const QString& t : qAsConst(pending)) {
        for (int i = 0; i < previous.size(); ++i) {
            if (previous.at(i).templateText == t) {
                m_entries.insert(std::min(i, int(m_entries.size())), previous.at(i));
                break;
            }
        }
    }
    return true;
}

bool MXVPrintTextModel::saveTexts()
{
    QSettings settings;
    settings.beginGroup(settingsGroup());
    // Removing the empty key inside the group clears all of it, so pairs from a larger earlier
    // store do not linger behind the new array.
    settings.remove(QString());
    settings.setValue(kVersionKey, kFormatVersion);
    settings.beginWriteArray(kValuesKey, m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kTemplateKey, m_entries.at(i).templateText);
        settings.setValue(kOutputKey, m_entries.at(i).outputText);
    }
    settings.endArray();
    settings.endGroup();
    return true;
}

QString MXVPrintTextModel::text(int index) const
{
    // An index outside the default list yields an empty string. A default with no entry is printed
    // as it is.
    if (index < 0 || index >= m_defaults.size())
        return QString();
    const QString& defaultText = m_defaults.at(index);
    // The lookup goes by template text, so indexes whose defaults are equal share one edited
    // output.
    for (const PrintTextEntry& e : m_entries) {
        if (e.templateText == defaultText)
            return e.outputText;
    }
    return defaultText;
}

QMap<QString, QString> MXVPrintTextModel::textsMap() const
{
    QMap<QString, QString> map;
    for (const PrintTextEntry& e : m_entries)
        map.insert(e.templateText, e.outputText);
    return map;
}

int MXVPrintTextModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int MXVPrintTextModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant MXVPrintTextModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || index.column() > 1)
        return QVariant();
    const PrintTextEntry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == 0 ? e.templateText : e.outputText;
    case Qt::ForegroundRole:
        // Templates are shown in black and the editable printed texts in red.
        return index.column() == 0 ? QColor(Qt::black) : QColor(Qt::red);
    default:
        return QVariant();
    }
}

bool MXVPrintTextModel::sameParameters(const QString& templateText, const QString& newText)
{
    // The two texts must hold the same multiset of parameters, in any order: "%1 von %2" and "%2
    // of %1" match, while "%1 Personen" and "%2 people" do not, and neither does dropping or
    // doubling a parameter.
    QStringList remaining = parameters(newText);
    for (const QString& p : parameters(templateText)) {
        const int at = remaining.indexOf(p);
        if (at < 0)
            return false;
        remaining.removeAt(at);
    }
    return remaining.isEmpty();
}

bool MXVPrintTextModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || index.row() >= m_entries.size())
        return false;
    PrintTextEntry& e = m_entries[index.row()];
    const QString newText = value.toString();
    // A mismatch does not reject the edit outright: the user is warned and may still confirm it,
    // with Cancel as the default answer. On Cancel the text stays unchanged.
    if (!sameParameters(e.templateText, newText)) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Warning;
        request.title = tr("Fehler in Parametern");
        request.text =
            tr("Anzahl oder Format der Parameter stimmt nicht!\nMöchten Sie den Text trotzdem ändern?");
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        request.defaultButton = QMessageBox::Cancel;
        request.buttonTexts.insert(QMessageBox::Ok, tr("Text ändern"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
        if (MXVMessageBox::show(nullptr, request) != QMessageBox::Ok)
            return false;
    }
    e.outputText = newText;
    // Marks the model as edited. Nothing is written to the settings until saveTexts runs.
    changed = true;
    emit dataChanged(index, index);
    return true;
}

QVariant MXVPrintTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Rows are labelled with their 0-based row number.
    if (orientation == Qt::Vertical)
        return section;
    if (section == 0)
        return tr("Vorlage");
    if (section == 1)
        return tr("Druckausgabe");
    return QVariant();
}

Qt::ItemFlags MXVPrintTextModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only the printed text is editable. The template column is the key that matches entries to
    // defaults and to the stored pairs.
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}

// --- CBtTexts ---------------------------------------------------------------

CBtTexts* CBtTexts::s_instance = nullptr;

QStringList CBtTexts::defaultTexts()
{
    QStringList list;
    // The empty slot is kept as an empty string rather than passed to translate, so the list keeps
    // one item per index and index i always names the i-th default.
    for (const char* text : kDefaultTexts)
        list << (*text ? QCoreApplication::translate("QObject", text) : QString(""));
    return list;
}

CBtTexts::CBtTexts()
{
    // The constructor registers itself as the single instance, so instance() returns it whether it
    // was made here or elsewhere.
    s_instance = this;
    model = new MXVPrintTextModel(defaultTexts(), this);
}

CBtTexts* CBtTexts::instance()
{
    // Created on first use without a parent; the constructor stores itself in s_instance.
    if (!s_instance)
        new CBtTexts();
    return s_instance;
}

QString CBtTexts::text(int index)
{
    return instance()->model->text(index);
}

void CBtTexts::reset()
{
    // Rebuilds the entries from the translated defaults, dropping in-memory edits. The stored
    // settings are left as they are until the next saveTexts.
    model->setDefaults(defaultTexts());
}

QMap<QString, QString> currentPrintTextsMap()
{
    CBtTexts* texts = CBtTexts::instance();
    // Without a model the map is empty. Otherwise it is keyed by template text, so repeated
    // defaults appear once.
    if (!texts->model)
        return {};
    return texts->model->textsMap();
}
