// The shared Qt headers and all of Qt Test (which brings all of Qt Core), for
// the tests and benchmarks.
#pragma once

#include "rvz_pch.h"

#include <QtTest/QtTest>
