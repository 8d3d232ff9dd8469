// Applies the photo editor's OK to a 4000 x 3000 photo carrying 200 drawing
// objects of every class (filled arrows, ellipses, character symbols, lines,
// rectangles, paths) and compares its time with the bare work measured in the
// same run: painting the same objects into a copy of the picture with QPainter,
// encoding it as JPEG at quality 100 and making and encoding the thumbnail.
//
// Run: build/bench/bench_photoeditor [rounds]
#include "BenchApplication.h"
#include "BenchFigures.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"

#include "document/MXVDocument.h"
#include "media/EditorPainting.h"
#include "media/EditorShapes.h"
#include "media/MXVGraphicsTextItem.h"
#include "media/MXVImageEditorGraphicsScene.h"
#include "media/MXVImageEditorWidget.h"

#include <QBuffer>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// The picture size; addObjects keeps every object's anchor within x 200..3799 and y 200..2799,
// well inside it.
const QSize kPhotoSize(4000, 3000);
const int kObjects = 200;

QPixmap makePhoto()
{
    // Red follows a sine of x and green a sine of y, each staying in 20..220, while blue repeats
    // the ramp (7x + 13y) mod 256.
    QImage image(kPhotoSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one QRgb per pixel, so each scan line can be written as an array of
        // QRgb indexed by x.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(int(120 + 100 * std::sin(x * 0.003)), int(120 + 100 * std::sin(y * 0.004)),
                           (x * 7 + y * 13) % 256);
    }
    return QPixmap::fromImage(image);
}

// The objects the canvas makes, spread over the picture.
void addObjects(MXVImageEditorGraphicsScene* scene)
{
    const QColor red(Qt::red);
    // The caller sets this; bare uses 4000 / 600, about 6.67. Only the arrows and the symbol fonts
    // grow with it, while the other shapes keep fixed sizes in picture pixels.
    const double s = scene->scaleFactor();
    for (int i = 0; i < kObjects; ++i) {
        // The two multipliers step the anchors across the picture, e.g. i = 1 gives (597, 411) and
        // i = 2 gives (994, 622).
        const QPointF at(200 + (i * 397) % 3600, 200 + (i * 211) % 2600);
        QGraphicsItem* item = nullptr;
        // i % 6 takes the six classes in turn, so the 200 objects are 34 each of classes 0 and 1
        // and 33 each of the other four.
        switch (i % 6) {
        case 0: {
            auto* arrow =
                scene->addPolygon(EditorShapes::polygonForTool(1), EditorShapes::penForTool(1, red, 5, 3.0),
                                  EditorShapes::brushForTool(1, red));
            // Winding fill also paints areas where the polygon's outline overlaps itself, which
            // odd-even filling would leave empty.
            arrow->setFillRule(Qt::WindingFill);
            arrow->setPos(at);
            arrow->setScale(s);
            item = arrow;
            break;
        }
        case 1:
            item = scene->addEllipse(QRectF(at, QSizeF(300, 180)), QPen(red, 33));
            item->setRotation(30);
            break;
        case 2: {
            auto* text = new MXVGraphicsTextItem;
            QFont font(QStringLiteral("Wingdings"));
            // The point size follows the scale factor, e.g. 36 × 6.67 is about 240 points in the
            // bare run.
            font.setPointSizeF(36 * s);
            text->setFont(font);
            // Cycles through ten consecutive code points starting at U+2460, one per text object.
            text->setPlainText(QString(QChar(0x2460 + i % 10)));
            text->setPos(at);
            // addItem gives the scene ownership of the text item, so the scene deletes it with the
            // rest.
            scene->addItem(text);
            item = text;
            break;
        }
        case 3:
            item = scene->addLine(QLineF(at, at + QPointF(400, 150)), QPen(red, 33));
            break;
        case 4:
            item = scene->addRect(QRectF(at, QSizeF(350, 250)), QPen(red, 33));
            break;
        default: {
            QPainterPath path(at);
            for (int k = 1; k < 40; ++k)
                path.lineTo(at + QPointF(k * 10, 60 * std::sin(k * 0.4)));
            item = scene->addPath(path, QPen(red, 33));
            break;
        }
        }
        // All six classes end up selectable and movable, whichever branch made the item.
        item->setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
    }
}

bool encode(const QImage& image, QByteArray& bytes)
{
    // Clearing first leaves only this encoding in bytes when a buffer is reused.
    bytes.clear();
    QBuffer buffer(&bytes);
    // The save runs only if the buffer opened. False from either step fails the timed lambda.
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG", 100);
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    // A non-numeric argument parses to 0 and is raised to 1; with no argument there are three
    // rounds.
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;
    QTextStream out(stdout);

    DiaryFixture diary;
    if (!diary.isValid())
        qFatal("no diary");
    MXVDocument* doc = diary.document();
    const QPixmap photo = makePhoto();
    // The editor later opens the stored photo by this id, so a negative id ends the run.
    const int imageId = doc->insertImage(photo);
    if (imageId < 0)
        qFatal("cannot store the photo");
    MessageBoxRecorder boxes; // answers the question of the photo mode with OK
    out << "photo " << kPhotoSize.width() << " x " << kPhotoSize.height() << ", " << kObjects
        << " objects of six classes\n";

    // The scene is built before the timer starts, so only painting and the two encodings are
    // timed.
    const auto bare = [&photo]() {
        MXVImageEditorGraphicsScene scene;
        QGraphicsPixmapItem* background = scene.addPixmap(photo);
        scene.setScaleFactor(kPhotoSize.width() / 600.0);
        addObjects(&scene);
        return BenchFigures::timeMs([&] {
            // Painting goes into a copy, so the shared photo stays unmarked for every round and
            // for the editor.
            QPixmap painted = photo.copy();
            {
                QPainter painter(&painted);
                // Items come in ascending stacking order, so later items are painted over earlier
                // ones.
                EditorPainting::paintItems(painter, scene.items(Qt::AscendingOrder), background,
                                           QRect(QPoint(0, 0), kPhotoSize));
            }
            const QImage image = painted.toImage();
            QByteArray picture, thumbnail;
            return encode(image, picture) &&
                   encode(image.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation), thumbnail);
        });
    };
    const auto editor = [&]() {
        // A new widget per call means each round starts from a fresh scene with new objects.
        MXVImageEditorWidget widget(doc, imageId, 0, photo, 0, nullptr);
        addObjects(widget.scene());
        bool ok = false;
        const double ms = BenchFigures::timeMs(
            [&] {
                widget.on_pushButtonOk_clicked();
                // Only an accepted dialog counts as the photo being stored; anything else ends the
                // run.
                return widget.result() == QDialog::Accepted;
            },
            &ok);
        if (!ok)
            qFatal("the editor did not store the photo");
        return ms;
    };

    // These first calls are not recorded, so the first measured round doesn't pay one-time setup
    // costs.
    bare();
    editor(); // warm up
    QList<double> bareTimes, editorTimes;
    for (int round = 0; round < rounds; ++round) {
        bareTimes << bare();
        editorTimes << editor();
        out << "round " << round + 1 << ": bare " << QString::number(bareTimes.last(), 'f', 0)
            << " ms, editor OK " << QString::number(editorTimes.last(), 'f', 0) << " ms\n";
    }
    // Medians over the rounds damp single slow rounds before the editor-to-bare ratio is compared
    // with 1.30.
    const double base = BenchFigures::median(bareTimes);
    const double ok = BenchFigures::median(editorTimes);
    out << "median: bare " << QString::number(base, 'f', 0) << " ms, editor OK "
        << QString::number(ok, 'f', 0) << " ms, ratio " << QString::number(ok / base, 'f', 2)
        << " (target <= 1.30)\n";
    return 0;
}
