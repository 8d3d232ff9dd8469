// Build-time tool: renders the icons and pictures listed in the icon map into
// the build tree and writes the resource file that bundles them.
//
//   rvz_render_icons <map> <theme folder> <own drawings folder> <output folder> <qrc file>
//
// Nothing rendered is kept in the source tree; the map and our own drawings are
// the one source of every picture in the bundle.

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// The theme's text colour, used where a drawing asks for the desktop's colour.
const char* const kTextColour = "#232629";

// One line of the icon map: the path inside the bundle, where the drawing comes from, and a size
// whose meaning depends on the path's suffix; line is kept for error messages.
struct Entry
{
    QString resourcePath;
    QString source;
    QString size;
    int line = 0;
};

// Returns false so callers can report and fail in one statement.
bool fail(const QString& message)
{
    std::fprintf(stderr, "rvz_render_icons: %s\n", qPrintable(message));
    return false;
}

// Theme drawings take their colours from the desktop through "currentColor" and
// the ColorScheme classes; QtSvg knows neither, so the colours of the theme's
// own light scheme are written in before rendering.
QByteArray fixColours(QByteArray svg)
{
    QString text = QString::fromUtf8(svg);
    QMap<QString, QString> scheme;
    static const QRegularExpression schemeRule(
        QStringLiteral("\\.ColorScheme-([A-Za-z]+)\\s*\\{\\s*color\\s*:\\s*(#[0-9A-Fa-f]{3,8})"));
    // Collects each ColorScheme class with its colour from the style rules; when a name is defined
    // twice, the later rule wins.
    for (auto it = schemeRule.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        scheme.insert(m.captured(1), m.captured(2));
    }
    static const QRegularExpression tagRule(QStringLiteral("<[^>]*currentColor[^>]*>"));
    static const QRegularExpression classRule(QStringLiteral("ColorScheme-([A-Za-z]+)"));
    QString out;
    int last = 0;
    // Copies the text piece by piece, swapping currentColor only inside tags, each using the
    // colour of its own ColorScheme class, or the text colour if it has none or the class is
    // unknown.
    for (auto it = tagRule.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString tag = m.captured(0);
        const auto cls = classRule.match(tag);
        const QString colour = cls.hasMatch() ? scheme.value(cls.captured(1), QLatin1String(kTextColour))
                                              : QString::fromLatin1(kTextColour);
        tag.replace(QLatin1String("currentColor"), colour);
        out += text.midRef(last, m.capturedStart() - last);
        out += tag;
        last = m.capturedEnd();
    }
    out += text.midRef(last);
    // Any currentColor still outside a tag, for example inside a style block, gets the text
    // colour.
    out.replace(QLatin1String("currentColor"), QLatin1String(kTextColour));
    return out.toUtf8();
}

// "file.svg{a=1,b=x y}" -> file name and the placeholder values.
bool splitSource(const QString& source, QString* file, QMap<QString, QString>* values)
{
    const int brace = source.indexOf(QLatin1Char('{'));
    if (brace < 0) {
        *file = source;
        return true;
    }
    if (!source.endsWith(QLatin1Char('}')))
        return false;
    *file = source.left(brace);
    // For "file.svg{a=1,b=x y}" the brace is at 8 and the length is 19, so mid(9, 9) gives
    // "a=1,b=x y". Empty pairs are skipped, so "{}" yields no values.
    const QString inner = source.mid(brace + 1, source.size() - brace - 2);
    for (const QString& pair : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        // Rejects a pair with no '=' and one with an empty name such as "=1".
        if (eq <= 0)
            return false;
        values->insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
    }
    return true;
}

bool loadDrawing(const Entry& e, const QString& themeDir, const QString& ownDir, QByteArray* svg)
{
    QString file;
    QMap<QString, QString> values;
    QString folder;
    if (e.source.startsWith(QLatin1String("breeze:"))) {
        // Drops the seven-character "breeze:" prefix; theme drawings take no placeholders.
        file = e.source.mid(7);
        folder = themeDir;
    } else if (e.source.startsWith(QLatin1String("own:"))) {
        if (!splitSource(e.source.mid(4), &file, &values))
            return fail(QStringLiteral("line %1: bad placeholder list in %2").arg(e.line).arg(e.source));
        folder = ownDir;
    } else {
        return fail(QStringLiteral("line %1: unknown source %2").arg(e.line).arg(e.source));
    }
    QFile in(QDir(folder).filePath(file));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("line %1: cannot read %2").arg(e.line).arg(in.fileName()));
    QString text = QString::fromUtf8(in.readAll());
    // Each value replaces its {name} in the drawing; a name that the drawing never uses changes
    // nothing.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    // A lowercase {name} that the map left unset ends the entry with an error instead of rendering
    // a broken drawing.
    if (text.contains(QRegularExpression(QStringLiteral("\\{[a-z]+\\}"))))
        return fail(QStringLiteral("line %1: placeholder left unfilled in %2").arg(e.line).arg(file));
    *svg = fixColours(text.toUtf8());
    return true;
}

// Renders the drawing centred into a w x h image, keeping its proportions.
QImage render(QSvgRenderer& renderer, int w, int h, const QColor& background)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    // Falls back to the default size when the drawing has no usable viewBox.
    QSizeF drawing = renderer.viewBoxF().size();
    if (drawing.isEmpty())
        drawing = renderer.defaultSize();
    // For a 16x8 drawing in a 48x48 image the fitted size is 48x24, drawn at (0, 12); the rest
    // keeps the background.
    const QSizeF fitted = drawing.scaled(QSizeF(w, h), Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF((w - fitted.width()) / 2, (h - fitted.height()) / 2), fitted));
    painter.end();
    return image;
}

// A Windows icon file with 32-bit images (colour with alpha, then the
// transparency mask), the form every reader understands.
QByteArray icoFile(const QList<QImage>& images)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // Icon directory header: reserved 0, type 1 for icon, then the image count.
    s << quint16(0) << quint16(1) << quint16(images.size());
    // The 6-byte header and one 16-byte entry per image come before the first image, so with four
    // images it starts at 70.
    quint32 offset = 6 + 16 * images.size();
    QList<QByteArray> bodies;
    for (const QImage& source : images) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        // Mask rows are padded to whole 32-bit words: width 24 gives 4 bytes, width 48 gives 8.
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray body;
        QDataStream b(&body, QIODevice::WriteOnly);
        b.setByteOrder(QDataStream::LittleEndian);
        // A 40-byte bitmap info header whose height counts the colour rows and the mask rows
        // together, hence 2 * h. The image size for 16x16 is 1024 + 64 = 1088 bytes.
        b << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
          << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
        // Colour rows are stored bottom-up, each pixel as blue, green, red, alpha.
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x)
                b << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                  << quint8(qAlpha(line[x]));
        }
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            QByteArray mask(maskStride, '\0');
            for (int x = 0; x < w; ++x) {
                // Only fully transparent pixels set their mask bit; x = 10 sets 0x20 in byte 1.
                if (qAlpha(line[x]) == 0)
                    mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
            }
            b.writeRawData(mask.constData(), mask.size());
        }
        // The directory entry is written once the body is built, because it needs the body's size
        // and running offset; the bodies follow all entries.
        s << quint8(w) << quint8(h) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
          << quint32(body.size()) << offset;
        offset += body.size();
        bodies.append(body);
    }
    for (const QByteArray& body : bodies)
        s.writeRawData(body.constData(), body.size());
    return out;
}

// Writes only when the content differs, so an unchanged picture keeps its time.
bool writeIfChanged(const QString& path, const QByteArray& data)
{
    QFile old(path);
    // An identical existing file is left untouched, so tools that watch file times do not rebuild.
    if (old.open(QIODevice::ReadOnly) && old.readAll() == data)
        return true;
    old.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(path));
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Only the "jpg" format gets quality 90; renderEntry passes "jpg" for jpeg paths too.
    if (qstrcmp(format, "jpg") == 0)
        writer.setQuality(90);
    // An empty array signals failure, and renderEntry checks for it.
    if (!writer.write(image))
        return {};
    return data;
}

bool renderEntry(const Entry& e, const QString& themeDir, const QString& ownDir, const QString& outDir)
{
    QByteArray svg;
    if (!loadDrawing(e, themeDir, ownDir, &svg))
        return false;
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return fail(QStringLiteral("line %1: %2 is no drawing QtSvg can read").arg(e.line).arg(e.source));

    const QString target = QDir(outDir).filePath(e.resourcePath);
    const QString suffix = QFileInfo(e.resourcePath).suffix().toLower();
    QByteArray data;
    if (suffix == QLatin1String("ico")) {
        QList<QImage> images;
        // Icon files always get 16, 24, 32 and 48 pixel images; the map's size is ignored.
        for (int px : {16, 24, 32, 48})
            images.append(render(renderer, px, px, Qt::transparent));
        data = icoFile(images);
    } else if (suffix == QLatin1String("png")) {
        bool ok = true;
        // An empty size means 32; otherwise the value must be a number from 1 to 256.
        const int px = e.size.isEmpty() ? 32 : e.size.toInt(&ok);
        if (!ok || px <= 0 || px > 256)
            return fail(QStringLiteral("line %1: bad size %2").arg(e.line).arg(e.size));
        data = encoded(render(renderer, px, px, Qt::transparent), "png");
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        const QStringList wh = e.size.split(QLatin1Char('x'));
        // Expects "WxH", for example "640x480"; a missing part reads as 0 and fails the check
        // below.
        const int w = wh.value(0).toInt(), h = wh.value(1).toInt();
        if (wh.size() != 2 || w <= 0 || h <= 0)
            return fail(QStringLiteral("line %1: a picture needs a size WxH").arg(e.line));
        // Drawn on white and stored without alpha, as JPEG keeps no transparency.
        data = encoded(render(renderer, w, h, Qt::white).convertToFormat(QImage::Format_RGB32), "jpg");
    } else {
        return fail(QStringLiteral("line %1: no renderer for %2").arg(e.line).arg(e.resourcePath));
    }
    if (data.isEmpty())
        return fail(QStringLiteral("line %1: encoding %2 failed").arg(e.line).arg(e.resourcePath));
    return writeIfChanged(target, data);
}

bool readMap(const QString& path, QList<Entry>* entries)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(path));
    QTextStream ts(&in);
    ts.setCodec("UTF-8");
    QMap<QString, int> seen;
    // The count includes blank and comment lines, so messages point at the real line in the map.
    for (int line = 1; !ts.atEnd(); ++line) {
        const QString text = ts.readLine().trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = text.split(QLatin1Char('|'));
        if (parts.size() != 3)
            return fail(QStringLiteral("%1:%2: expected three fields").arg(path).arg(line));
        Entry e{parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed(), line};
        // Refuses empty paths, absolute paths and any path containing "..", keeping every output
        // inside the output folder.
        if (e.resourcePath.isEmpty() || e.resourcePath.startsWith(QLatin1Char('/')) ||
            e.resourcePath.contains(QLatin1String("..")))
            return fail(QStringLiteral("%1:%2: bad resource path").arg(path).arg(line));
        // A repeated path fails, naming the line where it was first listed.
        if (seen.contains(e.resourcePath))
            return fail(QStringLiteral("%1:%2: %3 is already listed on line %4")
                            .arg(path)
                            .arg(line)
                            .arg(e.resourcePath)
                            .arg(seen.value(e.resourcePath)));
        seen.insert(e.resourcePath, line);
        entries->append(e);
    }
    return true;
}

QByteArray qrcFile(const QList<Entry>& entries)
{
    // Every file goes under the root prefix with its map path, HTML-escaped.
    QByteArray out = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const Entry& e : entries)
        out += "  <file>" + e.resourcePath.toHtmlEscaped().toUtf8() + "</file>\n";
    out += "</qresource>\n</RCC>\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr,
                     "usage: rvz_render_icons <map> <theme folder> <own folder> <output folder> <qrc>\n");
        return 2;
    }
    QList<Entry> entries;
    if (!readMap(args[1], &entries))
        return 1;
    bool ok = true;
    // Renders every entry even after a failure, so one run reports all bad lines; the resource
    // file is written only when all of them succeeded.
    for (const Entry& e : entries)
        ok = renderEntry(e, args[2], args[3], args[4]) && ok;
    if (!ok)
        return 1;
    // The resource file lies in the output folder, so its entries are relative to it.
    return writeIfChanged(args[5], qrcFile(entries)) ? 0 : 1;
}
