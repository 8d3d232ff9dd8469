// The shared Qt headers and Qt Test, for the tests and benchmarks.
#pragma once

#include "rvz_pch.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
