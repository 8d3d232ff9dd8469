// Prints the deficiency list over every report of a generated diary, with the
// photo thumbnails in the list and both photo annexes, into a PDF file, and
// reports time, pages and peak memory next to a baseline measured in the same
// run: the same rows and photos read with plain queries and drawn once each
// (the texts, the thumbnails, the annex images scaled once) into the same kind
// of PDF printer.
//
// The diary is left as older program versions wrote it (plain report texts,
// photo positions with gaps, the first file version), as a long-used diary
// reaches the printout. The deficiency photos (category 2) of a report are
// linked to the report's deficiency, whose photo count is set to match; every
// fourth of them stays unlinked and goes to the annex of photos without a
// deficiency.
//
// The run is made at a tenth of the reports first: the print's peak memory
// must stay the same (bounded by the images of one annex page), not grow with
// the number of photos.
//
// Run: build/bench/bench_deficiencyprint [reports]   (default 3000)
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "LargeDiaryGenerator.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "document/MXVDocument.h"
#include "platform/DesktopServices.h"
#include "print/CBtPrintout.h"
#include "print/lists/CBtMangelPrintout.h"

#include <QApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QBitArray bits(std::initializer_list<int> set, int size)
{
    QBitArray array(size);
    for (int b : set)
        array.setBit(b);
    return array;
}

// Links the deficiency photos to their report's deficiency (all but every
// fourth) and sets the deficiencies' photo counts.
bool linkPhotos(QString* error)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    for (const char* sql :
         {"BEGIN",
          "UPDATE entry_photo SET relation_id = (SELECT MIN(entry_progress.id) FROM entry_progress WHERE "
          "entry_progress.entry_id = entry_photo.entry_id AND entry_progress.type = 4) WHERE type = 2 AND "
          "id % 4 <> 0",
          "UPDATE entry_progress SET image_cnt = (SELECT COUNT(*) FROM entry_photo WHERE "
          "entry_photo.relation_id = entry_progress.id) WHERE type = 4",
          "COMMIT"}) {
        if (!query.exec(QString::fromLatin1(sql))) {
            *error = QString::fromLatin1(sql) + QStringLiteral(": ") + query.lastError().text();
            return false;
        }
    }
    return true;
}

int scalar(const QString& sql)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// The same rows and photos read with plain queries and drawn once each: the
// row texts with their thumbnails, then every annex image scaled once, two to
// a page.
bool baseline(const QString& file)
{
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(150);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&printer);
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int thumbBox = int(printer.resolution() * 1.6);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const int widths[4] = {page.width() * 28 / 100, page.width() * 28 / 100, page.width() * 20 / 100,
                           page.width() * 24 / 100};
    int y = 0;
    const auto room = [&](int height) {
        if (y + height > page.height() && y > 0) {
            printer.newPage();
            y = 0;
        }
    };

    QSqlQuery rows(*MXVDocument::getDatabase());
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral(
            "SELECT entry_progress.id, entry_progress.roomname, entry_progress.description, company.company, "
            "entry.inspection_date, entry_progress.date FROM entry_progress INNER JOIN entry ON "
            "entry.id=entry_progress.entry_id LEFT JOIN company ON company.id=entry_progress.company_id "
            "WHERE entry_progress.type=4 ORDER BY entry.inspection_date")))
        return false;
    QSqlQuery thumbs(*MXVDocument::getDatabase());
    thumbs.prepare(QStringLiteral("SELECT image.thumbnail FROM entry_photo INNER JOIN image ON "
                                  "image.id=entry_photo.photo_image_id WHERE entry_photo.relation_id=:id"));
    while (rows.next()) {
        QString cells[4] = {rows.value(1).toString() + QLatin1Char('\n') + rows.value(2).toString(),
                            rows.value(3).toString(), rows.value(4).toString(), rows.value(5).toString()};
        int height = 0;
        for (int c = 0; c < 4; ++c)
            height =
                std::max(height, painter.boundingRect(QRect(0, 0, widths[c], 0), flags, cells[c]).height());
        room(height);
        int x = 0;
        for (int c = 0; c < 4; ++c) {
            painter.drawText(QRect(x, y, widths[c], height), flags, cells[c]);
            x += widths[c];
        }
        y += height + 10;
        thumbs.bindValue(QStringLiteral(":id"), rows.value(0));
        if (!thumbs.exec())
            return false;
        x = 0;
        int rowHeight = 0;
        while (thumbs.next()) {
            QImage image;
            if (!image.loadFromData(thumbs.value(0).toByteArray()))
                continue;
            image = CBtPrintout::scaleImage(image, thumbBox, thumbBox);
            if (x + image.width() > page.width()) {
                y += rowHeight + 10;
                x = 0;
                rowHeight = 0;
            }
            room(image.height());
            painter.drawImage(x, y, image);
            x += image.width() + 10;
            rowHeight = std::max(rowHeight, image.height());
        }
        y += rowHeight;
    }

    // The annexes: linked photos in list order, then the unlinked ones.
    QSqlQuery annex(*MXVDocument::getDatabase());
    annex.setForwardOnly(true);
    if (!annex.exec(QStringLiteral(
            "SELECT image.image, entry_photo.caption, entry_photo.date FROM entry_photo INNER JOIN image ON "
            "image.id=entry_photo.photo_image_id LEFT JOIN entry_progress ON "
            "entry_progress.id=entry_photo.relation_id LEFT JOIN entry ON entry.id=entry_progress.entry_id "
            "WHERE entry_photo.type=2 ORDER BY IFNULL(entry_photo.relation_id, 0) <= 0, "
            "entry.inspection_date")))
        return false;
    int onPage = 2;
    while (annex.next()) {
        QImage image;
        if (!image.loadFromData(annex.value(0).toByteArray()))
            continue;
        if (onPage == 2) {
            printer.newPage();
            onPage = 0;
        }
        image = CBtPrintout::scaleImage(image, page.width() * 7 / 10, page.height() / 2 - 100);
        const int top = onPage * page.height() / 2;
        painter.drawImage(0, top, image);
        painter.drawText(QRect(image.width() + 20, top, page.width() - image.width() - 20, image.height()),
                         flags, annex.value(1).toString() + QLatin1Char('\n') + annex.value(2).toString());
        ++onPage;
    }
    return true;
}

bool printList(const QString& file)
{
    FileDialogRecorder dialogs;
    dialogs.enqueue(file);
    CBtMangelPrintout list(nullptr, 0);
    const QBitArray filter = bits({1}, 3);
    if (!list.read_data(filter, false, QDate(), QDate(), {}, true))
        return false;
    list.sort_data(0, bits({1}, 2));
    list.addImagesInfo2Album(filter, false, QDate(), QDate(), {}, true, true);
    list.photosInList = true;
    list.print(true, QFileInfo(file).fileName(), 0.28, 0.28, 0.2, 0.24, QFileInfo(file).absolutePath());
    return QFileInfo::exists(file);
}

using Figures = BenchFigures::PrintRun;
using BenchFigures::measure;

bool run(QTextStream& out, int reports)
{
    QTemporaryDir dir;
    LargeDiaryGenerator::Options options;
    options.reports = reports;
    options.photos = 2 * reports;
    options.verbose = false;
    options.olderKind = true;
    const QString diary = dir.filePath(QStringLiteral("large.bb2"));
    QString error;
    if (!LargeDiaryGenerator::generate(diary, options, &error)) {
        out << "generation failed: " << error << Qt::endl;
        return false;
    }
    MXVDocument doc;
    if (!doc.openDiaryConnection(diary)) {
        out << "cannot open " << diary << Qt::endl;
        return false;
    }
    if (!linkPhotos(&error)) {
        out << "linking the photos failed: " << error << Qt::endl;
        return false;
    }
    const int linked = scalar(QStringLiteral("SELECT COUNT(*) FROM entry_photo WHERE relation_id > 0"));
    const int unlinked = scalar(
        QStringLiteral("SELECT COUNT(*) FROM entry_photo WHERE type = 2 AND IFNULL(relation_id, 0) <= 0"));
    const qint64 imageKib =
        scalar(QStringLiteral("SELECT MAX(image_width * image_height) FROM image")) * 4 / 1024;
    out << reports << " reports, " << linked << " linked and " << unlinked << " unlinked deficiency photos"
        << Qt::endl;

    const QString baseFile = dir.filePath(QStringLiteral("baseline.pdf"));
    const Figures base = measure([&] { return baseline(baseFile); }, baseFile);
    const QString file = dir.filePath(QStringLiteral("deficiencies.pdf"));
    const Figures printed = measure([&] { return printList(file); }, file);
    out << "  deficiencies: " << printed.ms << " ms, " << printed.pages << " pages, peak +"
        << printed.peakKib / 1024.0 << " MiB; baseline " << base.ms << " ms, " << base.pages
        << " pages, peak +" << base.peakKib / 1024.0 << " MiB; time ratio "
        << (base.ms > 0 ? printed.ms / base.ms : 0) << " (target <= 3)" << Qt::endl;
    out << "  decoded images: one annex page (4 photos) " << 4 * imageKib / 1024.0 << " MiB, all "
        << linked + unlinked << " annex photos " << (linked + unlinked) * imageKib / 1024.0 << " MiB"
        << Qt::endl;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    DesktopServices::setHandler([](const QUrl&) { return true; }); // open nothing
    MessageBoxRecorder boxes;
    QTextStream out(stdout);
    const int reports = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 3000;
    if (!run(out, reports / 10) || !run(out, reports))
        return 1;
    for (const MXVMessageBox::Request& box : boxes.requests())
        out << "message box: " << box.title << ": " << box.text << Qt::endl;
    return 0;
}
