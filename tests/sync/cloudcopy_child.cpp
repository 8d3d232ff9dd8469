// Copies a diary into a cloud folder as the program does; a test kills it
// part-way through. Prints one line when the copy starts.
#include "TestEnvironment.h"

#include "sync/CloudCopy.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEnvironment::keepScreensPastExit();
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    std::printf("copying\n");
    std::fflush(stdout);
    return CloudCopy::copyToCloud(args.at(1), args.at(2), true, {});
}
