// The photo annex after a four-column table: the photos linked to the listed
// deficiencies, then the deficiency photos that belong to none, grouped by
// orientation into pages of one to four photos with their captions.
#include "print/lists/CBtTablePrintout.h"

#include "common/SqlErrorBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
// Strictly taller than wide; a square photo counts as landscape.
bool isPortrait(const PrintPhoto& photo)
{
    return photo.width < photo.height;
}

// The translated marker that ends a caption cut for lack of room.
QString usw()
{
    return QCoreApplication::translate("CBtTablePrintout", "usw...");
}

// A caption box of a portrait column: measured height cut to the limit, grown
// by what the image leaves unused in its box, never above the full height.
int columnCaptionHeight(int full, int limit, int unused)
{
    // Example: full 120, limit 80, unused 30 gives min(120, 110) = 110; a negative unused gives
    // the plain limit of 80.
    if (full <= limit)
        return full;
    return std::min(full, limit + std::max(0, unused));
}
} // namespace

// One photo of an annex page, loaded for painting.
struct CBtTablePrintout::AnnexPhoto
{
    // A null image when loading failed; the two caption texts then stay empty.
    QImage image;
    // Built with joinLines from the five caption cells; used for captions beside an image and in
    // single-column boxes.
    QString lines; // the caption as lines
    // Built with dfcyCaptionText; its "$" line marks the block that drawSplitCaptionInBox always
    // keeps.
    QString split; // the caption with its kept block
    // True only when loadAnnexPhoto found a decodable image; callers skip the caption otherwise.
    bool loaded = false;
};

// The photo area of an annex page.
struct CBtTablePrintout::AnnexArea
{
    // Filled by annexArea: L and W are the left margin and printable width; T and Ha are the top
    // and height left under the title; B is the last usable pixel row.
    int L = 0, W = 0, T = 0, Ha = 0, B = 0;
    // uH, hH, uW and hW copy cellUnit; g and gh are 30 percent of uH and hH. K is set by the page
    // painters to five text lines and caps split captions.
    int uH = 0, hH = 0, uW = 0, hW = 0, g = 0, gh = 0, K = 0;
    // One past the last usable column, so right() minus an image width puts that image flush
    // right.
    int right() const { return L + W; }
    // T to B inclusive across the printable width; images and captions are moved or cut to stay
    // inside it.
    QRect body;
};

// Each loop step takes the photo at the front and looks ahead at most three photos; a position
// past the end counts as neither portrait nor landscape, so a group always ends at the list end.
// Codes below 10 start with a landscape photo and codes from 10 up start with a portrait one.
// Example: landscape, portrait, portrait, landscape, landscape gives {5,3} and then {2,2}. Every
// count is at least 1, so the loop ends.
QList<CBtTablePrintout::AnnexGroup> CBtTablePrintout::annexGroups(const QList<PrintPhoto>& photos)
{
    QList<AnnexGroup> groups;
    int at = 0;
    const int n = photos.size();
    // Both tests return false past the end, so a lone photo at the end gets a one-photo group.
    const auto portrait = [&](int i) { return i < n && isPortrait(photos.at(i)); };
    const auto landscape = [&](int i) { return i < n && !isPortrait(photos.at(i)); };
    while (at < n) {
        AnnexGroup group;
        if (landscape(at)) {
            if (landscape(at + 1))
                group = landscape(at + 2) ? AnnexGroup{4, 3} : AnnexGroup{2, 2};
            else if (portrait(at + 1))
                group = portrait(at + 2) ? AnnexGroup{5, 3} : AnnexGroup{3, 2};
            else
                group = {1, 1};
        } else if (landscape(at + 1)) {
            group = {12, 2};
        } else if (!portrait(at + 1)) {
            group = {10, 1};
        } else if (landscape(at + 2)) {
            group = {14, 3};
        } else if (!portrait(at + 2)) {
            group = {11, 2};
        } else {
            group = portrait(at + 3) ? AnnexGroup{15, 4} : AnnexGroup{13, 3};
        }
        groups.append(group);
        at += group.count;
    }
    return groups;
}

// Fills cellUnit from the body font when it was never set, because the annex layouts measure their
// gaps in these units. The title is drawn bold and four points larger. The result is the title
// height plus two unit heights, and the caller takes this off the photo area. The body font is
// restored before returning.
int CBtTablePrintout::drawAnnexTitle(QPainter* painter, const QString& annexTitle, bool measuringOnly)
{
    if (cellUnit[0] == 0) {
        painter->setFont(bodyFont);
        const QRect unit = textExtent(painter, TextUnit);
        cellUnit[0] = unit.height();
        cellUnit[1] = int(unit.height() * 0.5);
        cellUnit[2] = unit.width();
        cellUnit[3] = int(unit.width() * 0.5);
    }
    QFont font = bodyFont;
    font.setWeight(75);
    font.setPointSize(bodyFont.pointSize() + 4);
    painter->setFont(font);
    const QRect extent = textExtent(painter, annexTitle);
    if (!measuringOnly)
        drawTextLine(painter, QRect(leftMarginPx, contentTop, printableWidth, extent.height()), annexTitle);
    painter->setFont(bodyFont);
    return extent.height() + 2 * cellUnit[0];
}

int CBtTablePrintout::printAnnex(QPainter* painter, const QString& annexTitle, int which, bool measuringOnly)
{
    // The first pass numbers related photos by relation. Resetting photoNumber for the unrelated
    // set makes their numbers continue after relatedPhotoCount.
    const QMap<int, QList<PrintPhoto>>& map = which == 1 ? relatedPhotos : unrelatedPhotos;
    if (which == 2)
        photoNumber = 0;
    if (map.isEmpty())
        return 0;
    QList<PrintPhoto> photos;
    // Flattened in ascending key order, each key's list keeping its own order; the groups are cut
    // from this sequence.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        photos += it.value();

    int pages = 0;
    int at = 0;
    for (const AnnexGroup& group : annexGroups(photos)) {
        ++pages;
        const QList<PrintPhoto> page = photos.mid(at, group.count);
        at += group.count;
        // Measuring only counts the pages and loads nothing, so a measuring pass costs no database
        // reads.
        if (measuringOnly)
            continue;
        newPage(painter);
        drawHeader(painter);
        ++currentPage;
        // Only the first annex page carries the title; later pages give the whole content height
        // to photos.
        const int titleHeight = pages == 1 ? drawAnnexTitle(painter, annexTitle, false) : 0;
        if (group.code < 10)
            paintLandscapeFirstPage(painter, group.code, page, page.last().type, titleHeight, which);
        else
            paintPortraitFirstPage(painter, group.code, page, page.last().type, titleHeight, which);
        resetClip(painter);
        drawFooter(painter);
    }
    return pages;
}

// Both measuring passes must run before painting so the total page count is known. The second pass
// also resets photoNumber.
int CBtTablePrintout::annexTotalPages(QPainter* painter)
{
    return printAnnex(painter, CBtTexts::text(85), 1, true) +
           printAnnex(painter, CBtTexts::text(86), 2, true);
}

// Related photos go first: the unrelated captions number on from relatedPhotoCount. annexBoxes is
// emptied so it holds only this print's boxes.
void CBtTablePrintout::paintAnnexes(QPainter* painter)
{
    annexBoxes.clear();
    printAnnex(painter, CBtTexts::text(85), 1, false);
    printAnnex(painter, CBtTexts::text(86), 2, false);
}

CBtTablePrintout::AnnexArea CBtTablePrintout::annexArea(int titleHeight) const
{
    AnnexArea a;
    a.L = leftMarginPx;
    a.W = printableWidth;
    a.T = contentTop + titleHeight;
    a.Ha = contentHeight - titleHeight;
    a.B = contentTop + contentHeight - 1;
    a.uH = cellUnit[0];
    a.hH = cellUnit[1];
    a.uW = cellUnit[2];
    a.hW = cellUnit[3];
    a.g = int(a.uH * 0.3);
    a.gh = int(a.hH * 0.3);
    a.body = QRect(leftMarginPx, a.T, printableWidth, a.B - a.T + 1);
    return a;
}

// Every photo gets an entry, loaded or not, so index i always matches the i-th photo of the page
// group.
QList<CBtTablePrintout::AnnexPhoto> CBtTablePrintout::loadAnnexPhotos(const QList<PrintPhoto>& photos,
                                                                      int which)
{
    QList<AnnexPhoto> loaded;
    for (const PrintPhoto& photo : photos) {
        AnnexPhoto one;
        QList<PrintTextCell> cells;
        one.loaded = loadAnnexPhoto(photo.id, one.image, cells, which);
        if (one.loaded) {
            one.lines = joinLines(cells);
            one.split = dfcyCaptionText(cells, false);
        }
        loaded.append(one);
    }
    return loaded;
}

// --- photos and captions ------------------------------------------------------------------

bool CBtTablePrintout::loadAnnexPhoto(int photoId, QImage& image, QList<PrintTextCell>& cells, int which)
{
    // Without an open database the photo stays unloaded and its page position shows nothing.
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen())
        return false;
    QSqlQuery query(*db);
    query.prepare(QStringLiteral(
        "SELECT entry_photo.relation_id, entry_photo.type, entry_photo.caption, entry_photo.date, "
        "company.type as ftype, company.firstname, company.lastname, company.company, company.street, "
        "company.plz, company.city, company.telephone, company.telefax, company.mobile, company.email, "
        "image.image, entry_progress.description, entry_progress.image_cnt FROM entry_photo, company, image "
        "ON company.id=entry_photo.company_id AND image.id=entry_photo.photo_image_id LEFT JOIN "
        "entry_progress ON entry_photo.relation_id=entry_progress.id WHERE entry_photo.id=:id"));
    query.bindValue(QStringLiteral(":id"), photoId);
    query.exec();
    showSqlError(query.lastError(), QStringLiteral("CBtPrintoutReport"), QStringLiteral("getDfcyImage"),
                 2364);
    // The first query returns a row only when the photo's company exists. When no row comes back,
    // or the image does not decode, the second query looks for photos whose company is null or
    // missing; that path never adds a company line.
    bool withCompany = query.next();
    if (withCompany) {
        image = MXVDocument::decodeStoredImage(query.value(QStringLiteral("image")).toByteArray());
        withCompany = !image.isNull();
    }
    if (!withCompany) {
        query.prepare(QStringLiteral(
            "SELECT entry_photo.relation_id, entry_photo.type, entry_photo.caption, entry_photo.date, "
            "image.image, entry_progress.description, entry_progress.image_cnt FROM entry_photo, image ON "
            "image.id=entry_photo.photo_image_id LEFT JOIN entry_progress ON "
            "entry_photo.relation_id=entry_progress.id WHERE entry_photo.id=:id AND (entry_photo.company_id "
            "IS NULL OR NOT EXISTS (SELECT * FROM company where company.id=entry_photo.company_id))"));
        query.bindValue(QStringLiteral(":id"), photoId);
        query.exec();
        showSqlError(query.lastError(), QStringLiteral("CBtPrintoutReport"), QStringLiteral("getDfcyImage"),
                     2456);
        if (query.next())
            image = MXVDocument::decodeStoredImage(query.value(QStringLiteral("image")).toByteArray());
        if (image.isNull()) {
            // Leaves a null image for the caller, which treats the photo as not loaded.
            image = QImage();
            return false;
        }
    }

    // Consecutive photos of one relation count 1, 2, …; a new relation restarts at 1. Example:
    // relations 7, 7, 9 number 1, 2, 1. Relation ids below 1 only count up. The counter lives in
    // members, so numbering depends on the order of loads.
    const int relationId = query.value(QStringLiteral("relation_id")).toInt();
    if (relationId < 1 || relationId == lastRelationId) {
        ++photoNumber;
    } else {
        photoNumber = 1;
        lastRelationId = relationId;
    }

    QString number;
    // Related photos show their number within the relation and the progress entry's image count.
    // Unrelated ones show a running number after all related photos. Example: 5 related and 3
    // unrelated give "6" to "8" of 8.
    if (which == 1) {
        number = CBtTexts::text(84)
                     .replace(QLatin1String("%1"), QString::number(photoNumber))
                     .replace(QLatin1String("%2"), fieldText(query, "image_cnt"));
    } else {
        number = CBtTexts::text(35)
                     .replace(QLatin1String("%1"), QString::number(relatedPhotoCount + photoNumber))
                     .replace(QLatin1String("%2"), QString::number(relatedPhotoCount + unrelatedPhotoCount));
    }
    const QString caption = fieldText(query, "caption");
    QString company;
    if (withCompany) {
        // company.type is selected as ftype so it does not clash with entry_photo.type; it is put
        // back under "type" for the name formatting.
        QMap<QString, QString> columns = companyMap(query);
        columns.insert(QStringLiteral("type"), fieldText(query, "ftype"));
        // A name that is empty after trimming adds no company line.
        const QString name = companyDisplayName1(columns, true).trimmed();
        if (!name.isEmpty())
            company = CBtTexts::text(89) + name;
    }
    // The five cells are always present, in this order: number, description, caption, date and
    // company. A missing part leaves its cell empty.
    cells.clear();
    cells << PrintTextCell(number) << PrintTextCell(fieldText(query, "description"))
          << PrintTextCell(caption.isEmpty() ? QString() : CBtTexts::text(90) + caption)
          << PrintTextCell(printText(37, dateWithDayName(fieldText(query, "date"))))
          << PrintTextCell(company);
    return true;
}

// An empty line is measured as "Xy", so a blank caption line still takes one text line of height.
// A width of 0 is raised to 1.
int CBtTablePrintout::lineHeight(QPainter* painter, const QString& line, int width)
{
    const QString probe = line.isEmpty() ? QStringLiteral("Xy") : line;
    return boundingRect(painter, QRect(0, 0, std::max(1, width), 0), probe, BlockFlags).height();
}

// Sums the same lines that the drawing functions take from captionLines, so measured heights match
// what is drawn.
int CBtTablePrintout::captionHeight(QPainter* painter, const QString& caption, int width)
{
    int height = 0;
    for (const QString& line : captionLines(painter, caption, width))
        height += lineHeight(painter, line, width);
    return height;
}

void CBtTablePrintout::drawCaptionInBox(QPainter* painter, const QRect& box, const QString& caption)
{
    const QStringList lines = captionLines(painter, caption, box.width());
    const int uswHeight = textExtent(painter, usw()).height();
    const auto fitsWidth = [&](const QString& text) {
        return boundingRect(painter, QRect(0, 0, box.width(), 0), text, SingleLineFlags).width() <=
               box.width();
    };
    int y = box.top();
    for (int i = 0; i < lines.size(); ++i) {
        const int h = lineHeight(painter, lines.at(i), box.width());
        bool cut = false;
        int below = y + h;
        // Looking two lines ahead leaves room for the marker line before the box really overflows.
        for (int j = i + 1; j <= i + 2 && j < lines.size(); ++j) {
            below += lineHeight(painter, lines.at(j), box.width());
            if (below - 1 > box.bottom())
                cut = true;
        }
        if (!cut) {
            drawTextClipped(painter, QRect(box.left(), y, box.width(), h), lines.at(i), BlockFlags);
            y += h;
            continue;
        }
        // Safe to index: a cut needs at least one following line.
        const QString& next = lines.at(i + 1);
        const int nextHeight = lineHeight(painter, next, box.width());
        // When just one line follows and it fits and is no taller than the marker, both lines are
        // drawn whole and no marker is needed.
        if (i + 2 == lines.size() && nextHeight <= uswHeight && y + h + nextHeight - 1 <= box.bottom()) {
            drawTextClipped(painter, QRect(box.left(), y, box.width(), h), lines.at(i), BlockFlags);
            drawTextLine(painter, QRect(box.left(), y + h, box.width(), nextHeight), next);
            return;
        }
        // The line that ends with "usw..." stays inside the box: when it does
        // not fit below line i, it takes line i's place.
        const bool room = y + h + nextHeight - 1 <= box.bottom();
        const QString last = room ? next : lines.at(i);
        if (room)
            drawTextClipped(painter, QRect(box.left(), y, box.width(), h), lines.at(i), BlockFlags);
        const int lastY = room ? y + h : y;
        const QString suffix = QLatin1Char(' ') + usw();
        QString text = last + suffix;
        // When the line plus marker is too wide, as many characters as the suffix has are dropped
        // from the end; if that is still too wide, only the marker is drawn.
        if (!fitsWidth(text))
            text = last.left(std::max(0, int(last.size()) - int(suffix.size()))) + suffix;
        if (!fitsWidth(text))
            text = usw();
        drawTextLine(painter, QRect(box.left(), lastY, box.width(), std::max(uswHeight, nextHeight)), text);
        return;
    }
}

// Lines before the first "$" line form the head; that line and all after it form the tail, with a
// leading "$" stripped. The tail is always kept. Head lines are taken from the top while head and
// tail together fit the box, and the last kept head line ends with the marker. Without a "$" line
// the tail is empty and all lines are head.
void CBtTablePrintout::drawSplitCaptionInBox(QPainter* painter, const QRect& box, const QString& caption)
{
    const int width = box.width();
    const QStringList lines = captionLines(painter, caption, width);
    QStringList head;
    QStringList tail;
    for (const QString& line : lines) {
        if (tail.isEmpty() && !line.startsWith(QLatin1Char('$')))
            head << line;
        else
            tail << (line.startsWith(QLatin1Char('$')) ? line.mid(1) : line);
    }
    const auto heightOf = [&](const QStringList& block) {
        int h = 0;
        for (const QString& line : block)
            h += lineHeight(painter, line, width);
        return h;
    };
    const int tailHeight = heightOf(tail);
    const int room = box.height();
    QStringList kept;
    int keptHeight = 0;
    for (int i = 0; i < head.size(); ++i) {
        const int h = lineHeight(painter, head.at(i), width);
        if (tailHeight + keptHeight + h <= room) {
            kept << head.at(i);
            keptHeight += h;
            continue;
        }
        // When not even the first head line fits, the head is dropped with no marker.
        if (!kept.isEmpty()) {
            const QString suffix = QLatin1Char(' ') + usw();
            const QString before = kept.takeLast();
            const int rest = keptHeight - lineHeight(painter, before, width);
            const QString longer = before + suffix;
            // The marker may wrap the line and make it taller, so the longer line is measured
            // again. If it no longer fits, the suffix's length is cut off first.
            if (tailHeight + rest + lineHeight(painter, longer, width) <= room)
                kept << longer;
            else
                kept << before.left(std::max(0, int(before.size()) - int(suffix.size()))) + suffix;
        }
        break;
    }
    int y = box.top();
    for (const QString& line : kept + tail) {
        const int h = lineHeight(painter, line, width);
        // The first line is always drawn, clipped to the box, even when it is taller than the box;
        // lines after it stop at the first one that would cross the bottom.
        if (y + h - 1 > box.bottom() && y > box.top())
            break;
        drawTextClipped(painter, QRect(box.left(), y, width, std::min(h, box.bottom() - y + 1)), line,
                        BlockFlags);
        y += h;
    }
}

// --- placing ----------------------------------------------------------------------------------

// Nothing leaves the photo area: an image taller or wider than the room left
// from its top left corner is scaled into that room.
void CBtTablePrintout::placeAnnexImage(QPainter* painter, int code, const QImage& image, QRect rect,
                                       const AnnexArea& area)
{
    // A null image paints nothing and records no box.
    if (image.isNull())
        return;
    QImage drawn = image;
    rect.moveTop(std::max(rect.top(), area.body.top()));
    rect.moveLeft(std::max(rect.left(), area.body.left()));
    // Room is measured from the corner after it has been moved into the body; no room leaves the
    // image out.
    const int roomW = area.body.right() - rect.left() + 1;
    const int roomH = area.body.bottom() - rect.top() + 1;
    if (roomW <= 0 || roomH <= 0)
        return;
    if (drawn.width() > roomW || drawn.height() > roomH)
        drawn = scaleImage(drawn, roomW, roomH);
    rect.setSize(drawn.size());
    resetClip(painter);
    painter->drawImage(rect.topLeft(), drawn);
    // The recorded rect has the size actually drawn, after any scaling.
    annexBoxes.append({code, true, rect});
}

// A caption box is cut to the room left below its top and to the right edge.
void CBtTablePrintout::placeAnnexCaption(QPainter* painter, int code, QRect box, const QString& caption,
                                         bool split, const AnnexArea& area)
{
    // An empty caption or a box cut to nothing records no box.
    box = box.intersected(area.body);
    if (box.width() <= 0 || box.height() <= 0 || caption.isEmpty())
        return;
    if (split)
        drawSplitCaptionInBox(painter, box, caption);
    else
        drawCaptionInBox(painter, box, caption);
    annexBoxes.append({code, false, box});
}

void CBtTablePrintout::placeBeside(QPainter* painter, int code, const QRect& image, int x, int width,
                                   const QString& caption, const AnnexArea& area)
{
    // The caption sits in the column beside the image, bottom-aligned with it and never taller.
    // Example: image bottom 500, height 200, caption needs 80 gives rows 421 to 500; a caption
    // needing 300 gets all 200 rows and ends with "usw...".
    if (width <= 0 || image.isEmpty())
        return;
    const int full = captionHeight(painter, caption, width);
    const int height = std::min(full, image.height());
    placeAnnexCaption(painter, code, QRect(x, image.bottom() - height + 1, width, height), caption, false,
                      area);
}

namespace {
QImage fit(const QImage& image, int w, int h)
{
    // Target sizes are raised to at least 1 pixel, so a zero or negative room still gives a valid
    // scale target.
    return CBtPrintout::scaleImage(image, std::max(1, w), std::max(1, h));
}
} // namespace

// Lays out groups led by a landscape photo: images on the left, with their captions mostly in a
// column to the right. Captions use a font two points smaller than the body. wide keeps the images
// to 70 percent of the width, leaving room for captions beside them.
void CBtTablePrintout::paintLandscapeFirstPage(QPainter* painter, int code, const QList<PrintPhoto>& photos,
                                               int lastCategory, int titleHeight, int which)
{
    Q_UNUSED(lastCategory) // every group is painted, whatever its photos' categories
    QFont font = bodyFont;
    font.setPointSize(std::max(1, bodyFont.pointSize() - 2));
    painter->setFont(font);
    AnnexArea a = annexArea(titleHeight);
    // Five text lines: the cap on each split caption under a portrait.
    a.K = 5 * textExtent(painter, QStringLiteral("Xy")).height();
    const QList<AnnexPhoto> loaded = loadAnnexPhotos(photos, which);
    const int wide = int((a.W - a.hW) * 0.7);

    QList<QImage> images;
    QList<QRect> rects;
    switch (code) {
    case 1: {
        // The single photo may use the whole height.
        const QImage img = fit(loaded.at(0).image, wide, a.Ha);
        images << img;
        rects << QRect(QPoint(a.L, a.T), img.size());
        break;
    }
    case 2:
    case 4: {
        const int n = code == 2 ? 2 : 3;
        // The height is split into n equal boxes with one unit gap between them; U is the tallest
        // scaled image.
        const int boxH = code == 2 ? (a.Ha - a.uH) / 2 : (a.Ha - 2 * a.uH) / 3;
        int U = 0;
        for (int i = 0; i < n; ++i) {
            images << fit(loaded.value(i).image, wide, boxH);
            U = std::max(U, images.last().height());
        }
        rects << QRect(QPoint(a.L, a.T), images.at(0).size());
        if (code == 2) {
            // With two photos the second is placed on the bottom, two units above it.
            rects << QRect(QPoint(a.L, a.B - 2 * a.uH - U + 1), images.at(1).size());
        } else {
            // With three photos the middle one is centered in the height left over, and the last
            // is flush with the bottom.
            rects << QRect(QPoint(a.L, a.T + U + a.uH + (a.Ha - 2 * a.uH - 3 * U) / 2), images.at(1).size());
            rects << QRect(QPoint(a.L, a.B - U + 1), images.at(2).size());
        }
        break;
    }
    case 3: {
        // The landscape takes at most half the height less 1.5 units; the portrait gets the rest
        // at half width, its bottom two units above the area bottom.
        const QImage land = fit(loaded.at(0).image, wide, (a.Ha - 3 * a.uH) / 2);
        const QImage port = fit(loaded.value(1).image, (a.W - a.hW) / 2, a.Ha - 3 * a.uH - land.height());
        images << land << port;
        rects << QRect(QPoint(a.L, a.T), land.size());
        rects << QRect(QPoint(a.L, a.B - 2 * a.uH - port.height() + 1), port.size());
        break;
    }
    case 5: {
        // The landscape takes the top half; two portraits with split captions share the lower part
        // in two columns.
        const QImage land = fit(loaded.at(0).image, wide, (a.Ha - a.g) / 2);
        images << land;
        rects << QRect(QPoint(a.L, a.T), land.size());
        const int column = (a.W - a.uW) / 2;
        int captionH = 0;
        for (int i = 1; i < 3; ++i) {
            const int full = captionHeight(painter, loaded.value(i).split, column);
            // Both captions get the taller measured height, capped at K, so both caption rows
            // start at one y.
            captionH = std::max(captionH, std::min(full, a.K));
        }
        // What is left for the portraits after the landscape, the caption row and the gaps.
        const int boxH = a.Ha - 3 * a.g - land.height() - captionH - a.gh;
        const int captionTop = a.B - a.gh - captionH + 1;
        for (int i = 1; i < 3; ++i) {
            const QImage port = fit(loaded.value(i).image, column, boxH);
            const int x = i == 1 ? a.L : a.right() - port.width();
            const QRect r(QPoint(x, captionTop - a.gh - port.height()), port.size());
            placeAnnexImage(painter, code, port, r, a);
            const int full = captionHeight(painter, loaded.value(i).split, std::min(column, port.width()));
            // A caption may grow into the height its image leaves unused, but never below the
            // common height.
            const int h = std::max(captionH, columnCaptionHeight(full, captionH, boxH - port.height()));
            placeAnnexCaption(painter, code, QRect(x, captionTop, std::min(column, port.width()), h),
                              loaded.value(i).split, true, a);
        }
        break;
    }
    default:
        break;
    }

    // Captions of stacked images start after the widest image, so they line up in one column.
    if (code == 2 || code == 4) {
        int widest = 0;
        for (const QImage& img : images)
            widest = std::max(widest, img.width());
        for (int i = 0; i < images.size(); ++i) {
            placeAnnexImage(painter, code, images.at(i), rects.at(i), a);
            if (loaded.at(i).loaded)
                placeBeside(painter, code, rects.at(i), a.L + widest + a.hW, a.W - widest - a.hW,
                            loaded.at(i).lines, a);
        }
        return;
    }
    // Codes 1, 3 and 5. For code 5 only the landscape is in images, since its portraits were
    // placed in the switch.
    for (int i = 0; i < images.size(); ++i) {
        placeAnnexImage(painter, code, images.at(i), rects.at(i), a);
        if (loaded.at(i).loaded)
            placeBeside(painter, code, rects.at(i), rects.at(i).right() + 1 + a.hW,
                        a.W - images.at(i).width() - a.hW, loaded.at(i).lines, a);
    }
}

// Lays out groups led by a portrait photo, in two columns of width column: even photos flush left,
// odd ones flush right. Captions use the smaller font. Split captions are capped at K like the
// landscape pages.
void CBtTablePrintout::paintPortraitFirstPage(QPainter* painter, int code, const QList<PrintPhoto>& photos,
                                              int lastCategory, int titleHeight, int which)
{
    Q_UNUSED(lastCategory) // every group is painted, whatever its photos' categories
    QFont font = bodyFont;
    font.setPointSize(std::max(1, bodyFont.pointSize() - 2));
    painter->setFont(font);
    AnnexArea a = annexArea(titleHeight);
    a.K = 5 * textExtent(painter, QStringLiteral("Xy")).height();
    const QList<AnnexPhoto> loaded = loadAnnexPhotos(photos, which);
    const int wide = int((a.W - a.hW) * 0.7);
    const int column = (a.W - a.uW) / 2;
    const auto measure = [&](const QString& text, int width) {
        return boundingRect(painter, QRect(0, 0, std::max(1, width), 0), text, BlockFlags);
    };

    switch (code) {
    case 10:
    case 11: {
        const int n = code == 10 ? 1 : 2;
        // C is half the height less the gaps; the image box is 85 percent of C less a half gap.
        const int C = (a.Ha - a.hH - a.uH) / 2;
        const int H0 = int((C - a.hH) * 0.85);
        QList<QImage> images;
        QList<QRect> rects;
        for (int i = 0; i < n; ++i) {
            const QImage& source = loaded.value(i).image;
            int boxH = H0;
            // A photo taller than 1.34 times its width gets a box grown in proportion. Example: H0
            // 600 and a 1000 x 2000 photo give 600 × 2 / 1.34 = 895.
            if (!source.isNull() && source.height() > 1.34 * source.width())
                boxH = int(H0 * (double(source.height()) / source.width()) / 1.34);
            // The box never reaches below the photo area.
            boxH = std::min(boxH, a.B - a.T + 1 - a.hH - a.uH);
            const QImage img = fit(source, column, boxH);
            images << img;
            const int x = i == 0 ? a.L : a.right() - img.width();
            rects << QRect(QPoint(x, a.T), img.size());
        }
        int capW = 0;
        int capH = 0;
        for (int i = 0; i < n; ++i) {
            if (!loaded.at(i).loaded)
                continue;
            const int full = captionHeight(painter, loaded.at(i).lines, images.at(i).width());
            capW = std::max(capW, images.at(i).width());
            // Both captions share the widest image width and the tallest height, capped at what
            // the H0 box leaves, so they line up under the images.
            capH = std::max(capH, std::min(full, a.Ha - 2 * a.hH - H0 - a.uH));
        }
        for (int i = 0; i < n; ++i) {
            placeAnnexImage(painter, code, images.at(i), rects.at(i), a);
            if (!loaded.at(i).loaded)
                continue;
            const int x = rects.at(i).left();
            placeAnnexCaption(painter, code,
                              QRect(x, rects.at(i).bottom() + 1 + a.hH, std::min(capW, a.right() - x), capH),
                              loaded.at(i).lines, false, a);
        }
        break;
    }
    case 12: {
        // Photo 1 is the landscape, placed at the bottom; photo 0 is the portrait at the top left
        // at half width.
        const QImage land = fit(loaded.value(1).image, wide, (a.Ha - a.uH) / 2);
        const QImage port = fit(loaded.at(0).image, (a.W - a.hW) / 2, a.Ha - 3 * a.uH - land.height());
        const QRect pr(QPoint(a.L, a.T), port.size());
        const QRect lr(QPoint(a.L, a.B - 2 * a.uH - land.height() + 1), land.size());
        placeAnnexImage(painter, code, port, pr, a);
        if (loaded.at(0).loaded)
            placeBeside(painter, code, pr, pr.right() + 1 + a.hW, a.W - port.width() - a.hW,
                        loaded.at(0).lines, a);
        placeAnnexImage(painter, code, land, lr, a);
        if (loaded.value(1).loaded)
            placeBeside(painter, code, lr, lr.right() + 1 + a.hW, a.W - land.width() - a.hW,
                        loaded.at(1).lines, a);
        break;
    }
    case 14: {
        // Two portraits on top with split captions below them; the landscape, photo 2, sits flush
        // with the bottom with its caption beside it.
        const QImage land = fit(loaded.value(2).image, wide, (a.Ha - a.g) / 2);
        int captionH = 0;
        for (int i = 0; i < 2; ++i)
            captionH = std::max(captionH, std::min(captionHeight(painter, loaded.at(i).split, column), a.K));
        const int boxH = a.Ha - 3 * a.g - land.height() - captionH - a.gh;
        for (int i = 0; i < 2; ++i) {
            const QImage port = fit(loaded.at(i).image, column, boxH);
            const int x = i == 0 ? a.L : a.right() - port.width();
            const QRect r(QPoint(x, a.T), port.size());
            placeAnnexImage(painter, code, port, r, a);
            if (!loaded.at(i).loaded)
                continue;
            const int w = std::min(column, std::max(1, port.width()));
            const int h =
                std::max(captionH, columnCaptionHeight(captionHeight(painter, loaded.at(i).split, w),
                                                       captionH, boxH - port.height()));
            placeAnnexCaption(painter, code, QRect(x, r.bottom() + 1 + a.gh, w, h), loaded.at(i).split, true,
                              a);
        }
        const QRect lr(QPoint(a.L, a.B - land.height() + 1), land.size());
        placeAnnexImage(painter, code, land, lr, a);
        if (loaded.value(2).loaded)
            placeBeside(painter, code, lr, lr.right() + 1 + a.hW, a.W - land.width() - a.hW,
                        loaded.at(2).lines, a);
        break;
    }
    case 13:
    case 15: {
        const int n = code == 13 ? 3 : 4;
        // A 2 by 2 grid: top-row images at the top with captions under them, bottom-row captions
        // flush with the bottom and images above them. C is one row's height.
        const int C = (a.Ha - a.gh - a.g) / 2;
        QList<QImage> sources;
        for (int i = 0; i < n; ++i)
            sources << cropPortrait(loaded.value(i).image);
        QVector<int> capW(n, column);
        QVector<int> capH(n, 0);
        QList<QImage> images;
        // Up to three rounds: measure each caption at its width, even out the heights per row, and
        // fit the images into what remains. If a caption is wider than its image, the widths are
        // narrowed to the images and the round repeats, because narrower captions wrap taller.
        for (int round = 0; round < 3; ++round) {
            QVector<int> measuredW(n, 0);
            QVector<int> full(n, 0);
            for (int i = 0; i < n; ++i) {
                const QRect r = loaded.at(i).loaded ? measure(loaded.at(i).split, capW[i]) : QRect();
                measuredW[i] = r.width();
                full[i] = loaded.at(i).loaded ? captionHeight(painter, loaded.at(i).split, capW[i]) : 0;
                capH[i] = std::min(full[i], a.K);
            }
            for (int row = 0; row < 2; ++row) {
                // value() returns 0 past n, so with three photos the lone bottom caption keeps its
                // own height.
                const int rowH = std::max(capH.value(2 * row), capH.value(2 * row + 1));
                for (int i = 2 * row; i < std::min(n, 2 * row + 2); ++i)
                    capH[i] = rowH;
            }
            images.clear();
            bool narrow = true;
            for (int i = 0; i < n; ++i) {
                const int boxH = C - capH[i] - a.gh;
                images << fit(sources.at(i), column, boxH);
                capH[i] = columnCaptionHeight(full[i], capH[i], boxH - images.last().height());
                if (measuredW[i] > images.last().width())
                    narrow = false;
            }
            if (narrow)
                break;
            for (int i = 0; i < n; ++i)
                capW[i] = std::max(1, images.at(i).width());
        }
        for (int i = 0; i < n; ++i) {
            const QImage& img = images.at(i);
            const int w = std::max(1, std::min(capW[i], img.width()));
            // Even photos sit flush left and odd ones flush right.
            const int x = i % 2 == 0 ? a.L : a.right() - img.width();
            QRect imageRect;
            QRect captionRect;
            if (i < 2) {
                imageRect = QRect(QPoint(x, a.T), img.size());
                captionRect = QRect(x, imageRect.bottom() + 1 + a.gh, w, capH[i]);
            } else {
                captionRect = QRect(x, a.B - capH[i] + 1, w, capH[i]);
                imageRect = QRect(QPoint(x, captionRect.top() - a.gh - img.height()), img.size());
            }
            placeAnnexImage(painter, code, img, imageRect, a);
            if (loaded.at(i).loaded)
                placeAnnexCaption(painter, code, captionRect, loaded.at(i).split, true, a);
        }
        break;
    }
    default:
        break;
    }
}
