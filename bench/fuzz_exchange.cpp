// Imports damaged and hostile exchange files, as the fuzz test does, for as
// many seeds as asked, and prints the runs per second and the slowest run.
// --large writes texts of 10 MB and now and then 10,000 reports; a run that
// takes longer than --limit seconds counts as a hang.
//
// Run: build/bench/fuzz_exchange [--runs N] [--first SEED] [--large] [--limit SECONDS]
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
    const bool large = args.contains(QStringLiteral("--large"));
    const qint64 limitMs = qint64(option(QStringLiteral("--limit"), 600)) * 1000;

    ExchangeFuzzer fuzzer(large ? ExchangeFuzzer::Large : ExchangeFuzzer::Small);
    if (!fuzzer.isValid()) {
        out << "could not set up the diary" << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    int failures = 0;
    qint64 slowest = 0;
    quint32 slowestSeed = 0;
    for (int i = 0; i < runs; ++i) {
        const quint32 seed = first + quint32(i);
        const bool bytes = i % 2 == 1;
        QElapsedTimer run;
        run.start();
        QString broken = fuzzer.run(seed, bytes);
        const qint64 ms = run.elapsed();
        if (ms > slowest) {
            slowest = ms;
            slowestSeed = seed;
        }
        if (broken.isEmpty() && ms > limitMs)
            broken = QStringLiteral("took %1 s").arg(ms / 1000.0);
        if (!broken.isEmpty()) {
            ++failures;
            out << "seed " << seed << (bytes ? " (bytes): " : " (structure): ") << broken << Qt::endl;
        }
    }
    const double seconds = timer.elapsed() / 1000.0;
    out << runs << (large ? " large" : "") << " runs in " << seconds
        << " s: " << QString::number(runs / qMax(0.001, seconds), 'f', 1) << " runs per second, slowest "
        << slowest / 1000.0 << " s (seed " << slowestSeed << "), " << failures << " broken" << Qt::endl;
    return failures == 0 ? 0 : 1;
}
