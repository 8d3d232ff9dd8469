#pragma once

#include <QSize>
#include <QtGlobal>

// The most pixels one picture may have to be decoded: 10,000 × 10,000, far
// above any camera. A header can claim any size, and decoding what it claims
// would take gigabytes before a single pixel is checked.
constexpr qint64 kMaxDecodedPixels = 100000000;

// Whether a picture of that size (as its header tells) is too large to decode.
inline bool beyondDecodeBound(const QSize& size)
{
    return size.isValid() && qint64(size.width()) * qint64(size.height()) > kMaxDecodedPixels;
}
