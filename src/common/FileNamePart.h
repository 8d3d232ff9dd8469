#pragma once

#include <QString>

// A text made fit to be part of a proposed file name: path separators and
// control characters become "_", so the name stays in the folder it is proposed for.
QString fileNamePart(const QString& text);
