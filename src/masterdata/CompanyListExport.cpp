/*
 * Builds the company list exports. A stored setting string is parsed into lists, separator and
 * fields; the live rows of the document's two company models become separated lines or Pocket PC
 * blocks; a file chosen by the user receives them. writeCompanyList collects the whole text before
 * choosing Windows-1252 or UTF-8, while writePocketPcList encodes each line as Windows-1252 as it
 * goes. writeFile wraps either writer so that a failed write ends in one warning, and
 * exportPocketPcCompanyList chains the file question, the writing and the success box.
 */
#include "masterdata/CompanyListExport.h"

#include "common/ChosenFile.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QTextCodec>

namespace CompanyListExport {

namespace {
// Every line of both exports ends with a carriage return and a line feed.
const QByteArray kLineEnd("\r\n");

// Uses the context the field labels below are marked with, so all texts of the exports translate
// under one context.
QString tr(const char* text)
{
    return QCoreApplication::translate("CompanyListExport", text);
}

void writeLine(QIODevice* device, const QString& line)
{
    // Each line is encoded on its own and always as Windows-1252, with no UTF-8 fallback as in
    // exportFileBytes.
    device->write(toWindows1252(line));
    device->write(kLineEnd);
}
} // namespace

// Traced through parseSetting: lists 0 reads as both lists, code 44 is not among separatorCodes
// and so falls to index 0, and the columns give field indexes 0, 3, 2 and 7.
const char* const DefaultSetting = "0,44,type,company,lastname,telephone";

const QList<Field>& fields()
{
    static const QList<Field> list{{"type", QT_TRANSLATE_NOOP("CompanyListExport", "Typ")},
                                   {"firstname", QT_TRANSLATE_NOOP("CompanyListExport", "Vorname")},
                                   {"lastname", QT_TRANSLATE_NOOP("CompanyListExport", "Nachname")},
                                   {"company", QT_TRANSLATE_NOOP("CompanyListExport", "Firma")},
                                   {"street", QT_TRANSLATE_NOOP("CompanyListExport", "Straße")},
                                   {"plz", QT_TRANSLATE_NOOP("CompanyListExport", "Postleitzahl")},
                                   {"city", QT_TRANSLATE_NOOP("CompanyListExport", "Stadt")},
                                   {"telephone", QT_TRANSLATE_NOOP("CompanyListExport", "Telefon")},
                                   {"telefax", QT_TRANSLATE_NOOP("CompanyListExport", "Fax")},
                                   {"mobile", QT_TRANSLATE_NOOP("CompanyListExport", "Handy")},
                                   {"email", QT_TRANSLATE_NOOP("CompanyListExport", "Email")}};
    return list;
}

// An exact, case-sensitive match against the eleven column names, searched in order.
int fieldIndex(const QString& column)
{
    const QList<Field>& list = fields();
    for (int i = 0; i < list.size(); ++i)
        if (column == QLatin1String(list.at(i).column))
            return i;
    return -1;
}

const QList<ushort>& separatorCodes()
{
    static const QList<ushort> codes{59, 9, 124};
    return codes;
}

Options parseSetting(const QString& setting)
{
    Options options;
    // An empty setting is read as DefaultSetting, so a missing setting still gives options.
    const QString text = setting.isEmpty() ? QLatin1String(DefaultSetting) : setting;
    const QStringList parts = text.split(QLatin1Char(','));
    // A setting with one part, such as "3", leaves parsed false and every option at its start
    // value.
    if (parts.size() < 2)
        return options;
    options.parsed = true;
    options.lists = parts.at(0).toInt();
    // A first part that is not a number also reads as 0, and so as both lists.
    if (options.lists == 0)
        options.lists = PersonsList | TradesList;
    const int code = parts.at(1).toInt();
    const int separator = separatorCodes().indexOf(ushort(code));
    // The range check comes first because ushort(code) wraps: 65595 would become 59 and match, but
    // is refused here and gives index 0.
    options.separatorIndex = code >= 0 && code <= 0xffff && separator >= 0 ? separator : 0;
    // Unknown column names are dropped; known ones keep their order, and a name given twice is
    // output twice.
    for (int i = 2; i < parts.size(); ++i) {
        const int index = fieldIndex(parts.at(i));
        if (index >= 0)
            options.fieldIndexes << index;
    }
    return options;
}

QString settingText(int lists, ushort separatorCode, const QList<int>& fieldIndexes)
{
    QStringList columns;
    for (int index : fieldIndexes)
        columns << QLatin1String(fields().at(index).column);
    // Every index must be valid for fields(). With no fields the text ends in a comma, such as
    // "3,9,", which parseSetting reads back as an empty name and drops.
    return QStringLiteral("%1,%2,").arg(lists).arg(separatorCode) + columns.join(QLatin1Char(','));
}

QByteArray toWindows1252(const QString& text)
{
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1252");
    // Without the codec, text that is not in Latin-1 is marked by hand; toLatin1 yields one byte
    // per character, so index i of the text is index i of the bytes.
    if (!codec) {
        // Latin-1 is Windows-1252 for everything the files usually hold.
        QByteArray bytes = text.toLatin1();
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i).unicode() > 0xff)
                bytes[i] = '?';
        return bytes;
    }
    // IgnoreHeader keeps the codec from putting any header before the bytes.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

QByteArray exportFileBytes(const QString& text)
{
    const QByteArray bytes = toWindows1252(text);
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1252");
    const QString readBack = codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
    // The round trip shows whether a character was lost: "Straße" comes back unchanged and stays
    // Windows-1252, while a text holding "ł" comes back with "?" and is written as UTF-8.
    if (readBack == text)
        return bytes;
    return QByteArrayLiteral("\xef\xbb\xbf") + text.toUtf8();
}

QString exportLine(const QStringList& values, int listNumber, bool withListNumber, QChar separator)
{
    const QString joined = values.join(separator);
    // For values {"Max", "Bau"}, list 2, with the list number and separator ';', the line is
    // "2;Max;Bau".
    return withListNumber ? QString::number(listNumber) + separator + joined : joined;
}

QStringList rowValues(const MXVSqlTableModel* model, int row, const QList<int>& fieldIndexes)
{
    QStringList values;
    for (int index : fieldIndexes)
        values << model->dataByRow(row, QLatin1String(fields().at(index).column)).toString();
    return values;
}

bool isLiveRow(const MXVSqlTableModel* model, int row)
{
    // A category of 0, a negative one or a text that is no number all read as not live.
    return model->dataByRow(row, QStringLiteral("category")).toInt() > 0;
}

void writeCompanyList(QIODevice* device, MXVDocument* document, int lists, QChar separator,
                      const QList<int>& fieldIndexes)
{
    // The list number leads each line only when both lists are written, so that their rows can be
    // told apart.
    const bool both = (lists & PersonsList) && (lists & TradesList);
    const MXVSqlTableModel* models[2] = {document->modelCompany1(), document->modelCompany2()};
    // The encoding depends on the whole text, so it is written at once.
    QString text;
    for (int list = 0; list < 2; ++list) {
        MXVSqlTableModel* model = const_cast<MXVSqlTableModel*>(models[list]);
        // Bit (1 << list) gives PersonsList for the first model and TradesList for the second,
        // matching the list numbers 1 and 2 written.
        if (!(lists & (1 << list)) || !model)
            continue;
        model->fetchAll();
        for (int row = 0; row < model->rowCount(); ++row)
            if (isLiveRow(model, row))
                text += exportLine(rowValues(model, row, fieldIndexes), list + 1, both, separator) +
                        QLatin1String(kLineEnd);
    }
    // One write of the whole text, since its encoding is chosen only once every row is known.
    device->write(exportFileBytes(text));
}

void writePocketPcList(QIODevice* device, MXVDocument* document)
{
    // The Pocket PC file has fixed fields and always covers both lists, regardless of the stored
    // options.
    const QList<int> pocketFields{fieldIndex(QStringLiteral("type")), fieldIndex(QStringLiteral("company")),
                                  fieldIndex(QStringLiteral("lastname"))};
    MXVSqlTableModel* models[2] = {document->modelCompany1(), document->modelCompany2()};
    for (int list = 0; list < 2; ++list) {
        MXVSqlTableModel* model = models[list];
        if (!model)
            continue;
        model->fetchAll();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!isLiveRow(model, row))
                continue;
            for (const QString& value : rowValues(model, row, pocketFields))
                writeLine(device, value);
            // Each entry takes five lines: the three field values, its list number, then an empty
            // line as the end mark.
            writeLine(device, QString::number(list + 1));
            writeLine(device, QString());
        }
    }
}

QString askExportFile(QWidget* parent, const QString& caption, const QString& filter, const QString& suffix)
{
    return getSaveFileName4Purpose(parent, caption, QString(), filter, nullptr, QFileDialog::Options(),
                                   FileDialogPurposeImportExport, suffix);
}

int writeFile(QWidget* parent, const QString& fileName, const std::function<void(QIODevice*)>& writer)
{
    // The writer cannot report failure itself; only ChosenFile::write decides whether the result
    // is ok.
    const ChosenFile::Result result = ChosenFile::write(fileName, [&](QIODevice* device) {
        writer(device);
        return true;
    });
    if (!result.ok) {
        MXVMessageBox::warning(
            parent, tr("Fehler"),
            result.message(
                tr("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName))));
        return -1;
    }
    return 1;
}

} // namespace CompanyListExport

bool exportPocketPcCompanyList(QWidget* parent, MXVDocument* document)
{
    using namespace CompanyListExport;
    const QString name = askExportFile(parent, tr("Firmenliste nach Pocket PC exportieren"),
                                       tr("Export-Dateien (*.btm)"), QStringLiteral("btm"));
    // An empty name means the file question was cancelled: nothing is written and no message
    // shown.
    if (name.isEmpty())
        return false;
    if (writeFile(parent, name, [document](QIODevice* device) { writePocketPcList(device, document); }) != 1)
        return false;
    // The success box is shown only after writeFile returned 1.
    MXVMessageBox::information(parent, tr("Export"), tr("Export wurde erfolgreich abgeschlossen!"));
    return true;
}
