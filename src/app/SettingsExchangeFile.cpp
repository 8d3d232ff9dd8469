/*
 * Writes and reads the settings exchange file, a line-based text format in which each section
 * opens with a token line and is followed by either a fixed number of lines or lines ended by a
 * marker. Two tables, one of plain sections and one of company format keys, drive both directions,
 * so the writer and the reader stay in step by walking the same vectors in the same order. The
 * writer takes each value from the settings store, or a default when it is not stored. The reader
 * matches each token line to a handler and checks numbers against their ranges. It writes accepted
 * values straight into the store and counts rejected ones in m_skipped, which feeds one warning at
 * the end.
 */
#include "app/SettingsExchangeFile.h"

#include "app/MXVFileSizeDialog.h"
#include "app/MXVTipsWidget.h"
#include "common/CBtSettings.h"
#include "common/ChosenFile.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/CompanyFormat.h"
#include "document/MXVBackupConfigDialog.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/MXVPhotoSize.h"
#include "entry/ColumnWidthMap.h"
#include "media/MXVSketchSizeDialog.h"
#include "print/PrintSettingsKeys.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <limits>
#include <vector>

namespace {

// The reader compares these markers against whole lines without trimming them, unlike section
// tokens, which readSections trims before matching.
const QString StringEnd = QStringLiteral("$MXV$StringEnd");
const QString GroupEnd = QStringLiteral("$MXV$GroupEnd");
const QString UserTexts = QStringLiteral("$MXV$UserTexts");
const QString UserTextsEnd = QStringLiteral("$MXV$UserTextsEnd");
const QString CompleterTexts = QStringLiteral("$MXV$CompleterTexts");
const QString CompleterTextsEnd = QStringLiteral("$MXV$CompleterTextsEnd");
// These tokens are not part of plainSections. The two column width sections are written only when
// their settings key is stored.
const QString CompanyFormatSettings = QStringLiteral("$MXV$TOK_CompanyFormatSettings");
const QString Company1Columnwidths = QStringLiteral("$MXV$TOK_Company1Columnwidths");
const QString Company2Columnwidths = QStringLiteral("$MXV$TOK_Company2Columnwidths");
// The language code follows this prefix in a print text group's name, as in printTexts_42.
const QString PrintTextsPrefix = QStringLiteral("printTexts_");
const QString CompanyFormatGroup = QStringLiteral("CompanyOutputFormats");

// Translates in the MXVExchangeSettingsDialog context, so the messages here take that dialog's
// translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("MXVExchangeSettingsDialog", text);
}

// How a value travels in sections 1 to 11 and is stored when read.
enum class Kind
{
    Text,
    Int,
    Date,         // "yyyy-MM-dd"; an empty line is an invalid date
    SemicolonList // every item followed by ";"
};

// One stored key of a plain section. The writer emits one line per Value and the reader consumes
// one line per Value, in vector order.
struct Value
{
    QString key;
    // Written when the key is not stored. For Int values, an empty default also lets the reader
    // drop an empty line without counting it as skipped.
    QString defaultText;
    Kind kind;
    // Kind::Int: whether the program can use the number; a number it cannot
    // use (a count that would build names by the billion, a language it does
    // not have) is not taken.
    bool (*usable)(int) = nullptr;
};

// Linear scan over SettingsExchange::LanguageCodes. It serves the Language section's range check
// and, through the string overload, the group-name checks.
bool isOwnLanguageCode(int code)
{
    for (int own : SettingsExchange::LanguageCodes) {
        if (own == code)
            return true;
    }
    return false;
}

// A token line followed by exactly values.size() lines, one per value.
struct Section
{
    QString token;
    std::vector<Value> values;
};

// Sections 1 to 11 in the order they are written.
const std::vector<Section>& plainSections()
{
    // k turns the char* keys into QString. The non-capturing lambdas convert to the bool(*)(int)
    // that Value::usable holds.
    const auto k = [](const char* key) { return QString::fromUtf8(key); };
    const auto sketchSide = [](int n) { return n >= 0 && n <= MXVSketchSizeDialog::MaximumSide; };
    const auto margin = [](int n) { return n >= 0 && n <= PrintSettingsKeys::MaximumMargin; };
    // Built once, on the first call, as a function-local static, so the writer and the reader walk
    // the same objects. It holds 11 sections, and their order here fixes their order in the file.
    static const std::vector<Section> sections = {
        {QStringLiteral("$MXV$TOK_ExportCompanylistSettings"),
         {{k(SettingsKeys::ExportOptionsCompanyList), QString(), Kind::Text}}},
        {QStringLiteral("$MXV$TOK_PrintoutTableSettings"),
         {{QStringLiteral("MangelPrintDialog/Current Report"), QString(), Kind::Text},
          {QStringLiteral("MangelPrintDialog/Selected Firma"), QString(), Kind::Text},
          {QStringLiteral("MangelPrintDialog/Anonymous"), QString(), Kind::Text},
          {QStringLiteral("MangelPrintDialog/Sort By Date"), QString(), Kind::Text},
          {QStringLiteral("MangelPrintDialog/Sort Ascending"), QString(), Kind::Text},
          {QStringLiteral("MangelPrintDialog/dateFilter"), QString(), Kind::Text},
          {QStringLiteral("MangelPrintDialog/fromDate"), QString(), Kind::Date},
          {QStringLiteral("MangelPrintDialog/toDate"), QString(), Kind::Date}}},
        {QStringLiteral("$MXV$TOK_SelectedCompanies"),
         {{QStringLiteral("MangelPrintDialog/Firms"), QString(), Kind::SemicolonList}}},
        {QStringLiteral("$MXV$NumberOfBackups"),
         {{k(SettingsKeys::NumberOfBackups), QStringLiteral("4"), Kind::Int,
           [](int n) { return n >= 0 && n <= MXVBackupConfigDialog::MaximumNumberOfBackups; }}}},
        {QStringLiteral("$MXV$FileSize4Warning"),
         {{k(MXVFileSizeDialog::settingsKey), QStringLiteral("100"), Kind::Int,
           [](int n) { return n >= 0 && n <= MXVFileSizeDialog::maximumLimitMB; }}}},
        {QStringLiteral("$MXV$ImageSize"),
         {{k(SettingsKeys::FotoImageSize), QStringLiteral("1000"), Kind::Int,
           [](int n) { return n >= MXVPhotoSize::minimumSize && n <= MXVPhotoSize::maximumSize; }}}},
        {QStringLiteral("$MXV$SketchSize"),
         {{QStringLiteral("sketch/width"), QStringLiteral("800"), Kind::Int, sketchSide},
          {QStringLiteral("sketch/height"), QStringLiteral("600"), Kind::Int, sketchSide}}},
        {QStringLiteral("$MXV$TipSetting"),
         {{QStringLiteral("tips/showTipsOnStart"), QStringLiteral("false"), Kind::Text},
          // -1: no tip shown yet.
          {QStringLiteral("tips/lastShownTip"), QStringLiteral("-1"), Kind::Int,
           [](int n) { return n >= -1 && n < MXVTipsWidget::tipTexts().size(); }}}},
        {QStringLiteral("$MXV$TOK_PhotoalbumUploadSettings"),
         {{k(SettingsKeys::PhotoAlbumUploadLayoutIndex), QStringLiteral("0"), Kind::Text},
          {k(SettingsKeys::PhotoAlbumUploadLayout), QString(), Kind::Text},
          {k(SettingsKeys::PhotoAlbumUploadHost), QString(), Kind::Text},
          {k(SettingsKeys::PhotoAlbumUploadUserId), QString(), Kind::Text},
          {k(SettingsKeys::PhotoAlbumUploadFilename), QString(), Kind::Text}}},
        {QStringLiteral("$MXV$Language"),
         {{k(SettingsKeys::Language), QString(), Kind::Int, [](int n) { return isOwnLanguageCode(n); }}}},
        {QStringLiteral("$MXV$PrintSettings"),
         {{k(PrintSettingsKeys::HeaderFont), QStringLiteral("Arial, 10,-1,5,75,0,0,0,0,0"), Kind::Text},
          {k(PrintSettingsKeys::HeadingsFont), QStringLiteral("Arial,17,-1,5,75,0,0,0,0,0"), Kind::Text},
          {k(PrintSettingsKeys::BodyFont), QStringLiteral("Arial,9,-1,5,50,0,0,0,0,0"), Kind::Text},
          {k(PrintSettingsKeys::FooterFont), QStringLiteral("Arial, 7,-1,5,50,0,0,0,0,0"), Kind::Text},
          {k(PrintSettingsKeys::LeftMargin), QStringLiteral("15"), Kind::Int, margin},
          {k(PrintSettingsKeys::RightMargin), QStringLiteral("15"), Kind::Int, margin},
          {k(PrintSettingsKeys::TopMargin), QStringLiteral("10"), Kind::Int, margin},
          {k(PrintSettingsKeys::BottomMargin), QStringLiteral("10"), Kind::Int, margin}}},
    };
    return sections;
}

// The eleven company format keys; the field ones set their in-memory format
// at once when read, the bracket ones their flag.
struct FormatKey
{
    const char* key;
    // Every row of formatKeys sets exactly one of setField and setBrackets. readCompanyFormats
    // calls setBrackets whenever setField is null and depends on this.
    void (*setField)(int);
    void (*setBrackets)(bool);
    // Written when the store has no value for this key under the company format group.
    QString defaultText;
};

const std::vector<FormatKey>& formatKeys()
{
    // The defaults are field names, not indices, because the file carries the name text and
    // readCompanyFormats turns it back into an index with companyFieldIndex.
    const auto field = [](int number) { return companyFieldName(number); };
    const QString no = QStringLiteral("false");
    // Static and built once. Row order is the order of the 11 lines that follow the company format
    // token, for both the writer and the reader.
    static const std::vector<FormatKey> keys = {
        {"format1Field1", &setCompanyOutputFormat1FieldIdx1, nullptr, field(defaultCompanyOutputFormat1[0])},
        {"format1Field2", &setCompanyOutputFormat1FieldIdx2, nullptr, field(defaultCompanyOutputFormat1[1])},
        {"format1Field3", &setCompanyOutputFormat1FieldIdx3, nullptr, field(defaultCompanyOutputFormat1[2])},
        {"format1Field2InBrackets", nullptr, &setCompanyOutputFormat1Field2InBrackets, no},
        {"format1Field3InBrackets", nullptr, &setCompanyOutputFormat1Field3InBrackets, no},
        {"format2Field1", &setCompanyOutputFormat2FieldIdx1, nullptr, field(defaultCompanyOutputFormat2[0])},
        {"format2Field2", &setCompanyOutputFormat2FieldIdx2, nullptr, field(defaultCompanyOutputFormat2[1])},
        {"format2Field3", &setCompanyOutputFormat2FieldIdx3, nullptr, field(defaultCompanyOutputFormat2[2])},
        {"format2Field4", &setCompanyOutputFormat2FieldIdx4, nullptr, field(defaultCompanyOutputFormat2[3])},
        {"format2Field3InBrackets", nullptr, &setCompanyOutputFormat2Field3InBrackets, no},
        {"format2Field4InBrackets", nullptr, &setCompanyOutputFormat2Field4InBrackets, no},
    };
    return keys;
}

// Root group of one language's suggestion lists, as in completer_42.
QString completerGroup(int languageCode)
{
    return QStringLiteral("completer_%1").arg(languageCode);
}

QString lastSegment(const QString& key)
{
    // A key without a '/' gives lastIndexOf -1 and mid(0), so the whole key comes back. "a/b/size"
    // gives "size", and "size" gives "size".
    return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
}

// The type a suggestion key is written with. The settings file of this
// platform hands numbers and flags back as text once it was reloaded, so the
// known keys carry the type they stand for and files match other installs.
QString logicalTypeName(const QString& key, const QVariant& value)
{
    const QString name = lastSegment(key);
    if (name == QLatin1String("size") || name == QLatin1String("tableID") ||
        name == QLatin1String("regIdx") || name == QLatin1String("columnID"))
        return QStringLiteral("int");
    if (name == QLatin1String("enabled"))
        return QStringLiteral("bool");
    if (name == QLatin1String("centry") || name == QLatin1String("updateTime"))
        return QStringLiteral("QString");
    // A name not listed above falls back to the QVariant's own type name, which the reader then
    // has to accept in isSuggestionKey.
    return QString::fromLatin1(value.typeName());
}

bool isOwnLanguageCode(const QString& text)
{
    // Text that is not a whole number is never a language code, so "42x" gives false.
    bool ok = false;
    const int code = text.toInt(&ok);
    return ok && isOwnLanguageCode(code);
}

// A suggestion key the reader takes: below one of the languages' groups, with
// a type that fits its name.
bool isSuggestionKey(const QString& key, const QString& type)
{
    // Example: "completer_42/Foo/values/1/centry" with type QString passes when 42 is in
    // LanguageCodes. mid(10) drops the ten characters of "completer_".
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() < 2 || !parts.first().startsWith(QLatin1String("completer_")) ||
        !isOwnLanguageCode(parts.first().mid(10)))
        return false;
    // A key with an empty, "." or ".." segment is refused, so every accepted key consists of named
    // segments only.
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    const QString name = parts.last();
    // The reader may store sizes as qlonglong, so both integer type names count as numbers.
    const bool number = type == QLatin1String("int") || type == QLatin1String("qlonglong");
    // Only seven final names are accepted. Any other name returns false, and readCompleterTexts
    // counts the entry as skipped unless its type was unknown.
    if (name == QLatin1String("size") || name == QLatin1String("tableID") ||
        name == QLatin1String("regIdx") || name == QLatin1String("columnID"))
        return number;
    // enabled is accepted as bool, QString or int. In the int form its line is read, but
    // readCompleterTexts stores only size keys from that branch.
    if (name == QLatin1String("enabled"))
        return type == QLatin1String("bool") || type == QLatin1String("QString") ||
               type == QLatin1String("int");
    if (name == QLatin1String("centry") || name == QLatin1String("updateTime"))
        return type == QLatin1String("QString");
    return false;
}

bool isOwnPrintTextsGroup(const QString& name)
{
    // "printTexts_42" is own when 42 is a program language. "printTexts_" alone, or followed by a
    // non-number, fails.
    return name.startsWith(PrintTextsPrefix) && isOwnLanguageCode(name.mid(PrintTextsPrefix.size()));
}

QString textForm(const QVariant& value, Kind kind)
{
    // A Date becomes yyyy-MM-dd, and an invalid date becomes an empty line. Each list item is
    // followed by ';', so ["A","B"] becomes "A;B;", which the reader splits back while skipping
    // the empty tail.
    switch (kind) {
    case Kind::Date:
        return value.toDate().toString(Qt::ISODate);
    case Kind::SemicolonList: {
        QString line;
        for (const QString& item : value.toStringList())
            line += item + QLatin1Char(';');
        return line;
    }
    case Kind::Text:
    case Kind::Int:
        break;
    }
    return value.toString();
}

// The whole number on a line (text that is no number reads as 0); false for
// a number past 32 bits, where reading it as an int would make it 0 and pass
// every range that holds 0.
bool readInt(const QString& line, int& number)
{
    qlonglong wide = 0;
    number = 0;
    // The range is checked on the qlonglong before narrowing. On failure number stays 0 and the
    // caller counts the value as skipped.
    if (!CBtSettings::wholeNumber(line, wide) || wide < std::numeric_limits<int>::min() ||
        wide > std::numeric_limits<int>::max())
        return false;
    number = int(wide);
    return true;
}

// Column widths as the project data dialog can show them; false when a part
// is no width.
bool readColumnWidths(const QString& line, QStringList& widths)
{
    // Example: "120  80 " gives two widths. An empty line gives an empty list, which passes.
    widths = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& width : qAsConst(widths)) {
        bool number = false;
        const int pixels = width.toInt(&number);
        // One part that is not an int from 0 to ColumnWidthMap::MaximumStoredWidth refuses the
        // whole line.
        if (!number || pixels < 0 || pixels > ColumnWidthMap::MaximumStoredWidth)
            return false;
    }
    return true;
}

// Whether the list whose size key is sizeKey (".../values/size") holds the
// entries 1 to size: a size beyond them would have readers fetch texts that
// are not there, by the billion.
bool entriesPresent(QSettings& settings, const QString& sizeKey, qlonglong size)
{
    // ".../values/size" gives the group ".../values", whose child groups are the array entries 1,
    // 2, and so on.
    const QString values = sizeKey.left(sizeKey.lastIndexOf(QLatin1Char('/')));
    settings.beginGroup(values);
    const int groups = settings.childGroups().size();
    // Comparing against the child group count first makes a huge size fail at once, without a
    // lookup per entry. For example, size 3 needs at least three children and the keys 1/centry,
    // 2/centry and 3/centry.
    bool present = size <= groups;
    for (qlonglong i = 1; present && i <= size; ++i)
        present = settings.contains(QString::number(i) + QStringLiteral("/centry"));
    settings.endGroup();
    return present;
}

bool toBool(const QString& text)
{
    // Only an empty text, "0" and "false" read as false. Any other text, "true" and "1" alike,
    // reads as true.
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"));
}

void writeColumnWidths(QTextStream& out, const QString& token, const char* key)
{
    QVariant widths;
    // When the key is not stored, not even the token is written, so a reader of this file keeps
    // its own widths.
    if (!CBtSettings::readValue(QLatin1String(key), widths))
        return;
    out << token << '\n';
    // Each width is followed by a space, so the line ends with a blank that readColumnWidths
    // drops.
    for (const QString& width : widths.toStringList())
        out << width << ' ';
    out << '\n';
}

} // namespace

// The group is written as its name, the version (-1 when not stored), the word values, the count,
// then for each entry centry and transEntry each ended by a StringEnd line, and finally GroupEnd.
// readPrintTexts reads exactly this layout.
void writePrintTextsGroup(QTextStream& out, int languageCode)
{
    CBtSettings settings;
    const QString group = PrintTextsPrefix + QString::number(languageCode);
    settings.beginGroup(group);
    // An empty group writes nothing at all, not even its name.
    if (settings.allKeys().isEmpty())
        return;
    out << group << '\n';
    out << settings.value(QStringLiteral("version"), -1).toString() << '\n';
    out << "values\n";
    // Each saved diary writes this file: a store's claim of billions of texts must not hang it.
    const int count = CBtSettings::beginReadPresentArray(settings, QStringLiteral("values"));
    out << count << '\n';
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        out << settings.value(QStringLiteral("centry")).toString() << '\n' << StringEnd << '\n';
        out << settings.value(QStringLiteral("transEntry")).toString() << '\n' << StringEnd << '\n';
    }
    settings.endArray();
    out << GroupEnd << '\n';
}

// Each key becomes three lines: the full key with its group, the type name and the value. QString
// values add a StringEnd line because readCompleterTexts reads them with readText, and such a
// value may span several lines.
void writeCompleterGroup(QTextStream& out, int languageCode)
{
    CBtSettings settings;
    const QString group = completerGroup(languageCode);
    settings.beginGroup(group);
    // allKeys is relative to the group, so the group is written back in front of each key.
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        const QVariant value = settings.value(key);
        const QString type = logicalTypeName(key, value);
        out << group << '/' << key << '\n' << type << '\n' << value.toString() << '\n';
        if (type == QLatin1String("QString"))
            out << StringEnd << '\n';
    }
}

// Writes the plain sections, print texts, suggestion texts and company formats, then the two
// optional column width sections. The reader dispatches on tokens, so only the order inside each
// section matters.
bool writeSettingsExchangeFile(const QString& path, QWidget* messageParent)
{
    if (path.isEmpty())
        return false;
    // Written beside the name and put in its place whole: a link at the name
    // is replaced, never written through.
    const ChosenFile::Result result = ChosenFile::write(path, [](QIODevice* file) {
        QTextStream out(file);
        out.setCodec("UTF-8");
        {
            CBtSettings settings;
            for (const Section& section : plainSections()) {
                out << section.token << '\n';
                for (const Value& value : section.values) {
                    const QVariant stored = settings.value(value.key);
                    // A key that is not stored writes its default. A stored one goes through
                    // textForm according to the value's kind.
                    out << (stored.isValid() ? textForm(stored, value.kind) : value.defaultText) << '\n';
                }
            }
        }

        out << UserTexts << '\n';
        for (int code : SettingsExchange::LanguageCodes)
            writePrintTextsGroup(out, code);
        out << UserTextsEnd << '\n';

        out << CompleterTexts << '\n';
        for (int code : SettingsExchange::LanguageCodes)
            writeCompleterGroup(out, code);
        out << CompleterTextsEnd << '\n';

        out << CompanyFormatSettings << '\n';
        {
            CBtSettings settings;
            settings.beginGroup(CompanyFormatGroup);
            for (const FormatKey& format : formatKeys())
                out << settings.value(QLatin1String(format.key), format.defaultText).toString() << '\n';
        }
        writeColumnWidths(out, Company1Columnwidths, SettingsKeys::Company1ColumnWidths);
        writeColumnWidths(out, Company2Columnwidths, SettingsKeys::Company2ColumnWidths);
        out.flush();
        // The lambda returns the stream status after flushing, so a failed write reaches
        // result.ok.
        return out.status() == QTextStream::Ok;
    });
    if (result.ok)
        return true;
    // The path in the message uses the platform's native separators.
    MXVMessageBox::critical(
        messageParent, tr("Fehler"),
        result.message(
            tr("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(path))));
    return false;
}

SettingsExchangeReader::SettingsExchangeReader(QWidget* messageParent) : m_parent(messageParent) {}

// Being static, this method cannot reach m_parent and parents its box on g_mainWindowWidget.
// lineCounter also counts the failed read, so the message names the line where the file ended.
bool SettingsExchangeReader::readExchangeLine(QTextStream& in, int& lineCounter, QString& line)
{
    line = in.readLine();
    ++lineCounter;
    if (!line.isNull())
        return true;
    MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"),
                            tr("unerwartetes Dateiende in Zeile %1!").arg(lineCounter));
    return false;
}

void SettingsExchangeReader::clearCompleterGroup(int languageCode)
{
    CBtSettings settings;
    // Removing a group name drops the group and every key below it.
    settings.remove(completerGroup(languageCode));
}

void SettingsExchangeReader::clearAllCompleterGroups()
{
    for (int code : SettingsExchange::LanguageCodes)
        clearCompleterGroup(code);
}

bool SettingsExchangeReader::read(const QString& path, bool restoreBackup)
{
    // Both counters are reset on each call, so the line numbers and the skipped count cover only
    // this file.
    m_line = 0;
    m_skipped = 0;
    QFile file(path);
    // An empty path gets the same message as a file that cannot be opened.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        MXVMessageBox::critical(
            m_parent, tr("Fehler"),
            tr("Die Datei %1 konnte nicht geöffnet werden.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    const bool complete = readSections(in, restoreBackup);
    file.close();
    // The warning is shown even when reading broke off, because values read before the break stay
    // stored.
    if (m_skipped > 0) {
        MXVMessageBox::warning(m_parent, tr("Einstellungen laden"),
                               tr("%1 Einträge wurden nicht übernommen, da sie nicht zu den Textvorschlägen "
                                  "gehören oder ihr Wert außerhalb des erlaubten Bereichs liegt.")
                                   .arg(m_skipped));
    }
    if (!complete)
        return false;
    // Only a complete read refreshes the completers and flags the company column widths as
    // changed. The completer refresh is left out while g_mainWindow is null.
    if (g_mainWindow)
        g_mainWindow->updateCompleters();
    g_companyColumnWidthsChanged = true;
    return true;
}

bool SettingsExchangeReader::readText(QTextStream& in, QString& text, const QString* firstLine)
{
    QStringList lines;
    QString line;
    // Example: the lines "a", "b" and StringEnd give "a\nb", and StringEnd alone gives an empty
    // text. A firstLine equal to StringEnd ends the text at once.
    for (;;) {
        if (firstLine) {
            line = *firstLine;
            firstLine = nullptr;
        } else if (!readExchangeLine(in, m_line, line)) {
            return false;
        }
        if (line == StringEnd)
            break;
        lines << line;
    }
    text = lines.join(QLatin1Char('\n'));
    return true;
}

bool SettingsExchangeReader::readSections(QTextStream& in, bool restoreBackup)
{
    QString line;
    // The loop stops when the stream ends between sections. An end inside a section makes
    // readExchangeLine fail, and the whole read returns false.
    while (!in.atEnd()) {
        if (!readExchangeLine(in, m_line, line))
            return false;
        // A line that matches no token is passed over, and reading resumes at the next line.
        const QString token = line.trimmed();

        bool handled = false;
        for (const Section& section : plainSections()) {
            if (token != section.token)
                continue;
            handled = true;
            CBtSettings settings;
            for (const Value& value : section.values) {
                // Each value takes exactly one line, in table order.
                if (!readExchangeLine(in, m_line, line))
                    return false;
                switch (value.kind) {
                case Kind::Text:
                    // Text values are stored as the raw line, without trimming.
                    settings.setValue(value.key, line);
                    break;
                case Kind::Int: {
                    // An empty line where the writer has no default: the key was not stored.
                    if (value.defaultText.isEmpty() && line.trimmed().isEmpty())
                        break;
                    int number = 0;
                    // Example: tips/lastShownTip "-1" passes its check n >= -1. A number past 32
                    // bits, or one that usable refuses, is counted as skipped and the stored value
                    // is kept.
                    if (!readInt(line, number) || (value.usable && !value.usable(number)))
                        ++m_skipped;
                    else
                        settings.setValue(value.key, number);
                    break;
                }
                case Kind::Date:
                    // An empty or malformed line stores an invalid QDate, the same value the
                    // writer turns into an empty line.
                    settings.setValue(value.key, QDate::fromString(line.trimmed(), Qt::ISODate));
                    break;
                case Kind::SemicolonList:
                    // "A;B;" gives ["A","B"], and an empty line gives an empty list.
                    settings.setValue(value.key, line.split(QLatin1Char(';'), Qt::SkipEmptyParts));
                    break;
                }
            }
            // Section tokens are distinct, so the first match ends the search.
            break;
        }
        if (handled)
            continue;

        if (token == UserTexts) {
            if (!readPrintTexts(in))
                return false;
        } else if (token == CompleterTexts) {
            if (restoreBackup)
                clearAllCompleterGroups();
            if (!readCompleterTexts(in))
                return false;
        } else if (token == CompanyFormatSettings) {
            if (!readCompanyFormats(in))
                return false;
        } else if (token == Company1Columnwidths || token == Company2Columnwidths) {
            // A column width section holds one line. If any width on it is bad, the line is
            // counted as skipped and the stored widths stay.
            if (!readExchangeLine(in, m_line, line))
                return false;
            const char* key = token == Company1Columnwidths ? SettingsKeys::Company1ColumnWidths
                                                            : SettingsKeys::Company2ColumnWidths;
            QStringList widths;
            if (readColumnWidths(line, widths))
                CBtSettings::writeValue(QLatin1String(key), widths);
            else
                ++m_skipped;
        }
    }
    return true;
}

bool SettingsExchangeReader::readPrintTexts(QTextStream& in)
{
    QString line;
    for (;;) {
        // Reads group after group until UserTextsEnd. A line without the print text prefix, such
        // as the GroupEnd after a complete group, is passed over.
        if (!readExchangeLine(in, m_line, line))
            return false;
        if (line == UserTextsEnd)
            return true;
        if (!line.startsWith(PrintTextsPrefix))
            continue;
        // Only the program languages' print texts are stored; another group is read past.
        const QString group = line;
        int version = 0;
        int count = 0;
        if (!readExchangeLine(in, m_line, line))
            return false;
        // usable gathers every check: version and count must be whole ints and count must not be
        // negative. The lines are consumed even when a check fails.
        bool usable = readInt(line, version);
        if (!readExchangeLine(in, m_line, line))
            return false;
        const QString array = line;
        if (!readExchangeLine(in, m_line, line))
            return false;
        usable = readInt(line, count) && usable && count >= 0;

        // The entries the group holds, up to its count: a count beyond them
        // ends at the group's end instead of reading the rest of the file as
        // print texts.
        QList<QPair<QString, QString>> entries;
        bool sectionEnds = false;
        // Example: with a count of 2 and GroupEnd after one entry, the loop stops with usable
        // false, so an own group is counted as skipped and nothing of it is stored.
        while (entries.size() < count) {
            if (!readExchangeLine(in, m_line, line))
                return false;
            if (line == GroupEnd || line == UserTextsEnd) {
                // Meeting UserTextsEnd here also ends the whole print text section once this group
                // has been handled.
                sectionEnds = line == UserTextsEnd;
                usable = false;
                break;
            }
            QString centry;
            QString transEntry;
            // The line already read to test for the end markers becomes the first line of centry.
            if (!readText(in, centry, &line) || !readText(in, transEntry))
                return false;
            entries.append({centry, transEntry});
        }

        // Only groups of program languages are stored or counted. Other groups are read through
        // and dropped without a count.
        if (isOwnPrintTextsGroup(group)) {
            if (!usable) {
                ++m_skipped;
            } else {
                CBtSettings settings;
                settings.beginGroup(group);
                settings.setValue(QStringLiteral("version"), version);
                // Entries are written only under the array name values. Any other name stores the
                // version alone.
                if (array == QLatin1String("values")) {
                    // Without a size, beginWriteArray takes the array size from the highest index
                    // written.
                    settings.beginWriteArray(array);
                    for (int i = 0; i < entries.size(); ++i) {
                        settings.setArrayIndex(i);
                        settings.setValue(QStringLiteral("centry"), entries.at(i).first);
                        settings.setValue(QStringLiteral("transEntry"), entries.at(i).second);
                    }
                    settings.endArray();
                }
                settings.endGroup();
            }
        }
        if (sectionEnds)
            return true;
    }
}

bool SettingsExchangeReader::readCompleterTexts(QTextStream& in)
{
    CBtSettings settings;
    // List sizes are taken once the section's entries are in, whatever their order.
    QList<QPair<QString, QVariant>> sizes;
    // takeSizes runs on every exit, normal or broken off, so sizes are written only after the
    // entries they count had their chance to enter the store. Each size either passes
    // entriesPresent or is counted as skipped.
    const auto takeSizes = [&]() {
        for (const auto& size : qAsConst(sizes)) {
            if (entriesPresent(settings, size.first, size.second.toLongLong()))
                settings.setValue(size.first, size.second);
            else
                ++m_skipped;
        }
    };
    QString line;
    for (;;) {
        if (!readExchangeLine(in, m_line, line)) {
            takeSizes();
            return false;
        }
        if (line == CompleterTextsEnd) {
            takeSizes();
            return true;
        }
        // Each entry is a key line and a type line, then one value line, or for QString the lines
        // up to StringEnd.
        const QString key = line.trimmed();
        if (!readExchangeLine(in, m_line, line)) {
            takeSizes();
            return false;
        }
        const QString type = line.trimmed();
        const bool take = isSuggestionKey(key, type);

        if (type == QLatin1String("int") || type == QLatin1String("qlonglong")) {
            if (!readExchangeLine(in, m_line, line)) {
                takeSizes();
                return false;
            }
            // Only array sizes grow; ids and tab indexes stay as this installation has them.
            if (take && lastSegment(key) == QLatin1String("size")) {
                qlonglong number = 0;
                // A size must be a non-negative whole number, and an int size must also fit an
                // int. A size that does not exceed the stored one is dropped without a count: with
                // a stored size of 5 and a file size of 3, the 5 stays.
                if (!CBtSettings::wholeNumber(line, number) || number < 0 ||
                    (type == QLatin1String("int") && number > std::numeric_limits<int>::max()))
                    ++m_skipped;
                else if (number > settings.value(key, 0).toLongLong())
                    sizes.append(
                        {key, type == QLatin1String("int") ? QVariant(int(number)) : QVariant(number)});
            }
        } else if (type == QLatin1String("QString")) {
            QString text;
            if (!readText(in, text)) {
                takeSizes();
                return false;
            }
            // Texts go into the store at once, so the entry keys are there before takeSizes checks
            // them.
            if (take)
                settings.setValue(key, text);
        } else if (type == QLatin1String("bool")) {
            if (!readExchangeLine(in, m_line, line)) {
                takeSizes();
                return false;
            }
            // A bool value is stored as its trimmed text.
            if (take)
                settings.setValue(key, line.trimmed());
        } else {
            // An unknown type shows a box, but reading goes on: its one value line is passed over,
            // and the entry is not counted as skipped.
            MXVMessageBox::critical(
                nullptr, tr("Fehler"),
                tr("unbekannter Datentyp im Abschnitt Completertexte (Zeile %1).").arg(m_line));
            if (!readExchangeLine(in, m_line, line)) {
                takeSizes();
                return false;
            }
            continue;
        }
        // Keys refused by isSuggestionKey still had their value lines consumed above, which keeps
        // the reader aligned with the file.
        if (!take)
            ++m_skipped;
    }
}

bool SettingsExchangeReader::readCompanyFormats(QTextStream& in)
{
    CBtSettings settings;
    settings.beginGroup(CompanyFormatGroup);
    QString line;
    // Reads the 11 lines in formatKeys order. Each raw line goes to the store and, at the same
    // moment, to the in-memory format: a field name through companyFieldIndex, a bracket flag
    // through toBool.
    for (const FormatKey& format : formatKeys()) {
        if (!readExchangeLine(in, m_line, line))
            return false;
        settings.setValue(QLatin1String(format.key), line);
        if (format.setField)
            format.setField(companyFieldIndex(line));
        else
            format.setBrackets(toBool(line));
    }
    settings.endGroup();
    return true;
}
