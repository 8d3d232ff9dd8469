// The preview of a search hit: the shipped print scripts lay one daily report
// whose texts fill about twenty pages out into page pictures, with the search
// term marked, next to a baseline measured in the same run: QTextDocument
// laying the same texts out at the same width and drawing its pages into
// pictures. The preview's result is a picture file per page; the baseline
// saves its pictures to files as well, so both do the same work (the ratio
// without the baseline's files is printed too). Prints pages per second, the
// time against the baseline and the rise of the peak memory.
//
// Run: build/bench/bench_printpreview [rounds]   (default 5)
#include "BenchApplication.h"
#include "BenchFigures.h"

#include "DiaryFixture.h"
#include "document/MXVDocument.h"
#include "script/MXVScriptEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>

namespace {

const char* const Sentences[] = {
    "Die Bodenplatte im Achsfeld B wurde betoniert, der Beton wurde verdichtet und nachbehandelt. ",
    "Die Schalung der Wände im Treppenhaus ist gestellt, die Bewehrung wurde abgenommen. ",
    "Der Kran stand wegen Wind zwei Stunden still; die Arbeiten gingen danach planmäßig weiter. ",
    "Die Lieferung der Fertigteile verzögert sich um einen Tag, die Montage wird umgeplant. ",
};

// About five pages of text per field.
QString longText(int seed)
{
    QString text;
    for (int i = 0; i < 330; ++i) {
        text += QString::fromUtf8(Sentences[(i + seed) % 4]);
        if (i % 12 == 11)
            text += QLatin1Char('\n');
    }
    return text;
}

const char* const Fields[] = {"progress", "special_incidents", "tests", "notice"};

bool fillDiary(DiaryFixture& diary)
{
    QVariantMap entry{{"id", 1000}, {"number", "042"}, {"inspection_date", "2026-03-02"}};
    int seed = 0;
    for (const char* field : Fields)
        entry.insert(QLatin1String(field), longText(seed++));
    if (!diary.insert(QStringLiteral("mxv"), {{"id", 1}, {"name", "Neubau Grundschule"}}) ||
        !diary.insert(QStringLiteral("entry"), entry))
        return false;
    diary.document()->createModels();
    return true;
}

// The same texts through QTextDocument at the body width of the printed page
// (170 mm, in the pictures' HIMETRIC units), page by page into pictures; with
// a folder, each picture is saved there into a file of its own, and the files
// are removed again, as the preview's are.
bool baseline(int* pages, const QString& folder = QString())
{
    QTextDocument document;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(370); // 3.7 mm
    document.setDefaultFont(font);
    QString text;
    int seed = 0;
    for (const char* field : Fields) {
        Q_UNUSED(field);
        text += longText(seed++) + QLatin1Char('\n');
    }
    document.setPlainText(text);
    const QSizeF page(17000, 23500);
    document.setPageSize(page);
    *pages = document.pageCount();
    for (int i = 0; i < *pages; ++i) {
        QPicture picture;
        QPainter painter(&picture);
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * page.height(), page.width(), page.height());
        document.documentLayout()->draw(&painter, context);
        painter.end();
        if (!folder.isEmpty()) {
            const QString file = folder + QStringLiteral("/page%1.pic").arg(i);
            if (!picture.save(file) || !QFile::remove(file))
                return false;
        }
    }
    return *pages > 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;

    DiaryFixture diary;
    if (!diary.isValid() || !fillDiary(diary)) {
        out << "diary not made\n";
        return 1;
    }
    if (!QFile::exists(MXVScriptEnv::scriptFolder() + QStringLiteral("/print-entries.js"))) {
        out << "no print scripts in " << MXVScriptEnv::scriptFolder() << "\n";
        return 1;
    }

    QTemporaryDir files;
    if (!files.isValid()) {
        out << "no folder for the baseline's pictures\n";
        return 1;
    }
    QList<double> previewMs;
    QList<double> baselineMs;
    QList<double> drawnOnlyMs;
    int previewPages = 0;
    int baselinePages = 0;
    qint64 peakKib = 0;
    for (int round = 0; round < rounds; ++round) {
        BenchFigures::resetPeak();
        const qint64 before = BenchFigures::statusKib("VmRSS");
        previewMs << BenchFigures::timeMs([&] {
            MXVScriptEnv env;
            QStringList pages;
            env.runPrintScript(3, 0, diary.document(), {1000}, QString(), &pages, QStringLiteral("Beton"),
                               false, false);
            previewPages = pages.size();
            for (const QString& page : pages)
                QFile::remove(page);
            return previewPages > 0;
        });
        peakKib = qMax(peakKib, BenchFigures::statusKib("VmHWM") - before);
        baselineMs << BenchFigures::timeMs([&] { return baseline(&baselinePages, files.path()); });
        drawnOnlyMs << BenchFigures::timeMs([&] { return baseline(&baselinePages); });
    }

    const double preview = BenchFigures::median(previewMs);
    const double base = BenchFigures::median(baselineMs);
    const double drawnOnly = BenchFigures::median(drawnOnlyMs);
    out << "preview of one report with a search term: " << previewPages << " pages in " << preview << " ms ("
        << (preview > 0 ? previewPages * 1000.0 / preview : 0) << " pages/s), peak memory +" << peakKib
        << " KiB\n";
    out << "QTextDocument, same texts and width, page pictures saved to files: " << baselinePages
        << " pages in " << base << " ms (" << (base > 0 ? baselinePages * 1000.0 / base : 0) << " pages/s)\n";
    out << "QTextDocument, pictures drawn but not saved: " << drawnOnly << " ms\n";
    auto ratio = [&](double baseMs) {
        return baseMs > 0 && previewPages > 0 ? (preview / previewPages) / (baseMs / baselinePages) : 0;
    };
    out << "ratio per page (preview / QTextDocument): " << ratio(base) << " (target within 3)\n";
    out << "ratio per page against the pictures not saved: " << ratio(drawnOnly) << "\n";
    return 0;
}
