// The preview window of a user report template over a long record set: a
// template with a page header (a logo), a page footer with the page numbers
// and one band per row with three texts and a picture that every row names.
// For 20,000 and 200,000 rows it prints the pages, the time of the layout
// alone (the yardstick: the window adds its first screen to it), the time
// until the window has drawn its first screen and then its last page, and how
// far the peak resident size rose over the layout's own.
//
// Run: build/bench/bench_reportpreview [rows...]   (default 20000 200000)
#include "BenchApplication.h"
#include "BenchFigures.h"

#include "platform/ReportData.h"
#include "platform/ReportPreviewWindow.h"
#include "platform/ReportRenderer.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Firmen" pageSize="A4" left="20" top="15" right="15" bottom="15">
  <pageHeader height="22">
    <text x="0" y="0" width="120" height="10" size="16" bold="true">Firmenübersicht</text>
    <image x="150" y="0" width="25" height="20" file="logo.png"/>
  </pageHeader>
  <pageFooter height="8">
    <text x="0" y="2" width="175" height="5" size="8" align="right">Seite {page} von {pages}</text>
  </pageFooter>
  <band height="6" source="rows">
    <image x="0" y="0" width="5" height="5" file="logo.png"/>
    <text x="7" y="0" width="70" height="5">{rows.company}</text>
    <text x="80" y="0" width="50" height="5">{rows.person}</text>
    <text x="135" y="0" width="40" height="5">{rows.phone}</text>
  </band>
</report>
)";

// Rows as an address book holds them, made when asked for.
class Rows : public ReportData
{
public:
    explicit Rows(int count) : m_count(count) {}
    int rowCount(const QString& source) const override
    {
        return source == QLatin1String("rows") ? m_count : -1;
    }
    bool text(const QString&, int row, const QString& field, QString& value) const override
    {
        if (field == QLatin1String("company"))
            value = QStringLiteral("Bauunternehmung %1 GmbH & Co. KG").arg(row + 1);
        else if (field == QLatin1String("person"))
            value = QStringLiteral("Dipl.-Ing. Müller-%1").arg(row % 97);
        else if (field == QLatin1String("phone"))
            value = QStringLiteral("0821 %1").arg(100000 + row);
        else
            return false;
        return true;
    }
    bool image(const QString&, int, const QString&, QImage&) const override { return false; }

private:
    int m_count;
};

double mib(qint64 kib)
{
    return kib / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {20000, 200000};

    QTemporaryDir dir;
    QImage logo(1200, 900, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    QFile file(dir.filePath(QStringLiteral("report.xml")));
    if (!dir.isValid() || !logo.save(dir.filePath(QStringLiteral("logo.png"))) ||
        !file.open(QIODevice::WriteOnly) || file.write(kTemplate) < 0)
        return 1;
    file.close();

    out << "report template preview (rows, pages, layout ms, first screen ms, last page ms, peak rise MiB)"
        << Qt::endl;
    for (int count : counts) {
        const Rows rows(count);
        BenchFigures::resetPeak();
        const qint64 start = BenchFigures::statusKib("VmHWM");
        QElapsedTimer timer;
        timer.start();
        auto* report = new ReportRenderer;
        report->setReportFile(file.fileName());
        report->setData(&rows);
        if (!report->runReportToPreview()) {
            out << "layout failed: " << report->lastErrorMsg() << Qt::endl;
            return 1;
        }
        const double layoutMs = timer.nsecsElapsed() / 1e6;
        const qint64 afterLayout = BenchFigures::statusKib("VmHWM");
        report->setData(nullptr);
        {
            ReportPreviewWindow window;
            window.setReport(report);
            window.resize(900, 1000);
            window.show();
            QWidget* viewport = window.pageView()->viewport();
            viewport->grab();
            const double firstMs = timer.nsecsElapsed() / 1e6;
            QScrollBar* bar = window.pageView()->verticalScrollBar();
            bar->setValue(bar->maximum());
            viewport->grab();
            const double lastMs = timer.nsecsElapsed() / 1e6;
            const qint64 peak = BenchFigures::statusKib("VmHWM");
            out << "  " << count << " rows: " << window.shownPageCount() << " pages, layout " << layoutMs
                << " ms, first screen " << firstMs << " ms, last page " << lastMs << " ms, peak rise "
                << mib(peak - start) << " MiB (layout " << mib(afterLayout - start) << ", window "
                << mib(peak - afterLayout) << "), pages held " << window.heldPageImages() << Qt::endl;
        }
    }
    return 0;
}
