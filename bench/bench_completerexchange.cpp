// One step of the text-suggestion exchange (merge of a newer "Completer.xml",
// then the write back) on a file of 8 language groups x 200 word lists x 50
// words, next to a bare pass of QXmlStreamReader and QXmlStreamWriter over the
// same data, measured in the same run.
//
// Run: build/bench/bench_completerexchange [--rounds N]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "MessageBoxRecorder.h"

#include "sync/CompleterExchange.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

using namespace BenchFigures;

const int LanguageNumbers[] = {31, 36, 42, 43, 51, 95, 96, 111};

// A settings store with word lists of every language (words differ by prefix).
void fillLists(QSettings& settings, const QString& prefix)
{
    for (int language : LanguageNumbers) {
        for (int list = 0; list < 200; ++list) {
            const QString field =
                QStringLiteral("completer_%1/Tabelle %2/Feld %3").arg(language).arg(list / 10).arg(list);
            settings.setValue(field + QStringLiteral("/enabled"), true);
            settings.setValue(field + QStringLiteral("/columnID"), list % 10);
            settings.beginWriteArray(field + QStringLiteral("/values"), 50);
            for (int word = 0; word < 50; ++word) {
                settings.setArrayIndex(word);
                settings.setValue(QStringLiteral("centry"),
                                  QStringLiteral("%1 Wort %2").arg(prefix).arg(word));
            }
            settings.endArray();
        }
    }
    settings.sync();
}

// Reads every element and text of the file and writes them again, nothing more.
bool barePass(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QXmlStreamReader reader(&in);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.name().toString());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    MessageBoxRecorder boxes;
    int rounds = 5;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--rounds"));
    if (at > 0 && at + 1 < args.size())
        rounds = qMax(1, args.at(at + 1).toInt());

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-completer-XXXXXX"));
    const QString cloud = dir.filePath(QStringLiteral("cloud"));
    QDir().mkpath(cloud);
    QSettings other(dir.filePath(QStringLiteral("other.ini")), QSettings::IniFormat);
    fillLists(other, QStringLiteral("fremd"));
    if (!CompleterExchange::write(other, cloud)) {
        out << "cannot write the exchange file" << Qt::endl;
        return 1;
    }
    const QString file = CompleterExchange::filePath(cloud);
    out << "Completer.xml: " << QFileInfo(file).size() / 1000000.0 << " MB, " << rounds << " rounds"
        << Qt::endl;

    QList<double> steps, bare, ratio;
    for (int round = 0; round < rounds; ++round) {
        // A home that knows half of the words; the file is newer than its last step.
        const QString homeFile = dir.filePath(QStringLiteral("home%1.ini").arg(round));
        QSettings home(homeFile, QSettings::IniFormat);
        fillLists(home, round % 2 ? QStringLiteral("fremd") : QStringLiteral("eigen"));
        CompleterExchange::setLastSync(home, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        bool changed = false;
        const double reference = timeMs([&] { return barePass(file); });
        const double step = timeMs([&] { return CompleterExchange::step(home, cloud, &changed, nullptr); });
        steps << step;
        bare << reference;
        ratio << step / reference;
    }
    out << "bare reader + writer: " << median(bare) << " ms" << Qt::endl;
    out << "merge-and-write step: " << median(steps) << " ms  (" << median(ratio) << " x)" << Qt::endl;
    return 0;
}
