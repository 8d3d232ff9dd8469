#include "SampleDiary.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

// Writes the three sample diaries into the folder named on the command line:
//   rvz_make_sample_diaries <folder>
int main(int argc, char* argv[])
{
    // The document layer keeps settings; a build step must not touch the
    // user's own, so they go to a folder of their own for this run.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Harventis - Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivuvoroziz-Samples"));

    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: rvz_make_sample_diaries <folder>" << Qt::endl;
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!QDir().mkpath(folder.absolutePath())) {
        err << "cannot create " << folder.absolutePath() << Qt::endl;
        return 1;
    }
    using SampleDiary::Language;
    for (Language language : {Language::German, Language::Spanish, Language::English}) {
        const QString path = folder.filePath(SampleDiary::fileName(language));
        QString error;
        if (!SampleDiary::write(path, language, &error)) {
            err << path << ": " << error << Qt::endl;
            return 1;
        }
    }
    return 0;
}
