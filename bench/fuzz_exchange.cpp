// Imports damaged and hostile exchange files, as the fuzz test does, for as
// many seeds as asked, and prints the runs per second.
//
// Run: build/bench/fuzz_exchange [--runs N] [--first SEED]
#include "BenchApplication.h"
#include "ExchangeFuzzer.h"

#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, int fallback) {
        const int at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? qMax(1, args.at(at + 1).toInt()) : fallback;
    };
    const int runs = option(QStringLiteral("--runs"), 1000);
    const quint32 first = quint32(option(QStringLiteral("--first"), 1));

    ExchangeFuzzer fuzzer;
    if (!fuzzer.isValid()) {
        out << "could not set up the diary" << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        const quint32 seed = first + quint32(i);
        const QString broken = fuzzer.run(seed, i % 2 == 1);
        if (!broken.isEmpty()) {
            ++failures;
            out << "seed " << seed << (i % 2 ? " (bytes): " : " (structure): ") << broken << Qt::endl;
        }
    }
    const double seconds = timer.elapsed() / 1000.0;
    out << runs << " runs in " << seconds << " s: " << QString::number(runs / qMax(0.001, seconds), 'f', 1)
        << " runs per second, " << failures << " broken" << Qt::endl;
    return failures == 0 ? 0 : 1;
}
