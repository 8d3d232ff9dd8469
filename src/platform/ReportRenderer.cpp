/*
 * Reads an XML report template into a Template, lays its bands out on pages with every field
 * resolved from ReportData, and paints those pages through any QPainter: for preview images, PDF
 * files or a printer. TemplateReader parses the file and decodes picture files once each.
 * LayoutBuilder turns the bands into per-page lists of Op in millimetres, measuring text at 300
 * dpi. The result is kept in m_layout until setReportFile or setCurrentLanguage drops it.
 * runReportToPreview rebuilds it, and the output methods call ensureLayout first, so they build it
 * on demand.
 */
#include "ReportRenderer.h"

#include "ReportData.h"
#include "platform/ImageBounds.h"
#include "platform/PlainFiles.h"
#include "platform/PlainXml.h"
#include "platform/WordBreaking.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QLineF>
#include <QMap>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRectF>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
// Text is measured at this resolution while the pages are laid out.
constexpr int kMeasureDpi = 300;
// Stand-ins for the page number and the page count until the pages are painted.
const QChar kPageToken(0xE000);
const QChar kPagesToken(0xE001);
const char* const kDefaultFont = "DejaVu Sans";

// Translates in the "ReportRenderer" context, because the helper classes in this namespace are not
// QObjects and have no tr of their own.
QString tr(const char* text)
{
    return QCoreApplication::translate("ReportRenderer", text);
}

// The function-local static holds one print dialog runner shared by every ReportRenderer;
// setPrintDialogRunner replaces it, and while it is empty runReportToPrinter shows a QPrintDialog.
ReportRenderer::PrintDialogRunner& printDialogRunner()
{
    static ReportRenderer::PrintDialogRunner runner;
    return runner;
}

// One item of a band. Coordinates are millimetres relative to the band's top left corner; rect
// serves text and images, line serves lines.
struct Element
{
    enum Kind
    {
        Text,
        Line,
        Image
    };
    Kind kind = Text;
    // The template line where the element starts, so that layout faults can name it.
    qint64 lineNumber = 0;
    QRectF rect;
    QLineF line;
    QString text;
    QMap<QString, QString> translations; // by lower-case language
    // Empty shows the element in every language; otherwise shown() compares it case-insensitively
    // with the current language.
    QString language;
    QFont font;
    int flags = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    double penWidth = 0.3;
    QColor color = Qt::black;
    QImage picture;     // a picture file, read with the template
    QString imageField; // "source.field" of a picture from the data
};

// A band with a source is placed once per row of that data source; with an empty source it is
// placed once.
struct Band
{
    double height = 0;
    QString source;
    QVector<Element> elements;
};

// The defaults are A4 portrait with margins of 20 mm on the left and 15 mm elsewhere; readReport
// overwrites them from the attributes.
struct Template
{
    QString name;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    bool landscape = false;
    QMarginsF margins = QMarginsF(20, 15, 15, 15);
    Band header;
    Band footer;
    QVector<Band> bands;
};

// One thing to draw, in millimetres from the paper's top left corner.
struct Op
{
    Element::Kind kind = Element::Text;
    QRectF rect;
    QLineF line;
    QString text;
    QFont font;
    int flags = 0;
    double penWidth = 0;
    QColor color;
    QImage picture;
};

using Page = QVector<Op>;

// Reads the template file into a Template; the first fault ends the reading.
class TemplateReader
{
public:
    // Only the file name is stored. read() does all the work, and because m_error is never
    // cleared, each reader serves one reading.
    explicit TemplateReader(const QString& fileName) : m_fileName(fileName) {}

    // Returns false with error set when the file is not a regular file or cannot be opened, when
    // the root is not <report>, on the first fault, or on an XML error; otherwise result holds the
    // template.
    bool read(Template& result, QString& error)
    {
        QFile file(m_fileName);
        // A named pipe or a device would block the reading or never end it.
        if (!isRegularFile(m_fileName) || !file.open(QIODevice::ReadOnly)) {
            error = tr("Die Berichtsvorlage %1 kann nicht geöffnet werden.")
                        .arg(QDir::toNativeSeparators(m_fileName));
            return false;
        }
        // The stream reads from the local QFile, so m_xml is used only while this call runs.
        m_xml.setDevice(&file);
        // A document type is refused before its entities could multiply the text.
        if (PlainXml::readRootElement(m_xml)) {
            if (m_xml.name() != QLatin1String("report"))
                fault(tr("Das Wurzelelement muss <report> sein."));
            else
                readReport(result);
        }
        // A plain parse error becomes the message only when no fault came first; fault itself
        // raises an error on the stream, and the m_error check keeps its own message.
        if (m_error.isEmpty() && m_xml.hasError())
            fault(m_xml.errorString());
        error = m_error;
        return m_error.isEmpty();
    }

private:
    // Only the first message is kept. raiseError puts the stream into an error state, so every
    // loop guarded by ok() or atEnd() stops after it.
    void fault(const QString& message)
    {
        if (!m_error.isEmpty())
            return;
        m_error = tr("Die Berichtsvorlage %1 ist fehlerhaft (Zeile %2): %3")
                      .arg(QDir::toNativeSeparators(m_fileName))
                      .arg(m_xml.lineNumber())
                      .arg(message);
        m_xml.raiseError(message);
    }

    // False after any fault or XML error; every reading loop tests it before the next element.
    bool ok() const { return m_error.isEmpty() && !m_xml.hasError(); }

    // A missing attribute with no fallback gives a null QString, which number() and color() use to
    // tell "absent" from "empty".
    QString attribute(const char* name, const QString& fallback = QString())
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        return attributes.hasAttribute(QLatin1String(name)) ? attributes.value(QLatin1String(name)).toString()
                                                            : fallback;
    }

    // Absent gives the fallback. Text that is not a finite number, is negative while nonNegative
    // holds, or exceeds 10000 in magnitude is a fault. For example width="-5" faults, while x="-5"
    // passes because box() reads x with nonNegative false.
    double number(const char* name, double fallback, bool nonNegative = true)
    {
        const QString text = attribute(name);
        if (text.isNull())
            return fallback;
        bool isNumber = false;
        const double value = text.trimmed().toDouble(&isNumber);
        if (!isNumber || !std::isfinite(value) || (nonNegative && value < 0) || std::fabs(value) > 10000) {
            fault(tr("ungültiger Wert \"%1\" für %2").arg(text, QLatin1String(name)));
            return fallback;
        }
        return value;
    }

    // Absent counts as false; after trimming and lower-casing only "true", "1", "false" and "0"
    // are accepted, so "yes" faults.
    bool flag(const char* name)
    {
        const QString text = attribute(name, QStringLiteral("false")).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text != QLatin1String("false") && text != QLatin1String("0"))
            fault(tr("ungültiger Wert \"%1\" für %2").arg(text, QLatin1String(name)));
        return false;
    }

    // Absent means black. Any colour name QColor accepts passes; anything else faults, which ends
    // the reading.
    QColor color()
    {
        const QString text = attribute("color");
        if (text.isNull())
            return Qt::black;
        const QColor result(text);
        if (!result.isValid())
            fault(tr("ungültiger Wert \"%1\" für %2").arg(text, QStringLiteral("color")));
        return result;
    }

    // The page size is matched case-insensitively after trimming, but the orientation must be
    // exactly "portrait" or "landscape". Margins are read in the order left, top, right, bottom.
    void readReport(Template& result)
    {
        result.name = attribute("name");
        const QString size = attribute("pageSize", QStringLiteral("A4")).trimmed().toUpper();
        static const QList<QPair<QString, QPageSize::PageSizeId>> sizes = {
            {QStringLiteral("A3"), QPageSize::A3},       {QStringLiteral("A4"), QPageSize::A4},
            {QStringLiteral("A5"), QPageSize::A5},       {QStringLiteral("LETTER"), QPageSize::Letter},
            {QStringLiteral("LEGAL"), QPageSize::Legal},
        };
        bool known = false;
        for (const auto& entry : sizes) {
            if (entry.first == size) {
                result.pageSize = QPageSize(entry.second);
                known = true;
            }
        }
        if (!known)
            fault(tr("ungültiger Wert \"%1\" für %2").arg(size, QStringLiteral("pageSize")));
        const QString orientation = attribute("orientation", QStringLiteral("portrait")).trimmed();
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            fault(tr("ungültiger Wert \"%1\" für %2").arg(orientation, QStringLiteral("orientation")));
        result.landscape = orientation == QLatin1String("landscape");
        result.margins =
            QMarginsF(number("left", 20), number("top", 15), number("right", 15), number("bottom", 15));

        // A second <pageHeader> or <pageFooter> reads into the same band again: it sets the height
        // anew and appends further elements.
        while (ok() && m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("pageHeader"))
                readBand(result.header, false);
            else if (name == QLatin1String("pageFooter"))
                readBand(result.footer, false);
            else if (name == QLatin1String("band")) {
                // The band is appended first so that readBand fills it in place.
                result.bands.append(Band());
                readBand(result.bands.last(), true);
            } else
                fault(tr("unbekanntes Element <%1>").arg(name.toString()));
        }
    }

    // Only real bands take a source; for header and footer withSource is false and any source
    // attribute is ignored.
    void readBand(Band& band, bool withSource)
    {
        band.height = number("height", 0);
        if (withSource)
            band.source = attribute("source").trimmed();
        while (ok() && m_xml.readNextStartElement()) {
            Element element;
            // The line is taken at the element's start tag, before its content is read.
            element.lineNumber = m_xml.lineNumber();
            element.language = attribute("lang").trimmed();
            const auto name = m_xml.name();
            if (name == QLatin1String("text"))
                readText(element);
            else if (name == QLatin1String("line"))
                readLine(element);
            else if (name == QLatin1String("image"))
                readImage(element);
            else
                fault(tr("unbekanntes Element <%1>").arg(name.toString()));
            // An element whose reading faulted is not kept; the loop ends at the next ok() check
            // anyway.
            if (ok())
                band.elements.append(element);
        }
    }

    // Position may be negative, size may not; every value defaults to 0.
    QRectF box()
    {
        return QRectF(number("x", 0, false), number("y", 0, false), number("width", 0), number("height", 0));
    }

    // The font family defaults to kDefaultFont and the size to 10 points, raised to at least 1, so
    // size="0.5" gives 1. Alignment defaults to left and top.
    void readText(Element& element)
    {
        element.kind = Element::Text;
        element.rect = box();
        element.font = QFont(attribute("font", QLatin1String(kDefaultFont)));
        element.font.setPointSizeF(std::max(1.0, number("size", 10)));
        element.font.setBold(flag("bold"));
        element.font.setItalic(flag("italic"));
        element.font.setUnderline(flag("underline"));
        element.wrap = flag("wrap");
        element.color = color();
        const QString align = attribute("align", QStringLiteral("left")).trimmed();
        const QString valign = attribute("valign", QStringLiteral("top")).trimmed();
        int flags = 0;
        if (align == QLatin1String("left"))
            flags |= Qt::AlignLeft;
        else if (align == QLatin1String("center"))
            flags |= Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            flags |= Qt::AlignRight;
        else
            fault(tr("ungültiger Wert \"%1\" für %2").arg(align, QStringLiteral("align")));
        if (valign == QLatin1String("top"))
            flags |= Qt::AlignTop;
        else if (valign == QLatin1String("middle"))
            flags |= Qt::AlignVCenter;
        else if (valign == QLatin1String("bottom"))
            flags |= Qt::AlignBottom;
        else
            fault(tr("ungültiger Wert \"%1\" für %2").arg(valign, QStringLiteral("valign")));
        element.flags = flags;
        // The element's own text, and translations of it in <tr lang="..."> children.
        QString text;
        // Character data and entity references are joined into the text, and each <tr> child is
        // stored under its lower-cased lang; a repeated lang replaces the earlier one.
        // readElementText consumes the </tr>, so the first EndElement seen here is the element's
        // own end tag.
        while (ok() && !m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
                text += m_xml.text();
            } else if (token == QXmlStreamReader::StartElement) {
                if (m_xml.name() != QLatin1String("tr")) {
                    fault(tr("unbekanntes Element <%1>").arg(m_xml.name().toString()));
                    break;
                }
                const QString language = attribute("lang").trimmed().toLower();
                element.translations.insert(language, m_xml.readElementText().trimmed());
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            }
        }
        element.text = text.trimmed();
    }

    // Endpoints may be negative; "width" here is the pen width in millimetres, 0.3 by default.
    void readLine(Element& element)
    {
        element.kind = Element::Line;
        element.line = QLineF(number("x1", 0, false), number("y1", 0, false), number("x2", 0, false),
                              number("y2", 0, false));
        element.penWidth = number("width", 0.3);
        element.color = color();
        // Any children of <line> are skipped unread.
        m_xml.skipCurrentElement();
    }

    // An image names exactly one of "file", decoded now, or "field", fetched from the data during
    // layout.
    void readImage(Element& element)
    {
        element.kind = Element::Image;
        element.rect = box();
        const QString file = attribute("file");
        element.imageField = attribute("field").trimmed();
        // Both given or both missing is the same fault.
        if (file.isEmpty() == element.imageField.isEmpty()) {
            fault(tr("ein Bild braucht entweder \"file\" oder \"field\""));
            return;
        }
        if (!file.isEmpty()) {
            // The file is resolved against the template's directory: for a template in /r,
            // "img/logo.png" gives /r/img/logo.png and "../x.png" gives /x.png after cleanPath.
            const QString path = QDir::cleanPath(QFileInfo(m_fileName).absoluteDir().absoluteFilePath(file));
            element.picture = picture(path);
            if (element.picture.isNull()) {
                fault(tr("das Bild %1 kann nicht geladen werden").arg(QDir::toNativeSeparators(path)));
                return;
            }
        }
        m_xml.skipCurrentElement();
    }

    // Each picture file is decoded once; every element that names it shares
    // the decoded picture. A picture larger than the decode bound is not read.
    QImage picture(const QString& path)
    {
        const auto known = m_pictures.constFind(path);
        if (known != m_pictures.constEnd())
            return *known;
        QImage image;
        // Only regular files are read. m_decodes counts each decode attempted, even one that
        // fails, and a null result is not cached.
        if (isRegularFile(path)) {
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true);
            if (!beyondDecodeBound(reader.size())) {
                image = reader.read();
                ++m_decodes;
            }
        }
        if (!image.isNull())
            m_pictures.insert(path, image);
        return image;
    }

public:
    // The number of picture decodes during this reading; runReportToPreview keeps it in
    // Layout::pictureFiles.
    int decodedPictures() const { return m_decodes; }

private:
    QString m_fileName;
    QXmlStreamReader m_xml;
    QString m_error;
    QHash<QString, QImage> m_pictures;
    int m_decodes = 0;
};

} // namespace

// Everything painting needs: the template, for page size, orientation and name, and each page's
// list of ops. It is built only by runReportToPreview, and only a complete build is stored.
struct ReportRenderer::Layout
{
    Template report;
    QVector<Page> pages;
    int pictureFiles = 0;
};

namespace {

// Lays the template's bands out on pages and resolves every field.
class LayoutBuilder
{
public:
    // m_measure is a 1×1 image that only lends its resolution to font metrics and painters. 300 /
    // 25.4 × 1000 rounds to 11811 dots per metre, so text is measured in 300 dpi pixels.
    LayoutBuilder(const QString& fileName, const Template& report, const ReportData* data,
                  const QString& language)
        : m_fileName(fileName), m_report(report), m_data(data), m_language(language),
          m_measure(1, 1, QImage::Format_RGB32)
    {
        const int dotsPerMeter = qRound(kMeasureDpi / kMmPerInch * 1000);
        m_measure.setDotsPerMeterX(dotsPerMeter);
        m_measure.setDotsPerMeterY(dotsPerMeter);
    }

    // Places header and footer once, then each band once or once per data row, starting a new page
    // where a band does not fit. On success every page gets the header ops before its own and the
    // footer ops after them.
    bool build(QVector<Page>& pages, QString& error)
    {
        const QSizeF paper = paperSize(m_report);
        const double left = m_report.margins.left();
        // The y where the footer begins and the bands must end: for A4 portrait with a 15 mm
        // bottom margin and a 10 mm footer, 297 - 15 - 10 = 272.
        const double bottom = paper.height() - m_report.margins.bottom() - m_report.footer.height;

        Page headerOps;
        Page footerOps;
        // A header that grows (a long wrapped text) pushes the bands down.
        const double top = m_report.margins.top() +
                           placeBand(m_report.header, QString(), 0, left, m_report.margins.top(), headerOps);
        placeBand(m_report.footer, QString(), 0, left, bottom, footerOps);

        pages.clear();
        pages.append(Page());
        double y = top;
        for (const Band& band : m_report.bands) {
            if (!m_error.isEmpty())
                break;
            // A source unknown to the data, or any source when there is no data, is a fault with
            // no line number; a source with 0 rows places nothing.
            int rows = 1;
            if (!band.source.isEmpty()) {
                rows = m_data ? m_data->rowCount(band.source) : -1;
                if (rows < 0) {
                    faultAt(0, tr("unbekannte Datenquelle \"%1\"").arg(band.source));
                    break;
                }
            }
            for (int row = 0; row < rows && m_error.isEmpty(); ++row) {
                Page ops;
                // Each row is laid out at y = 0 and shifted once its page and position are known.
                const double height = placeBand(band, band.source, row, left, 0, ops);
                // A band that does not fit goes to the next page, unless it
                // starts a page already (then it is cut at the bottom).
                if (y + height > bottom + 1e-6 && y > top + 1e-6) {
                    pages.append(Page());
                    y = top;
                }
                for (Op& op : ops) {
                    op.rect.translate(0, y);
                    op.line.translate(0, y);
                    pages.last().append(op);
                }
                y += height;
            }
        }
        // After a fault, pages holds a partial layout; runReportToPreview discards it.
        if (!m_error.isEmpty()) {
            error = m_error;
            return false;
        }
        // The order fixes the paint order: header first, footer last.
        for (Page& page : pages)
            page = headerOps + page + footerOps;
        return true;
    }

    // Millimetres, swapped for landscape: A4 gives 210 × 297 in portrait and 297 × 210 in
    // landscape.
    static QSizeF paperSize(const Template& report)
    {
        const QSizeF size = report.pageSize.size(QPageSize::Millimeter);
        return report.landscape ? size.transposed() : size;
    }

private:
    // Only the first fault is kept. A line number of 0 marks a fault that belongs to no element,
    // such as an unknown band source, and leaves the line out of the message.
    void faultAt(qint64 lineNumber, const QString& message)
    {
        if (!m_error.isEmpty())
            return;
        if (lineNumber > 0)
            m_error = tr("Die Berichtsvorlage %1 ist fehlerhaft (Zeile %2): %3")
                          .arg(QDir::toNativeSeparators(m_fileName))
                          .arg(lineNumber)
                          .arg(message);
        else
            m_error = tr("Die Berichtsvorlage %1 ist fehlerhaft: %2")
                          .arg(QDir::toNativeSeparators(m_fileName), message);
    }

    bool shown(const Element& element) const
    {
        return element.language.isEmpty() || element.language.compare(m_language, Qt::CaseInsensitive) == 0;
    }

    // Splits "source.field"; false when it has no point.
    static bool splitField(const QString& name, QString& source, QString& field)
    {
        // The first dot splits, so "a.b.c" gives "a" and "b.c"; ".x", "x." and a name without a
        // dot are refused.
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot <= 0 || dot == name.size() - 1)
            return false;
        source = name.left(dot);
        field = name.mid(dot + 1);
        return true;
    }

    // A field of the band's own source takes the current row, any other source row 0: in a band
    // over "items" at row 3, {items.name} reads row 3 and {customer.name} row 0.
    int rowFor(const QString& source, const QString& bandSource, int bandRow) const
    {
        return source == bandSource ? bandRow : 0;
    }

    // Uses the translation for the lower-cased current language, or else the element's text. "{{"
    // and "}}" give single braces, and a lone "}" stays as it is. {page} and {pages} become tokens
    // that paintPage replaces, {date} becomes today's date, and any other name must be
    // source.field. Example: "Sum: {{{orders.sum}}}" gives "Sum: {" + value + "}".
    QString resolve(const Element& element, const QString& bandSource, int bandRow)
    {
        const QString text = element.translations.value(m_language.toLower(), element.text);
        QString out;
        out.reserve(text.size());
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('}')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}'))
                    ++i;
                out += c;
                continue;
            }
            if (c != QLatin1Char('{')) {
                out += c;
                continue;
            }
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
                out += c;
                ++i;
                continue;
            }
            // The name runs to the next '}' and is trimmed, so "{ page }" equals "{page}" and a
            // name can never contain '}'.
            const int end = text.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0) {
                faultAt(element.lineNumber, tr("nicht geschlossene Klammer \"{\""));
                return QString();
            }
            const QString name = text.mid(i + 1, end - i - 1).trimmed();
            i = end;
            if (name == QLatin1String("page")) {
                out += kPageToken;
            } else if (name == QLatin1String("pages")) {
                out += kPagesToken;
            } else if (name == QLatin1String("date")) {
                // Day, month and four-digit year with leading zeros, taken when the layout is
                // built.
                out += QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
            } else {
                QString source;
                QString field;
                QString value;
                if (!splitField(name, source, field) || !m_data) {
                    faultAt(element.lineNumber, tr("unbekanntes Feld {%1}").arg(name));
                    return QString();
                }
                const int rows = m_data->rowCount(source);
                if (rows < 0) {
                    faultAt(element.lineNumber, tr("unbekannte Datenquelle \"%1\"").arg(source));
                    return QString();
                }
                // When the source has no such row, for example a source with 0 rows, the value
                // stays empty and the field is not checked.
                const int row = rowFor(source, bandSource, bandRow);
                if (row < rows && !m_data->text(source, row, field, value)) {
                    faultAt(element.lineNumber, tr("unbekanntes Feld {%1}").arg(name));
                    return QString();
                }
                out += value;
            }
        }
        return out;
    }

    // A file picture comes from the element itself. A field picture is fetched for the row rowFor
    // chooses, and is null when that row does not exist, so placeBand leaves the element out.
    QImage pictureFor(const Element& element, const QString& bandSource, int bandRow)
    {
        if (element.imageField.isEmpty())
            return element.picture;
        QString source;
        QString field;
        QImage picture;
        if (!splitField(element.imageField, source, field) || !m_data) {
            faultAt(element.lineNumber, tr("unbekanntes Feld {%1}").arg(element.imageField));
            return picture;
        }
        const int rows = m_data->rowCount(source);
        if (rows < 0) {
            faultAt(element.lineNumber, tr("unbekannte Datenquelle \"%1\"").arg(source));
            return picture;
        }
        const int row = rowFor(source, bandSource, bandRow);
        if (row >= rows)
            return picture;
        // A picture of a row that many bands show (a logo on every row of a
        // list) is read and decoded once.
        const QString key = element.imageField + QLatin1Char('#') + QString::number(row);
        const auto known = m_fieldPictures.constFind(key);
        if (known != m_fieldPictures.constEnd())
            return *known;
        // A failed fetch faults and is not cached.
        if (!m_data->image(source, row, field, picture))
            faultAt(element.lineNumber, tr("unbekanntes Feld {%1}").arg(element.imageField));
        else
            m_fieldPictures.insert(key, picture);
        return picture;
    }

    // Measures in 300 dpi pixels inside a box of the element's width and practically unlimited
    // height (1e7 px), then converts back: a 50 mm box is about 590.6 px wide.
    double textHeight(const Op& op) const
    {
        const double pxPerMm = kMeasureDpi / kMmPerInch;
        const QFontMetricsF metrics(op.font, const_cast<QImage*>(&m_measure));
        QString text = op.text;
        // Each page token is measured as three digits, which keeps room for page numbers up to
        // 999.
        text.replace(kPageToken, QStringLiteral("999")).replace(kPagesToken, QStringLiteral("999"));
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, op.rect.width() * pxPerMm, 1e7), op.flags, text);
        return bounds.height() / pxPerMm;
    }

    // The text of a wrapped element with every word wider than its box broken
    // inside it, so that the word stays in its box.
    QString wideWordsBroken(const Op& op)
    {
        QPainter painter(&m_measure);
        painter.setFont(op.font);
        // The width is cut to whole pixels: 50 mm gives 590.
        const int width = int(op.rect.width() * kMeasureDpi / kMmPerInch);
        return WordBreaking::wideWordsBroken(&painter, op.text, width, op.flags);
    }

    // Resolves a band's elements at (left, top); returns the band's height,
    // grown where a wrapped text needs more room. What lies below a text that
    // grows moves down with it, so that the two do not overlap.
    double placeBand(const Band& band, const QString& bandSource, int bandRow, double left, double top,
                     Page& ops)
    {
        // The template extent of each placed element, in band coordinates; placed and ops are
        // appended together, so index i names the same element in both.
        struct Placed
        {
            double top = 0;    // as the template places it
            double bottom = 0; // as the template places it
            double growth = 0; // the room a wrapped text needs beyond its height
        };
        QVector<Placed> placed;
        for (const Element& element : band.elements) {
            if (!m_error.isEmpty())
                break;
            // An element of another language takes no room and pushes nothing down.
            if (!shown(element))
                continue;
            Op op;
            op.kind = element.kind;
            op.color = element.color;
            op.rect = element.rect.translated(left, top);
            Placed at;
            at.top = element.rect.y();
            at.bottom = element.rect.y() + element.rect.height();
            switch (element.kind) {
            case Element::Text:
                op.text = resolve(element, bandSource, bandRow);
                op.font = element.font;
                op.flags = element.flags | (element.wrap ? int(Qt::TextWordWrap) : 0);
                // Only wrapped texts grow; an unwrapped text keeps its box height.
                if (element.wrap) {
                    op.text = wideWordsBroken(op);
                    const double needed = textHeight(op);
                    // A box 8 mm high whose text needs 14.2 mm gets growth 6.2 and a box 14.2 mm
                    // high.
                    if (needed > op.rect.height()) {
                        at.growth = needed - op.rect.height();
                        op.rect.setHeight(needed);
                    }
                }
                break;
            case Element::Line:
                op.line = element.line.translated(left, top);
                op.penWidth = element.penWidth;
                at.top = std::min(element.line.y1(), element.line.y2());
                at.bottom = std::max(element.line.y1(), element.line.y2());
                break;
            case Element::Image:
                op.picture = pictureFor(element, bandSource, bandRow);
                // The continue skips both appends, so a missing picture leaves ops and placed in
                // step.
                if (op.picture.isNull())
                    continue;
                break;
            }
            ops.append(op);
            placed.append(at);
        }
        // Each element moves down by the growth of the texts above it (and
        // by what moved those), in the order of their places.
        QVector<double> shift(placed.size(), 0.0);
        // Sorting by template top makes the growing texts above an element come before it;
        // stable_sort keeps document order for equal tops.
        QVector<int> order(placed.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&placed](int a, int b) { return placed.at(a).top < placed.at(b).top; });
        // The band keeps at least its template height.
        double height = band.height;
        // Each element moves by the largest shift plus growth of any growing text that ends at or
        // above its top. Example: A at 0–8 grows by 6, so text C at 10–15 moves by 6; C grows by
        // 4, so D at 20–25 moves by max(6, 6 + 4) = 10.
        for (int i : qAsConst(order)) {
            for (int j : qAsConst(order)) {
                if (j != i && placed.at(j).growth > 0 && placed.at(j).bottom <= placed.at(i).top + 1e-6)
                    shift[i] = std::max(shift.at(i), shift.at(j) + placed.at(j).growth);
            }
            // Both are moved; only the one that matches the op's kind is drawn.
            ops[i].rect.translate(0, shift.at(i));
            ops[i].line.translate(0, shift.at(i));
            // Continuing the example, D ends at 25 + 10 = 35, so a 30 mm band becomes 35 mm high.
            height = std::max(height, placed.at(i).bottom + shift.at(i) + placed.at(i).growth);
        }
        return height;
    }

    QString m_fileName;
    const Template& m_report;
    const ReportData* m_data;
    QString m_language;
    QImage m_measure;
    QString m_error;
    QHash<QString, QImage> m_fieldPictures; // "source.field#row"
};

} // namespace

ReportRenderer::ReportRenderer(QObject* parent) : QObject(parent) {}

ReportRenderer::~ReportRenderer() = default;

// The layout is dropped so that the next output reads the new template.
void ReportRenderer::setReportFile(const QString& fileName)
{
    m_reportFile = fileName;
    m_layout.reset();
}

// The layout is dropped, since language picks both elements and translations.
void ReportRenderer::setCurrentLanguage(const QString& language)
{
    m_language = language;
    m_layout.reset();
}

// The runner is shared by every ReportRenderer, not stored per instance.
void ReportRenderer::setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

// Stores the message and returns false, so callers can write "return fail(...)".
bool ReportRenderer::fail(const QString& message)
{
    m_error = message;
    return false;
}

// Always rereads the template. On any failure m_layout stays empty and m_error holds the message;
// the layout is stored only when reading and layout both succeed.
bool ReportRenderer::runReportToPreview()
{
    m_error.clear();
    m_layout.reset();
    if (m_reportFile.isEmpty())
        return fail(tr("Es ist keine Berichtsvorlage angegeben."));
    auto layout = std::make_unique<Layout>();
    QString error;
    TemplateReader reader(m_reportFile);
    if (!reader.read(layout->report, error))
        return fail(error);
    layout->pictureFiles = reader.decodedPictures();
    LayoutBuilder builder(m_reportFile, layout->report, m_data, m_language);
    if (!builder.build(layout->pages, error))
        return fail(error);
    m_layout = std::move(layout);
    return true;
}

// Reuses the stored layout; without one it builds it, so output after a setter rereads the
// template.
bool ReportRenderer::ensureLayout()
{
    return m_layout ? true : runReportToPreview();
}

// Like the other accessors, this gives an empty result while no layout is stored.
int ReportRenderer::pictureFilesDecoded() const
{
    return m_layout ? m_layout->pictureFiles : 0;
}

int ReportRenderer::pageCount() const
{
    return m_layout ? m_layout->pages.size() : 0;
}

QSizeF ReportRenderer::pageSizeMm() const
{
    return m_layout ? LayoutBuilder::paperSize(m_layout->report) : QSizeF();
}

QString ReportRenderer::reportName() const
{
    return m_layout ? m_layout->report.name : QString();
}

// Paints one page, scaling millimetres by pixelsPerMm. A page outside 0..pageCount()-1 or a
// missing layout paints nothing. The page tokens become the 1-based page number and the page
// count, and save/restore leaves the caller's painter state unchanged.
void ReportRenderer::paintPage(QPainter& painter, int page, double pixelsPerMm) const
{
    if (!m_layout || page < 0 || page >= m_layout->pages.size())
        return;
    const auto px = [pixelsPerMm](const QRectF& mm) {
        return QRectF(mm.x() * pixelsPerMm, mm.y() * pixelsPerMm, mm.width() * pixelsPerMm,
                      mm.height() * pixelsPerMm);
    };
    const QString pageText = QString::number(page + 1);
    const QString pagesText = QString::number(m_layout->pages.size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Op& op : m_layout->pages.at(page)) {
        switch (op.kind) {
        case Element::Text: {
            QString text = op.text;
            text.replace(kPageToken, pageText).replace(kPagesToken, pagesText);
            painter.setFont(op.font);
            painter.setPen(op.color);
            painter.drawText(px(op.rect), op.flags, text);
            break;
        }
        case Element::Line: {
            QPen pen(op.color);
            // The pen is at least one pixel wide: 0.3 mm is about 3.5 px at 300 dpi, but at 2 px
            // per mm it would be 0.6 and becomes 1.
            pen.setWidthF(std::max(op.penWidth * pixelsPerMm, 1.0));
            painter.setPen(pen);
            painter.drawLine(QLineF(op.line.p1() * pixelsPerMm, op.line.p2() * pixelsPerMm));
            break;
        }
        case Element::Image: {
            // The picture keeps its proportions, centred in its box.
            const QRectF box = px(op.rect);
            // A 400 × 200 picture in a 100 × 100 box is drawn at 100 × 50, offset 25 down.
            QSizeF size = QSizeF(op.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.x() + (box.width() - size.width()) / 2,
                                box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
            painter.drawImage(target, op.picture);
            break;
        }
        }
    }
    painter.restore();
}

// Without a layout the size is empty, so the image is null and is returned unpainted. Otherwise it
// is filled white and carries its dpi as dots per metre.
QImage ReportRenderer::pageImage(int page, int dpi) const
{
    const QSizeF mm = pageSizeMm();
    const double pxPerMm = dpi / kMmPerInch;
    QImage image(qRound(mm.width() * pxPerMm), qRound(mm.height() * pxPerMm), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int dotsPerMeter = qRound(pxPerMm * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, pxPerMm);
    return image;
}

// Builds the layout if needed. Resolution is m_printResolution when positive, else 300 dpi, and
// zero margins put the painter's origin at the paper's corner.
bool ReportRenderer::runReportToPDF(const QString& fileName)
{
    if (!ensureLayout())
        return false;
    QPdfWriter writer(fileName);
    writer.setCreator(QCoreApplication::applicationName());
    writer.setTitle(m_layout->report.name);
    writer.setResolution(m_printResolution > 0 ? m_printResolution : kMeasureDpi);
    writer.setPageSize(m_layout->report.pageSize);
    writer.setPageOrientation(m_layout->report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(
            tr("Die PDF-Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName)));
    // The scale follows the resolution the writer actually uses.
    const double pxPerMm = writer.resolution() / kMmPerInch;
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        paintPage(painter, page, pxPerMm);
    }
    painter.end();
    // A file missing or left empty after painting counts as failed; QFileInfo gives size 0 for a
    // missing file.
    if (QFileInfo(fileName).size() <= 0)
        return fail(
            tr("Die PDF-Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName)));
    return true;
}

// At least one copy is printed. A cancelled dialog returns false without calling fail, so m_error
// is not set by it.
bool ReportRenderer::runReportToPrinter(int copies, bool showDialog, QWidget* parent)
{
    if (!ensureLayout())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(m_printResolution);
    printer.setCopyCount(std::max(1, copies));
    printer.setDocName(m_layout->report.name);
    printer.setPageSize(m_layout->report.pageSize);
    printer.setPageOrientation(m_layout->report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    if (showDialog) {
        bool accepted = false;
        // A runner set through setPrintDialogRunner takes the place of the stock dialog.
        if (printDialogRunner()) {
            accepted = printDialogRunner()(&printer, parent);
        } else {
            QPrintDialog dialog(&printer, parent);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(tr("Der Bericht kann nicht gedruckt werden: der Drucker ist nicht bereit."));
    // With the whole paper as page, the painter's origin is the paper's corner.
    const double pxPerMm = printer.resolution() / kMmPerInch;
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        paintPage(painter, page, pxPerMm);
    }
    painter.end();
    return true;
}
