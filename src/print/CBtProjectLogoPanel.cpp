/*
 * Holds one project logo in memory: the picture, the id of its stored image row, the id of a row
 * it replaces, and its alignment. The constructor loads the logo through the mxv column pair that
 * belongs to the panel's index. Import and delete change only the memory state and keep the old
 * row id in m_replacedId. storeLogo then, in one transaction, deletes the old rows, inserts the
 * picture again as a JPEG row with a thumbnail, and points the mxv columns at the new row.
 * showLogo rebuilds the preview after every change.
 */
#include "print/CBtProjectLogoPanel.h"

#include "common/CBtSettings.h"
#include "common/MXVFileDialog.h"
#include "common/SqlErrorBox.h"
#include "common/WaitCursor.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVPhotoSize.h"
#include "document/TransactionGuard.h"
#include "print/CBtConfig.h"

#include "ui_CBtProjectLogoPanel.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kClassName = QStringLiteral("CBtProjectLogoPanel");
const int kThumbnailBox = 240;
const int kJpegQuality = 100;
const int kViewMargin = 20;
const char kJpegType[] = "image/jpeg";

// Uses the setting only when it parses to a positive int, so "0" or text falls back to the default
// size.
int photoSize()
{
    QVariant value;
    bool ok = false;
    int size = 0;
    if (CBtSettings::readValue(QLatin1String(MXVPhotoSize::settingsKey), value))
        size = value.toInt(&ok);
    return ok && size > 0 ? size : MXVPhotoSize::defaultSize;
}

// JPEG has no transparency: what is transparent prints white, not black.
QImage onWhite(const QImage& image)
{
    // Images without alpha are returned unchanged and are not converted.
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Empty bytes stand for a failed encoding, and append_new_image treats them as failure.
    if (!image.save(&buffer, "JPG", kJpegQuality))
        bytes.clear();
    return bytes;
}

QImage decodeImage(const QByteArray& bytes)
{
    return MXVDocument::decodeStoredImage(bytes);
}
} // namespace

CBtProjectLogoPanel::CBtProjectLogoPanel(int logoIndex, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::CBtProjectLogoPanel>()), m_logoIndex(logoIndex)
{
    ui->setupUi(this);
    QPalette palette = ui->scrollArea->palette();
    palette.setColor(QPalette::Window, Qt::white);
    ui->scrollArea->setPalette(palette);
    ui->scrollArea->setBackgroundRole(QPalette::Window);
    ui->scrollArea->setAutoFillBackground(true);

    // Index 0 reads logo_image_id/logo_align; any other index reads the logo2 columns.
    if (m_logoIndex == 0)
        read_1_image();
    else
        read_2_image();

    connect(ui->pbAppend, &QPushButton::clicked, this, &CBtProjectLogoPanel::append_clicked);
    connect(ui->pbDelete, &QPushButton::clicked, this, &CBtProjectLogoPanel::delete_clicked);
    // The chosen alignment survives the refreshes of the view.
    connect(ui->rdBtLeft, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_alignment = AlignLeft;
    });
    connect(ui->rdBtCenter, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_alignment = AlignCentre;
    });
    connect(ui->rdBtRight, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_alignment = AlignRight;
    });
    showLogo();
}

CBtProjectLogoPanel::~CBtProjectLogoPanel() = default;

int CBtProjectLogoPanel::newLogoAlignment() const
{
    // A new logo starts on the side of its index: the first on the left, the second on the right.
    return m_logoIndex == 0 ? AlignLeft : AlignRight;
}

int CBtProjectLogoPanel::chosenAlignment() const
{
    if (ui->rdBtCenter->isChecked())
        return AlignCentre;
    if (ui->rdBtRight->isChecked())
        return AlignRight;
    // Also returns left when no button is checked.
    return AlignLeft;
}

void CBtProjectLogoPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    startWaitCursorForWidget(this);
    // The picture is fitted to the scroll area again at its new size.
    showLogo();
    stopWaitCursorForWidget(this);
}

void CBtProjectLogoPanel::showLogo()
{
    ui->scrollArea->setUpdatesEnabled(false);
    auto* view = new QLabel;
    view->setObjectName(QStringLiteral("logoView"));
    if (!m_image.isNull()) {
        QImage shown = m_image;
        // Pictures are only ever shrunk, never enlarged. With a room of 480x380 (area minus 20 px
        // each way), a 960x400 picture becomes 480x200. An area smaller than the margin gives an
        // invalid room, and the picture is then shown full size.
        const QSize room = ui->scrollArea->size() - QSize(kViewMargin, kViewMargin);
        if (room.isValid() && (shown.width() > room.width() || shown.height() > room.height()))
            shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        view->setPixmap(QPixmap::fromImage(shown));
        view->resize(shown.size());
    }
    ui->scrollArea->setWidget(view); // deletes the previous view
    ui->scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    QRadioButton* button = ui->rdBtLeft;
    if (m_alignment == AlignCentre)
        button = ui->rdBtCenter;
    else if (m_alignment == AlignRight)
        button = ui->rdBtRight;
    // Checking the button runs the toggled handler, which would turn AlignNone into AlignLeft, so
    // the value is saved and put back.
    const int alignment = m_alignment; // kept as it is, also code 0
    button->setChecked(true);
    m_alignment = alignment;
    ui->scrollArea->setUpdatesEnabled(true);
}

void CBtProjectLogoPanel::append_clicked()
{
    CBtConfig* config = CBtConfig::instance();
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::OpenFileName;
    request.caption = tr("Logo auswählen");
    request.directory = QDir::toNativeSeparators(config->logoDirectory);
    request.filter = tr("Bilder (*.png *.jpg  *.jpeg *.bmp *.gif *.tif *.tiff)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(this, request);
    // A cancelled dialog or an empty path leaves the panel unchanged.
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return;

    const QString path = answer.paths.first();
    // The directory is remembered even when the file then fails to load.
    config->logoDirectory = QFileInfo(path).absolutePath();
    QImageReader reader(path);
    // The format is taken from the file's content rather than its extension.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return;
    m_image = picture;
    // The row replaced first is kept. Stored id 7, import A: replaced 7, stored 0. Import B next:
    // replaced is still 7, because the stored id is 0.
    if (m_storedId != 0)
        m_replacedId = m_storedId;
    m_storedId = 0;
    m_alignment = newLogoAlignment();
    showLogo();
}

void CBtProjectLogoPanel::delete_clicked()
{
    // Without a picture there is nothing to remove and nothing to mark as replaced.
    if (m_image.isNull())
        return;
    m_image = QImage();
    if (m_storedId != 0)
        m_replacedId = m_storedId;
    m_storedId = 0;
    m_alignment = newLogoAlignment();
    showLogo();
}

bool CBtProjectLogoPanel::storeLogo()
{
    MXVDocument* document = MXVDocument::instance;
    // Without an open database it returns false and changes nothing.
    if (!document || !MXVDocument::getDatabase() || !MXVDocument::getDatabase()->isOpen())
        return false;

    TransactionGuard guard(document);
    // Each step runs only if every earlier one succeeded, and all share the guard's transaction.
    bool ok = guard.began();
    // The picture is stored again below as a new row, so its old row goes too.
    if (ok)
        ok = delete_old_image(m_replacedId);
    if (ok)
        ok = delete_old_image(m_storedId);
    int newId = 0;
    if (ok) {
        newId = append_new_image(m_image);
        // A removed logo (null image) counts as success, with id 0.
        ok = m_image.isNull() || newId != 0;
    }
    // A logo with no image row is stored as AlignNone; otherwise the radio choice is stored.
    const int alignment = newId == 0 ? int(AlignNone) : chosenAlignment();
    if (ok)
        ok = update_mxv(newId, alignment);
    // The members stay as they were, so a later storeLogo tries the same rows again.
    if (!ok) {
        guard.rollback();
        return false;
    }
    if (!guard.commit())
        return false;
    // The members follow the database only after the commit succeeded.
    m_storedId = newId;
    m_replacedId = 0;
    m_alignment = alignment;
    g_changedByUser = true;
    return true;
}

bool CBtProjectLogoPanel::read_1_image()
{
    return readLogo(QStringLiteral("SELECT logo_image_id,logo_align FROM mxv"), "read_1_image");
}

bool CBtProjectLogoPanel::read_2_image()
{
    return readLogo(QStringLiteral("SELECT logo2_image_id,logo2_align FROM mxv"), "read_2_image");
}

bool CBtProjectLogoPanel::readLogo(const QString& sql, const char* functionName)
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen())
        return false;
    QSqlQuery query(*db);
    query.exec(sql);
    showSqlError(query.lastError(), kClassName, QLatin1String(functionName), __LINE__);
    // Without an mxv row the panel stays empty.
    if (!query.next())
        return false;
    return read_image(query.value(0).toInt(), query.value(1).toInt());
}

bool CBtProjectLogoPanel::read_image(int imageId, int alignment)
{
    QSqlDatabase* db = MXVDocument::getDatabase();
    if (!db || !db->isOpen())
        return false;
    QSqlQuery query(*db);
    query.prepare(QStringLiteral("SELECT image FROM image WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), imageId);
    query.exec();
    showSqlError(query.lastError(), kClassName, QStringLiteral("read_image"), __LINE__);
    if (!query.next())
        return false;
    // Bytes that do not decode give a null image, and the panel then keeps its earlier state.
    const QImage picture = decodeImage(query.value(0).toByteArray());
    if (picture.isNull())
        return false;
    m_image = picture;
    m_storedId = imageId;
    m_alignment = alignment;
    showLogo();
    return true;
}

QImage CBtProjectLogoPanel::storedImage(const QImage& image, int photoSize)
{
    QImage reduced = onWhite(image);
    // Shrinks to fit a square of photoSize only when a side exceeds it: with 800, a 1600x400
    // picture becomes 800x200.
    if (reduced.width() > photoSize || reduced.height() > photoSize)
        reduced = reduced.scaled(photoSize, photoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return reduced;
}

QImage CBtProjectLogoPanel::thumbnailImage(const QImage& image)
{
    // Always scaled to fit 240x240, so small images are enlarged too (120x60 becomes 240x120). It
    // is made from the image as passed in, not from the reduced one.
    return onWhite(image).scaled(kThumbnailBox, kThumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int CBtProjectLogoPanel::append_new_image(const QImage& image)
{
    if (image.isNull())
        return 0;
    const QImage stored = storedImage(image, photoSize());
    const QImage thumbnail = thumbnailImage(image);
    const QByteArray storedBytes = jpegBytes(stored);
    const QByteArray thumbnailBytes = jpegBytes(thumbnail);
    // Both encodings must succeed, or no row is written.
    if (storedBytes.isEmpty() || thumbnailBytes.isEmpty())
        return 0;

    // There is no database check here: storeLogo has already checked that the database is open.
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral(
        "INSERT INTO image (image,image_ct,image_width,image_height,thumbnail,thumbnail_ct,thumbnail_width,"
        "thumbnail_height) VALUES (:image,:image_ct,:image_width,:image_height,:thumbnail,:thumbnail_ct,"
        ":thumbnail_width,:thumbnail_height)"));
    query.bindValue(QStringLiteral(":image"), storedBytes);
    query.bindValue(QStringLiteral(":image_ct"), QString::fromLatin1(kJpegType));
    query.bindValue(QStringLiteral(":image_width"), stored.width());
    query.bindValue(QStringLiteral(":image_height"), stored.height());
    query.bindValue(QStringLiteral(":thumbnail"), thumbnailBytes);
    query.bindValue(QStringLiteral(":thumbnail_ct"), QString::fromLatin1(kJpegType));
    query.bindValue(QStringLiteral(":thumbnail_width"), thumbnail.width());
    query.bindValue(QStringLiteral(":thumbnail_height"), thumbnail.height());
    const bool ran = query.exec();
    showSqlError(query.lastError(), kClassName, QStringLiteral("append_new_image"), __LINE__);
    if (!ran)
        return 0;
    // The new row's id; storeLogo treats 0 as failure when there was a picture.
    return query.lastInsertId().toInt();
}

bool CBtProjectLogoPanel::delete_old_image(int imageId)
{
    // Id 0 means there is no row, which counts as success without a query.
    if (imageId == 0)
        return true;
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("DELETE FROM image WHERE id=:image_id"));
    query.bindValue(QStringLiteral(":image_id"), imageId);
    const bool ran = query.exec();
    showSqlError(query.lastError(), kClassName, QStringLiteral("delete_old_image"), __LINE__);
    return ran;
}

bool CBtProjectLogoPanel::update_mxv(int imageId, int alignment)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    // Writes the column pair that readLogo reads for this panel's index.
    query.prepare(m_logoIndex == 0
                      ? QStringLiteral("UPDATE mxv SET logo_image_id=:image_id,logo_align=:align")
                      : QStringLiteral("UPDATE mxv SET logo2_image_id=:image_id,logo2_align=:align"));
    query.bindValue(QStringLiteral(":image_id"), imageId);
    query.bindValue(QStringLiteral(":align"), alignment);
    const bool ran = query.exec();
    showSqlError(query.lastError(), kClassName, QStringLiteral("update_mxv"), __LINE__);
    return ran;
}
