// The photo pages of the daily report: the report's photos per category, read
// with their captions, grouped by orientation into pages of one to four photos
// and laid out in one of eleven arrangements.
#include "print/CBtPrintoutReport.h"

#include "common/SqlErrorBox.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "print/CBtTexts.h"

#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
// Class name passed to showSqlError, together with the name of the reader and a line number.
const QString kClassName = QStringLiteral("CBtPrintoutReport");

// How far a portrait may be taller than wide before the grid layouts cut it.
constexpr double kPortraitLimit = 1.34;

// Print texts of the photo numbers, per category 1-5.
constexpr int kNumberTexts[] = {34, 35, 36, 73, 74};

QSize fit(const QSize& size, int width, int height)
{
    // An empty size or a box without area gives 0x0. Otherwise the size is scaled to fit while
    // keeping its aspect ratio: 4000x3000 into 600x600 gives 600x450.
    if (size.isEmpty() || width <= 0 || height <= 0)
        return QSize(0, 0);
    return size.scaled(width, height, Qt::KeepAspectRatio);
}

int bottomOf(const QRect& rect)
{
    // One past the last pixel row; QRect::bottom() is one less. Rectangles stacked with it touch
    // without overlapping.
    return rect.y() + rect.height();
}

QRect lineRect(QPainter* painter, const QRect& box, int y, const QString& line)
{
    // The rectangle one caption line takes when laid out at y in the box's width.
    return CBtPrintout::boundingRect(painter, QRect(box.left(), y, box.width(), 0), line,
                                     CBtPrintout::BlockFlags);
}

// Whether rect lies inside box; an empty line (no width) counts by its place.
bool inside(const QRect& box, const QRect& rect)
{
    return rect.x() >= box.x() && rect.y() >= box.y() && rect.x() + rect.width() <= box.x() + box.width() &&
           bottomOf(rect) <= bottomOf(box);
}

QString shortened(const QString& line, const QString& suffix)
{
    // Drops the last seven characters and appends a space and the suffix: a 10-character line
    // keeps its first 3 characters.
    return line.left(std::max(0, int(line.size()) - 7)) + QLatin1Char(' ') + suffix;
}
} // namespace

// --- grouping --------------------------------------------------------------------------

QList<int> CBtPrintoutReport::photoPageCodes(const QList<bool>& portrait)
{
    // A state machine reads the portrait flags in order and ends a page at each code. Codes below
    // 10 start with a landscape (L), 10 and above with a portrait (P). LLL gives 4, LLP gives 2
    // and leaves the P, LPP gives 5, LPL gives 3 and leaves the L, PL gives 12, PPL gives 14, PPPP
    // gives 15, and PPPL gives 13 with three photos.
    QList<int> codes;
    int i = 0;
    const int n = portrait.size();
    while (i < n) {
        int state = 0;
        int code = 0;
        while (code == 0) {
            if (i >= n) {
                // When input runs out, the state itself is the code. Each state equals the code of
                // the photos read so far: L 1, LL 2, LP 3, P 10, PP 11, PPP 13.
                code = state;
                break;
            }
            const bool p = portrait.at(i);
            switch (state) {
            case 0:
                state = p ? 10 : 1;
                ++i;
                break;
            case 1:
                state = p ? 3 : 2;
                ++i;
                break;
            case 10:
                ++i;
                if (p)
                    state = 11;
                else
                    code = 12;
                break;
            case 2:
                // In state 2 a portrait is not consumed; it starts the next page.
                if (!p)
                    ++i;
                code = p ? 2 : 4;
                break;
            case 3:
                if (p)
                    ++i;
                code = p ? 5 : 3;
                break;
            case 11:
                ++i;
                if (p)
                    state = 13;
                else
                    code = 14;
                break;
            default: // 13
                if (p)
                    ++i;
                code = p ? 15 : 13;
                break;
            }
        }
        codes << code;
    }
    return codes;
}

// The number of photos each code places, matching how many photoPageCodes consumed for it.
int CBtPrintoutReport::photosOnPage(int code)
{
    switch (code) {
    case 1:
    case 10:
        return 1;
    case 2:
    case 3:
    case 11:
    case 12:
        return 2;
    case 15:
        return 4;
    default:
        return 3;
    }
}

QSize CBtPrintoutReport::croppedPortraitSize(const QSize& size)
{
    // Landscapes and sizes without width are returned unchanged.
    if (size.width() > size.height() || size.width() <= 0)
        return size;
    // A portrait taller than 1.34 times its width is cut to 3:4. Example: 300x500 has a ratio of
    // 1.67, its target is 400, so it becomes 300x400. A height below the target is left as it is.
    if (double(size.height()) / size.width() > kPortraitLimit) {
        const int target = int(size.width() / 3.0 * 4);
        if (size.height() >= target)
            return QSize(size.width(), target);
    }
    return size;
}

// --- page geometry ------------------------------------------------------------------------

CBtPrintoutReport::PhotoPageRects CBtPrintoutReport::photoPageRects(int code, const PhotoArea& area,
                                                                    const QList<QSize>& sizes,
                                                                    const CaptionMeasure& measure)
{
    // Code 13 is laid out in the four-slot grid and drops its fourth slot at the end.
    const int slotCount = code == 13 ? 4 : photosOnPage(code);
    PhotoPageRects page;
    for (int i = 0; i < slotCount; ++i) {
        page.photos << QRect();
        page.captions << QRect();
    }
    // Missing sizes are empty, so fit makes them 0x0. Captions are measured only for a positive
    // width.
    const auto size = [&](int slot) { return slot < sizes.size() ? sizes.at(slot) : QSize(); };
    const auto caption = [&](int slot, int width) { return width > 0 ? measure(slot, width) : QSize(0, 0); };

    const int left = area.left;
    const int W = area.width;
    const int top = area.top;
    const int H = area.height;
    const int u = area.unitH;
    const int x = area.unitW;
    const int cap5 = area.captionLimit;
    const int contentBottom = top + H - 1;
    // Spacings derived from the unit sizes: u 20 gives g 6 and gs 3. wide keeps about 30% of the
    // width free for a caption beside a photo. c is a column width that leaves one unit width
    // between two columns.
    const int g = int(0.3 * u);
    const int gs = int(0.3 * (u / 2));
    const int wide = int(0.7 * (W - x / 2));
    const int c = (W - x) / 2;

    // A caption beside a photo, its bottom on the photo's bottom.
    const auto sideCaption = [&](int slot) {
        // The caption takes the width right of the photo less half a unit width, and at most the
        // photo's height, so it never rises above the photo.
        const QRect& photo = page.photos.at(slot);
        if (photo.isEmpty())
            return;
        const QSize m = caption(slot, W - photo.width() - x / 2);
        const int h = std::min(m.height(), photo.height());
        page.captions[slot] = QRect(left + photo.width() + x / 2, bottomOf(photo) - h, m.width(), h);
    };

    switch (code) {
    case 1:
    case 2:
    case 4: {
        const int n = photosOnPage(code);
        QList<QSize> fitted;
        int U = 0;
        for (int i = 0; i < n; ++i) {
            // Each of n stacked photos gets an equal share of the height left after n-1 gaps of
            // one unit height.
            fitted << fit(size(i), wide, (H - (n - 1) * u) / n);
            U = std::max(U, fitted.last().height());
        }
        page.photos[0] = QRect(QPoint(left, top), fitted.at(0));
        if (n == 2) {
            // The room kept free below the second photo gives way before the
            // two photos overlap.
            const int y = std::max(top + H - U - 2 * u, bottomOf(page.photos.at(0)));
            page.photos[1] = QRect(QPoint(left, y), fitted.at(1));
        } else if (n == 3) {
            page.photos[2] = QRect(QPoint(left, top + H - U), fitted.at(2));
            // The third photo sits on the area's bottom, and the middle one is centred in the
            // space between. With H 900, U 280 and u 20, it starts 310 below the top and the third
            // starts 620 below it.
            page.photos[1] = QRect(QPoint(left, top + U + u + (H - 3 * U - 2 * u) / 2), fitted.at(1));
        }
        for (int i = 0; i < n; ++i)
            sideCaption(i);
        break;
    }
    case 3: {
        // LP (code 3): the landscape takes up to half the height at the top; the portrait gets
        // half the width and the height left, ending two units above the bottom.
        const QSize f1 = fit(size(0), wide, (H - 3 * u) / 2);
        const QSize f2 = fit(size(1), (W - x / 2) / 2, H - 3 * u - f1.height());
        page.photos[0] = QRect(QPoint(left, top), f1);
        page.photos[1] = QRect(QPoint(left, top + H - 2 * u - f2.height()), f2);
        sideCaption(0);
        sideCaption(1);
        break;
    }
    case 12: {
        // PL (code 12): the landscape below is fitted first, and the portrait above gets what it
        // leaves.
        const QSize f2 = fit(size(1), wide, (H - u) / 2);
        const QSize f1 = fit(size(0), (W - x / 2) / 2, H - 3 * u - f2.height());
        page.photos[0] = QRect(QPoint(left, top), f1);
        page.photos[1] = QRect(QPoint(left, top + H - 2 * u - f2.height()), f2);
        sideCaption(0);
        sideCaption(1);
        break;
    }
    case 5:
    case 14: {
        // One landscape with its caption beside it, two portraits side by
        // side with their captions under them.
        const int land = code == 5 ? 0 : 2;
        const int p1 = code == 5 ? 1 : 0;
        const int p2 = p1 + 1;
        const QSize fl = fit(size(land), wide, (H - g) / 2);
        if (code == 5)
            page.photos[land] = QRect(QPoint(left, top), fl);
        else
            page.photos[land] = QRect(QPoint(left, contentBottom - fl.height()), fl);
        sideCaption(land);

        const QSize m1 = caption(p1, c);
        const QSize m2 = caption(p2, c);
        const QSize both(std::max(m1.width(), m2.width()),
                         std::max(std::min(m1.height(), cap5), std::min(m2.height(), cap5)));
        // The height left for a portrait after the landscape, the caption and the gaps.
        const int D = H - 3 * g - fl.height() - both.height() - gs;
        const int ps[] = {p1, p2};
        const QSize ms[] = {m1, m2};
        for (int k = 0; k < 2; ++k) {
            const int slot = ps[k];
            const QSize f = fit(size(slot), c, D);
            int capH = both.height();
            // A portrait that does not fill D gives its caption the spare height, up to the
            // caption's full length.
            if (f.height() < D && ms[k].height() > cap5)
                capH = std::min(ms[k].height(), D - f.height() + both.height());
            const int capW = std::min(both.width(), f.width());
            const int photoLeft = k == 0 ? left : left + W - f.width() - (code == 14 ? 1 : 0);
            if (code == 5) {
                const int capTop = contentBottom - capH - gs;
                page.captions[slot] = QRect(photoLeft, capTop, capW, capH);
                page.photos[slot] = QRect(QPoint(photoLeft, capTop - f.height() - gs), f);
            } else {
                page.photos[slot] = QRect(QPoint(photoLeft, top), f);
                page.captions[slot] = QRect(photoLeft, top + f.height() + gs, capW, capH);
            }
        }
        break;
    }
    case 10:
    case 11: {
        const int n = photosOnPage(code);
        // The base box height of a portrait: with H 1000 and u 20, ((1000-10-20)/2-10) = 475,
        // times 0.85 gives 403.
        const int a = int(0.85 * ((H - u / 2 - u) / 2 - u / 2));
        QSize capSize;
        QList<QSize> fitted;
        for (int i = 0; i < n; ++i) {
            const QSize s = size(i);
            int boxH = a;
            // A portrait beyond the 1.34 limit gets a box taller by its excess ratio: a=300 and
            // 1:2 give 447.
            if (s.width() > 0 && s.height() > kPortraitLimit * s.width())
                boxH = int(a * (double(s.height()) / s.width()) / kPortraitLimit);
            // A very tall portrait leaves room for five lines of caption below it.
            fitted << fit(s, c, std::min(boxH, H - u / 2 - cap5));
            const QSize m = caption(i, fitted.last().width());
            // All captions share the largest measured size, with the height capped at the room
            // below the base box.
            capSize = capSize.expandedTo(QSize(m.width(), std::min(m.height(), H - 2 * (u / 2) - a - u)));
        }
        for (int i = 0; i < n; ++i) {
            const QSize f = fitted.at(i);
            const int photoLeft = i == 0 ? left : left + W - f.width() - 1;
            page.photos[i] = QRect(QPoint(photoLeft, top), f);
            page.captions[i] = QRect(QPoint(photoLeft, top + f.height() + u / 2), capSize);
        }
        break;
    }
    default: { // 13 and 15: a two-by-two grid
        // R is the height of each grid row.
        const int R = (H - gs - g) / 2;
        int widths[4] = {c, c, c, c};
        QSize fitted[4];
        QSize caps[4];
        // Up to three rounds: captions are measured at their widths, each row's captions share the
        // taller height, and the photos are fitted in what is left. A caption wider than its photo
        // is measured at the photo's width in the next round; in the third round its width is cut
        // to the photo's instead.
        for (int pass = 1; pass <= 3; ++pass) {
            QSize measured[4];
            for (int i = 0; i < 4; ++i) {
                measured[i] = caption(i, widths[i]);
                caps[i] = QSize(measured[i].width(), std::min(measured[i].height(), cap5));
            }
            for (int row = 0; row < 2; ++row) {
                const int rowH = std::max(caps[2 * row].height(), caps[2 * row + 1].height());
                for (int i = 2 * row; i < 2 * row + 2; ++i) {
                    caps[i].setHeight(rowH);
                    const int boxH = R - rowH - gs;
                    fitted[i] = fit(size(i), c, boxH);
                    // A photo shorter than its box lends the spare height to a caption longer than
                    // captionLimit.
                    if (fitted[i].height() < boxH && measured[i].height() > cap5)
                        caps[i].setHeight(std::min(measured[i].height(), boxH - fitted[i].height() + rowH));
                }
            }
            bool wider = false;
            for (int i = 0; i < 4; ++i)
                wider = wider || caps[i].width() > fitted[i].width();
            if (!wider)
                break;
            for (int i = 0; i < 4; ++i) {
                if (pass == 3)
                    caps[i].setWidth(std::min(caps[i].width(), fitted[i].width()));
                else
                    widths[i] = fitted[i].width();
            }
        }
        // In the top row the photos stand at the top with their captions below them.
        for (int i = 0; i < 2; ++i) {
            const int photoLeft = i == 0 ? left : left + W - fitted[i].width() - 1;
            page.photos[i] = QRect(QPoint(photoLeft, top), fitted[i]);
            page.captions[i] = QRect(QPoint(photoLeft, top + fitted[i].height() + gs), caps[i]);
        }
        // In the bottom row the captions rest on the area's bottom, with the photos above them.
        for (int i = 2; i < 4; ++i) {
            const int capLeft = i == 2 ? left : left + W - fitted[i].width();
            const int capTop = contentBottom - caps[i].height();
            page.captions[i] = QRect(QPoint(capLeft, capTop), caps[i]);
            page.photos[i] = QRect(QPoint(capLeft, capTop - fitted[i].height() - gs), fitted[i]);
        }
        if (code == 13 && page.photos.size() > 3) {
            page.photos.removeLast();
            page.captions.removeLast();
        }
        break;
    }
    }

    // Nothing leaves the photo area: a photo keeps its aspect ratio within the
    // room below its top, a caption is cut to the area.
    const QRect bounds(left, top, W, H);
    // A photo reaching outside the area keeps its top-left inside the area and is refitted,
    // keeping its aspect ratio, into the part that overlaps. Empty photos and captions become null
    // rectangles.
    for (int i = 0; i < page.photos.size(); ++i) {
        QRect& photo = page.photos[i];
        if (photo.isEmpty()) {
            photo = QRect();
        } else if (!bounds.contains(photo)) {
            const QRect inside = photo.intersected(bounds);
            photo = inside.isEmpty()
                        ? QRect()
                        : QRect(inside.topLeft(), fit(photo.size(), inside.width(), inside.height()));
        }
        QRect& text = page.captions[i];
        text = text.isEmpty() ? QRect() : text.intersected(bounds);
    }
    return page;
}

// --- photo records and readers ---------------------------------------------------------------

void CBtPrintoutReport::get_photo_idents(int entryId, QMap<int, QList<PrintPhoto>>* map1,
                                         QMap<int, QList<PrintPhoto>>* map2,
                                         QMap<int, QList<PrintPhoto>>* map3,
                                         QMap<int, QList<PrintPhoto>>* map4,
                                         QMap<int, QList<PrintPhoto>>* map5)
{
    static const QString statement = QStringLiteral(
        "SELECT entry_photo.id, entry_photo.type, image.image_width, image.image_height FROM entry_photo "
        "INNER JOIN image ON image.id = entry_photo.photo_image_id WHERE entry_photo.entry_id = :entry_id "
        "ORDER BY entry_photo.type, entry_photo.pos");
    // The id sets are filled anew for this entry; readPhoto takes its photo counts from them.
    for (QSet<int>& ids : photoIds)
        ids.clear();
    QList<PrintPhoto> lists[5];

    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(statement);
    query.bindValue(QStringLiteral(":entry_id"), entryId);
    bool ok = query.exec();
    while (ok && query.next()) {
        PrintPhoto photo;
        photo.id = query.value(0).toInt();
        photo.type = query.value(1).toInt();
        photo.width = query.value(2).toInt();
        photo.height = query.value(3).toInt();
        // Rows with a type outside 1 to 5 are skipped, and the ids of the others are collected per
        // type, in type and position order.
        if (photo.type < 1 || photo.type > 5)
            continue;
        photoIds[photo.type - 1].insert(photo.id);
        lists[photo.type - 1].append(photo);
    }
    ok = ok && !query.lastError().isValid();
    showSqlError(query.lastError(), kClassName, QStringLiteral("get_photo_idents"), __LINE__);
    // After a failed query no map is filled.
    if (!ok)
        return;
    // Map k receives its list under key k+1, and only when the map is given and the list is not
    // empty.
    QMap<int, QList<PrintPhoto>>* maps[] = {map1, map2, map3, map4, map5};
    for (int k = 0; k < 5; ++k) {
        if (maps[k] && !lists[k].isEmpty())
            maps[k]->insert(k + 1, lists[k]);
    }
}

bool CBtPrintoutReport::get_photo(int photoId, QImage* image, QList<PrintTextCell>* caption)
{
    return readPhoto(photoId, false, image, caption);
}

bool CBtPrintoutReport::getDfcyImage(int photoId, QImage* image, QList<PrintTextCell>* caption)
{
    return readPhoto(photoId, true, image, caption);
}

// Reads a photo with its company first; a photo without a company (or whose
// company is gone) is read by the second statement with an empty company.
bool CBtPrintoutReport::readPhoto(int photoId, bool deficiency, QImage* image, QList<PrintTextCell>* caption)
{
    // There are two pairs of statements. Those with a company match only a company that exists;
    // those without cover a photo with no company id or with an id that matches no company, and
    // leave out the company fields.
    static const QString photoWithCompany = QStringLiteral(
        "SELECT entry_photo.pos AS pos, entry_photo.type AS type, entry_photo.caption AS caption, "
        "entry_photo.date AS date, entry_photo.comment AS comment, company.type AS ftype, "
        "company.firstname AS firstname, company.lastname AS lastname, company.company AS company, "
        "company.street AS street, company.plz AS plz, company.city AS city, company.telephone AS telephone, "
        "company.telefax AS telefax, company.mobile AS mobile, company.email AS email, image.image AS image "
        "FROM entry_photo INNER JOIN company ON company.id = entry_photo.company_id "
        "INNER JOIN image ON image.id = entry_photo.photo_image_id WHERE entry_photo.id = :id");
    static const QString photoWithoutCompany = QStringLiteral(
        "SELECT entry_photo.pos AS pos, entry_photo.type AS type, entry_photo.caption AS caption, "
        "entry_photo.date AS date, entry_photo.comment AS comment, image.image AS image FROM entry_photo "
        "INNER JOIN image ON image.id = entry_photo.photo_image_id WHERE entry_photo.id = :id AND "
        "(entry_photo.company_id IS NULL OR NOT EXISTS "
        "(SELECT 1 FROM company WHERE company.id = entry_photo.company_id))");
    static const QString deficiencyWithCompany = QStringLiteral(
        "SELECT entry_photo.pos AS pos, entry_photo.type AS type, entry_photo.caption AS caption, "
        "entry_photo.date AS date, entry_progress.description AS description, company.type AS ftype, "
        "company.firstname AS firstname, company.lastname AS lastname, company.company AS company, "
        "company.street AS street, company.plz AS plz, company.city AS city, company.telephone AS telephone, "
        "company.telefax AS telefax, company.mobile AS mobile, company.email AS email, image.image AS image "
        "FROM entry_photo INNER JOIN company ON company.id = entry_photo.company_id "
        "INNER JOIN image ON image.id = entry_photo.photo_image_id "
        "LEFT JOIN entry_progress ON entry_photo.relation_id = entry_progress.id WHERE entry_photo.id = :id");
    static const QString deficiencyWithoutCompany = QStringLiteral(
        "SELECT entry_photo.pos AS pos, entry_photo.type AS type, entry_photo.caption AS caption, "
        "entry_photo.date AS date, entry_progress.description AS description, image.image AS image "
        "FROM entry_photo INNER JOIN image ON image.id = entry_photo.photo_image_id "
        "LEFT JOIN entry_progress ON entry_photo.relation_id = entry_progress.id WHERE entry_photo.id = :id "
        "AND "
        "(entry_photo.company_id IS NULL OR NOT EXISTS "
        "(SELECT 1 FROM company WHERE company.id = entry_photo.company_id))");
    static const char* const companyColumns[] = {"firstname", "lastname",  "company", "street", "plz",
                                                 "city",      "telephone", "telefax", "mobile", "email"};
    const QString readerName = deficiency ? QStringLiteral("getDfcyImage") : QStringLiteral("get_photo");

    *image = QImage();
    // line is the line number reported to showSqlError for that statement.
    const auto read = [&](const QString& statement, bool withCompany, int line) {
        QSqlQuery query(*MXVDocument::getDatabase());
        query.prepare(statement);
        query.bindValue(QStringLiteral(":id"), photoId);
        if (query.exec() && query.next()) {
            const int pos = query.value(QStringLiteral("pos")).toInt();
            // A deficiency photo always counts as type 2, whatever its stored type.
            const int type = deficiency ? 2 : query.value(QStringLiteral("type")).toInt();
            const QString title = query.value(QStringLiteral("caption")).toString().trimmed();
            const QString date = dateWithDayName(query.value(QStringLiteral("date")).toString().trimmed());
            QString company;
            if (withCompany) {
                QMap<QString, QString> fields;
                fields.insert(QStringLiteral("type"),
                              query.value(QStringLiteral("ftype")).toString().trimmed());
                for (const char* column : companyColumns)
                    fields.insert(QLatin1String(column),
                                  query.value(QLatin1String(column)).toString().trimmed());
                company = companyDisplayName1(fields, true);
            }
            const QImage decoded =
                MXVDocument::decodeStoredImage(query.value(QStringLiteral("image")).toByteArray());
            // Only a decoded image of a type from 1 to 5 gets a caption. A decoded image of
            // another type is returned without one.
            if (!decoded.isNull() && type >= 1 && type <= 5) {
                *image = decoded;
                // The count is the size of the first type's id set that holds the photo; for a
                // deficiency, the type 2 set. A photo in no set counts 0.
                int count = 0;
                for (const QSet<int>& ids : photoIds) {
                    if (ids.contains(photoId)) {
                        count = ids.size();
                        break;
                    }
                }
                if (deficiency)
                    count = photoIds[1].contains(photoId) ? photoIds[1].size() : 0;
                const QString number =
                    CBtTexts::text(kNumberTexts[type - 1]).arg(QString::number(pos), QString::number(count));
                // The title and company cells are empty when their values are empty, and then
                // carry no leading text.
                const QString titleCell = title.isEmpty() ? QString() : CBtTexts::text(90) + title;
                const QString dateCell = CBtTexts::text(37).arg(date);
                const QString companyCell = company.isEmpty() ? QString() : CBtTexts::text(89) + company;
                // A deficiency caption puts the description second; the other captions end with
                // the comment.
                if (deficiency) {
                    *caption << PrintTextCell(number)
                             << PrintTextCell(query.value(QStringLiteral("description")).toString().trimmed())
                             << PrintTextCell(titleCell) << PrintTextCell(dateCell)
                             << PrintTextCell(companyCell);
                } else {
                    *caption << PrintTextCell(number) << PrintTextCell(titleCell) << PrintTextCell(dateCell)
                             << PrintTextCell(companyCell)
                             << PrintTextCell(query.value(QStringLiteral("comment")).toString().trimmed());
                }
            } else if (!decoded.isNull()) {
                *image = decoded;
            }
        }
        showSqlError(query.lastError(), kClassName, readerName, line);
    };
    read(deficiency ? deficiencyWithCompany : photoWithCompany, true, __LINE__);
    // A photo that has no image from the company statement is read again by the statement without
    // a company.
    if (image->isNull())
        read(deficiency ? deficiencyWithoutCompany : photoWithoutCompany, false, __LINE__);
    return !image->isNull();
}

// --- caption boxes ------------------------------------------------------------------------------

// The caption boxes stack one rectangle per wrapped line, so a caption is
// measured the same way: a box of this height shows it whole. (One
// measurement of the whole text comes out a few pixels shorter than its
// stacked lines and would cut the last one.)
QSize CBtPrintoutReport::captionSize(QPainter* painter, const QString& text, int width)
{
    // An empty text or a width that is not positive measures 0x0.
    if (text.isEmpty() || width <= 0)
        return QSize(0, 0);
    const QRect box(0, 0, width, 0);
    QStringList lines = captionLines(painter, text, width);
    // A deficiency caption marks its second part; the mark is not drawn.
    for (QString& line : lines) {
        // Only the first line that starts with '$' loses it, as when the line is drawn.
        if (line.startsWith(QLatin1Char('$'))) {
            line.remove(0, 1);
            break;
        }
    }
    int height = 0;
    int right = 0;
    // Lines are stacked as drawCaptionBox stacks them, and the width is the rightmost edge
    // reached.
    for (const QString& line : qAsConst(lines)) {
        const QRect rect = lineRect(painter, box, height, line);
        height = bottomOf(rect);
        right = std::max(right, rect.x() + rect.width());
    }
    return QSize(right, height);
}

void CBtPrintoutReport::drawCaptionBox(QPainter* painter, const QRect& box, const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList lines = captionLines(painter, text, box.width());
    const int n = lines.size();
    int y = box.top();
    for (int i = 0; i < n; ++i) {
        const QRect rect = lineRect(painter, box, y, lines.at(i));
        bool ends = false;
        // Looks up to two lines ahead. If the next line, or the one after it, would leave the box,
        // this is the last line drawn plainly, and the next line is the last one shown, marked as
        // continued.
        if (i + 1 < n) {
            const QRect next = lineRect(painter, box, bottomOf(rect), lines.at(i + 1));
            ends = !inside(box, next);
            if (!ends && i + 2 < n)
                ends = !inside(box, lineRect(painter, box, bottomOf(next), lines.at(i + 2)));
        }
        drawTextClipped(painter, rect, lines.at(i), BlockFlags);
        y = bottomOf(rect);
        if (!ends)
            continue;

        const QString more = tr("usw...");
        const QString& next = lines.at(i + 1);
        const QRect nextRect = lineRect(painter, box, y, next);
        // When that next line is the text's last one and is no taller than the marker, it is drawn
        // as it stands, without the marker.
        if (i + 2 == n && nextRect.height() <= textExtent(painter, more).height()) {
            drawTextLine(painter, QRect(box.left(), y, nextRect.width(), nextRect.height()), next);
            return;
        }
        // First tries the whole next line followed by the marker, then the line shortened by seven
        // characters plus the marker; the first one inside the box is drawn.
        for (const QString& candidate : {next + QLatin1Char(' ') + more, shortened(next, more)}) {
            const QRect candidateRect = lineRect(painter, box, y, candidate);
            if (inside(box, candidateRect)) {
                drawTextClipped(painter, candidateRect, candidate, BlockFlags);
                return;
            }
        }
        // When neither fits, the marker alone stands on the line.
        const QRect moreRect = textExtent(painter, more);
        drawTextLine(painter, QRect(box.left(), y, moreRect.width(), moreRect.height()), more);
        return;
    }
}

void CBtPrintoutReport::drawDfcyCaptionBox(QPainter* painter, const QRect& box, const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList lines = captionLines(painter, text, box.width());
    QStringList first;
    QStringList second;
    // Lines before the first line starting with '$' form the first part. That line, without its
    // '$', and every line after it form the second part.
    for (const QString& line : lines) {
        if (second.isEmpty() && line.startsWith(QLatin1Char('$')))
            second << line.mid(1);
        else if (second.isEmpty())
            first << line;
        else
            second << line;
    }

    // The second part (title, date, company) always stands whole; the first
    // part (number and description) gets the room left.
    int extentBottom = box.top();
    int extentRight = box.left();
    for (const QString& line : qAsConst(second)) {
        const QRect rect = lineRect(painter, box, extentBottom, line);
        extentBottom = bottomOf(rect);
        extentRight = std::max(extentRight, rect.x() + rect.width());
    }
    QList<int> offsets;
    // The first part's lines are measured below the second part, so the whole stack shows how much
    // of the first part fits with it. offsets holds each line's y from the box top within that
    // stack.
    for (int i = 0; i < first.size(); ++i) {
        offsets << extentBottom - box.top();
        const QRect rect = lineRect(painter, box, extentBottom, first.at(i));
        extentBottom = bottomOf(rect);
        extentRight = std::max(extentRight, rect.x() + rect.width());
        if (extentBottom <= bottomOf(box) && extentRight <= box.x() + box.width())
            continue;
        // The last line kept gets the marker appended, or is shortened and marked when the longer
        // form leaves the box. If the very first line does not fit, none of the first part is
        // drawn.
        if (i > 0) {
            const QString more = tr("usw...");
            const QString appended = first.at(i - 1) + QLatin1Char(' ') + more;
            const QRect rectAppended = lineRect(painter, box, box.top() + offsets.at(i - 1), appended);
            first[i - 1] = inside(box, rectAppended) ? appended : shortened(first.at(i - 1), more);
        }
        first = first.mid(0, i);
        break;
    }

    int y = box.top();
    // Drawn from the box top: the lines of the first part that fit, then the whole second part.
    for (const QString& line : first + second) {
        const QRect rect = lineRect(painter, box, y, line);
        drawTextClipped(painter, rect, line, BlockFlags);
        y = bottomOf(rect);
    }
}

// --- photo pages ------------------------------------------------------------------------------------

void CBtPrintoutReport::printPhotoPages(QPainter* painter, QMap<int, QList<PrintPhoto>> photos,
                                        const QString& title)
{
    // A QMap iterates its keys in ascending order, so categories 1 to 5 follow one another in a
    // single sequence.
    QList<PrintPhoto> all;
    for (const QList<PrintPhoto>& list : qAsConst(photos))
        all += list;
    if (all.isEmpty())
        return;
    QList<bool> portrait;
    // A photo counts as portrait by its stored size; a square one counts as landscape.
    for (const PrintPhoto& photo : qAsConst(all))
        portrait << (photo.height > photo.width);

    bool firstPage = true;
    int index = 0;
    // Each code takes the next photosOnPage(code) photos and gets a page of its own.
    for (const int code : photoPageCodes(portrait)) {
        const QList<PrintPhoto> group = all.mid(index, photosOnPage(code));
        index += group.size();
        // Footer, new page, page header, report header; sets the page-break flag.
        newPage(painter);
        // newPage still runs on the measuring pass, so page counts match between the passes.
        if (!paintPass)
            continue;
        // Only the first photo page carries the title; its height pushes that page's photo area
        // down.
        const int titleH = firstPage ? drawPhotoTitle(painter, title) : 0;
        firstPage = false;
        if (code < 10)
            printLandscapeGroupPage(painter, code, group, group.last().type, titleH);
        else
            printPortraitGroupPage(painter, code, group, group.last().type, titleH);
    }
}

int CBtPrintoutReport::drawPhotoTitle(QPainter* painter, const QString& title)
{
    QFont font = bodyFont;
    font.setWeight(QFont::Bold);
    font.setPointSize(bodyFont.pointSize() + 4);
    painter->setFont(font);
    const QRect extent = textExtent(painter, title);
    if (paintPass)
        drawTextLine(painter, QRect(leftMarginPx, currentY, extent.width(), extent.height()), title);
    // The height plus two cells of spacing is returned on both passes, since the layout needs it
    // either way.
    return extent.height() + 2 * cellH;
}

void CBtPrintoutReport::printLandscapeGroupPage(QPainter* painter, int code, const QList<PrintPhoto>& photos,
                                                int category, int titleH)
{
    printPhotoGroupPage(painter, code, photos, category, titleH);
}

void CBtPrintoutReport::printPortraitGroupPage(QPainter* painter, int code, const QList<PrintPhoto>& photos,
                                               int category, int titleH)
{
    printPhotoGroupPage(painter, code, photos, category, titleH);
}

void CBtPrintoutReport::printPhotoGroupPage(QPainter* painter, int code, const QList<PrintPhoto>& photos,
                                            int category, int titleH)
{
    painter->setFont(smallBodyFont);
    const bool grid = code == 13 || code == 15;
    const bool deficiency = category == 2;

    QList<QImage> images;
    QList<QSize> sizes;
    QStringList texts;
    QList<bool> deficiencyBoxes;
    for (int i = 0; i < photos.size(); ++i) {
        const PrintPhoto& photo = photos.at(i);
        QImage image;
        QList<PrintTextCell> cells;
        if (deficiency)
            getDfcyImage(photo.id, &image, &cells);
        else
            get_photo(photo.id, &image, &cells);
        // Without a readable image, the stored size still shapes the layout.
        QSize size = image.isNull() ? QSize(photo.width, photo.height) : image.size();
        // Grid pages crop portraits. croppedPortraitSize gives a missing image the size the crop
        // would have.
        if (grid) {
            image = cropPortrait(image);
            size = image.isNull() ? croppedPortraitSize(size) : image.size();
        }
        // The portraits under which the caption stands take the shorter forms.
        const bool lineForm = !(grid || (code == 5 && i > 0) || (code == 14 && i < 2));
        images << image;
        sizes << size;
        if (lineForm)
            texts << joinLines(cells);
        else
            texts << (deficiency ? dfcyCaptionText(cells, true) : compactCaptionText(cells));
        deficiencyBoxes << (!lineForm && deficiency);
    }

    PhotoArea area;
    area.left = leftMarginPx;
    area.width = printableWidth;
    // The photo area starts below the report header and, on the first page, the title.
    area.top = contentTop + reportHeaderHeight + titleH;
    area.height = contentHeight - reportHeaderHeight - titleH;
    area.unitH = cellH;
    area.unitW = cellW;
    // captionLimit is five text lines of the small body font set above.
    area.captionLimit = 5 * textExtent(painter, TextUnit).height();
    // The layout measures captions through this callback, in the same font and forms that will be
    // drawn.
    const CaptionMeasure measure = [&](int slot, int width) {
        if (slot >= texts.size() || texts.at(slot).isEmpty() || width <= 0)
            return QSize(0, 0);
        return captionSize(painter, texts.at(slot), width);
    };
    const PhotoPageRects rects = photoPageRects(code, area, sizes, measure);

    // The clip is reset before each photo, since drawing the previous caption may have clipped.
    for (int i = 0; i < images.size() && i < rects.photos.size(); ++i) {
        resetClip(painter);
        const QRect& photoRect = rects.photos.at(i);
        if (!images.at(i).isNull() && !photoRect.isEmpty())
            painter->drawImage(photoRect.topLeft(),
                               scaleImage(images.at(i), photoRect.width(), photoRect.height()));
        const QRect& captionRect = rects.captions.at(i);
        if (texts.at(i).isEmpty() || captionRect.isEmpty())
            continue;
        if (deficiencyBoxes.at(i))
            drawDfcyCaptionBox(painter, captionRect, texts.at(i));
        else
            drawCaptionBox(painter, captionRect, texts.at(i));
    }
    resetClip(painter);
}
