#pragma once

#include <QImage>
#include <QString>

// The EXIF orientation (tag 274 of IFD 0) of a picture file, read with libexif,
// and the turn that brings a picture of that orientation upright.
class ExifOrientation
{
public:
    enum Orientation
    {
        Unknown = 0, // no EXIF data, no entry or an unreadable value
        TopLeft = 1, // upright
        TopRight = 2,
        BottomRight = 3, // upside down
        BottomLeft = 4,
        LeftTop = 5,
        RightTop = 6, // turned 90 degrees anticlockwise
        RightBottom = 7,
        LeftBottom = 8 // turned 90 degrees clockwise
    };

    // The orientation recorded in the file; Unknown when there is none.
    static int read(const QString& path);

    // Clockwise degrees (as seen on the screen) that bring a picture of this
    // orientation upright: 180 for 3, 90 for 6, 270 for 8, else 0. Mirrored
    // orientations are left as they are.
    static int uprightRotation(int orientation);

    // The picture turned by uprightRotation(orientation).
    static QImage turnUpright(const QImage& image, int orientation);
};
