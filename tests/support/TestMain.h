#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QtTest>

// Like QTEST_MAIN, but the test runs in its own home and settings folders,
// headless, with the program's organisation and application names.
#define RVZ_TEST_MAIN(TestObject)                                                                            \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestEnvironment rvzEnvironment;                                                                      \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestEnvironment::setApplicationNames();                                                              \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
