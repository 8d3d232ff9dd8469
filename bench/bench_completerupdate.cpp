// Bringing the text fields of the main window in step with the suggestion
// lists (MXVMainWindow::updateCompleters, as after a merge of "Completer.xml"
// or a settings import) when one list holds many words: the time for lists
// of growing length, and each time per word, which stays flat when the cost
// grows with the number of words and not faster.
//
// Run: build/bench/bench_completerupdate [--words N] (the longest list, default 200000)
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "MessageBoxRecorder.h"

#include "app/MXVMainWindow.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "resources/RvzResources.h"

#include <QSettings>
#include <QTextStream>

#include <memory>

using namespace BenchFigures;

namespace {

// The list of the report's work progress field, as a merge leaves it.
void storeList(int words)
{
    QSettings settings;
    const QString list = QStringLiteral("completer_42/Leistungsstand/simple/values/");
    settings.remove(QStringLiteral("completer_42/Leistungsstand/simple/values"));
    for (int i = 1; i <= words; ++i)
        settings.setValue(list + QString::number(i) + QStringLiteral("/centry"),
                          QStringLiteral("Wort Nummer %1 aus der Wolke").arg(i));
    settings.setValue(list + QStringLiteral("size"), words);
    settings.sync();
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    RvzResources::init();
    QTextStream out(stdout);
    MessageBoxRecorder boxes;
    int longest = 200000;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--words"));
    if (at > 0 && at + 1 < args.size())
        longest = qMax(1000, args.at(at + 1).toInt());

    QSettings().setValue(QLatin1String(SettingsKeys::Language), 42);
    auto window = std::make_unique<MXVMainWindow>();
    g_mainWindow = window.get();
    g_mainWindowWidget = window.get();

    out << "words      updateCompleters    per word" << Qt::endl;
    for (int words = longest / 8; words <= longest; words *= 2) {
        storeList(words);
        const double ms = timeMs([&] {
            window->updateCompleters();
            return true;
        });
        out << qSetFieldWidth(9) << words << qSetFieldWidth(0) << "  " << qSetFieldWidth(12) << ms
            << qSetFieldWidth(0) << " ms  " << qSetFieldWidth(8) << 1000.0 * ms / words << qSetFieldWidth(0)
            << " us" << Qt::endl;
    }
    if (window->document() && window->document()->isValid())
        window->document()->close();
    g_mainWindow = nullptr;
    g_mainWindowWidget = nullptr;
    return 0;
}
