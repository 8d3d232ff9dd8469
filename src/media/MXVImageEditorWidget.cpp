/*
 * Implements the modal dialog that lets the user draw objects over a picture, or over a grey blank
 * when imageId is -1, and then paints those objects into the image. The dialog owns the graphics
 * scene, whose bottom item is the picture as a background pixmap item, and hands the scene to the
 * canvas view. Tool buttons and the rows of buttons in the pop-ups arm the view's tool through
 * chooseTool. Most actions begin with commonFirstStep, which cancels a half-drawn shape and hides
 * any open pop-up. Colour, line width, scale, rotate and Delete act on the scene's selected items.
 * OK paints every item into a copy of the picture and stores it through the document, either
 * replacing the image or, inside a transaction, inserting a new image together with an entry photo
 * row.
 */
#include "media/MXVImageEditorWidget.h"

#include "ui_MXVImageEditorWidget.h"

#include "common/MXVColorDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "media/EditorPainting.h"
#include "media/EditorShapes.h"
#include "media/MXVGraphicsTextItem.h"
#include "media/MXVImageEditorGraphicsScene.h"
#include "media/MXVImageEditorGraphicsView.h"
#include "media/MXVTextEditor.h"
#include "platform/SymbolFonts.h"

#include <QCloseEvent>
#include <QDate>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSqlError>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Name of the dynamic property through which each pop-up button carries its tool code; makePopup
// reads it back when it wires the button's click.
const char* const kToolProperty = "editorTool";
// Tool code of the "..." button in the text symbol pop-up; makePopup sends this value to
// startText(true) instead of chooseTool.
const int OwnSymbolButton = -1;

QString resource(const QString& file)
{
    return QStringLiteral(":/MXVMainWindow/Resources/") + file;
}

// Message that scaleSelection and rotateSelection show when no object is selected.
QString noSelectionText()
{
    return MXVImageEditorWidget::tr(
        "Sie haben kein Objekt ausgewählt.\nSie wählen ein Objekt aus, indem Sie es "
        "anklicken.\nSie wählen mehrere Objekte aus, indem Sie sie bei gedrückter "
        "Strg-Taste anklicken.\n");
}

// Separates filled items from outlines: colour changes the fill of a filled ellipse or polygon,
// and line width leaves such an item alone.
bool hasBrush(const QAbstractGraphicsShapeItem* item)
{
    return item->brush().style() != Qt::NoBrush;
}

} // namespace

MXVImageEditorWidget::MXVImageEditorWidget(MXVDocument* document, int imageId, int entryId, QPixmap picture,
                                           int photoType, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVImageEditorWidgetClass), m_scene(new MXVImageEditorGraphicsScene)
{
    // The symbol fonts are installed first, so checkFonts asks about the families only after
    // installation.
    SymbolFonts::install();
    // imageId -1 means a new sketch; here that only picks the wording of the warning. The warning
    // goes to the parent because this dialog's UI does not exist yet.
    checkFonts(parent, imageId == -1);

    m_document = document;
    m_photoType = photoType;
    m_imageId = imageId;
    m_entryId = entryId;
    // Stays -1 unless store inserts a new image and commits it.
    m_newImageId = -1;
    m_backgroundRotated = false;
    m_workingPixmap = picture;
    // setupUi must run before buildPopups, because buildPopups pairs the generated tool buttons
    // with their pop-ups.
    ui->setupUi(this);
    buildPopups();

    // Sketch mode gets the sketch title, icon, grey background and caption; a photo keeps the
    // form's title.
    if (m_imageId == -1) {
        setWindowTitle(tr("Skizze erstellen"));
        setWindowIcon(QIcon(resource(QStringLiteral("6 Einstellungen/03-einstellungen-zeichnungen.ico"))));
        ui->graphicsViewImageEditor->setBackgroundBrush(QBrush(Qt::gray, Qt::SolidPattern));
        ui->lbl_Foto->setText(tr("Skizze"));
    } else {
        setWindowIcon(QIcon(resource(QStringLiteral("icon-fotos.ico"))));
    }

    ui->dockWidget->setTitleBarWidget(new QWidget(ui->dockWidget));
    fitToolColumn();
    setEnabled(true);

    // For a tall portrait picture, the scene rect is cut to the middle band. OK later passes that
    // same rect to paintItems.
    const QRect visible = visibleImageRect();
    ui->graphicsViewImageEditor->setScene(m_scene.get());
    // The background pixmap item sits at the scene origin. Delete, OK and mayDiscard tell it apart
    // from drawn objects by comparing against this pointer.
    m_backgroundItem = m_scene->addPixmap(m_workingPixmap);
    ui->graphicsViewImageEditor->setSceneRect(visible);
    ui->graphicsViewImageEditor->resetTransform();
    m_scene->setSceneRect(visible);
    ui->graphicsViewImageEditor->setEditorScene(m_scene.get());

    // Scales pens to the picture, with 600 pixels on the long side as unit 1. Example: 3000x2000
    // gives s = 5 and a default line width of int(25) = 25. A 300x200 sketch gives s = 0.5 and
    // int(2.5) = 2.
    const double s = std::max(m_workingPixmap.width(), m_workingPixmap.height()) / 600.0;
    m_scene->setScaleFactor(s);
    m_scene->setLineWidth(int(s * 5.0));
    m_scene->setOutlineWidth(3.0);

    buildLineWidthMenu();
    showSymbolFaces();

    // Activating the layout first makes totalMinimumSize include the tool column minimum set by
    // fitToolColumn; the dialog is then kept inside the screen.
    layout()->activate();
    setMinimumSize(minimumSize().expandedTo(layout()->totalMinimumSize()));
    fitIntoScreen(this);
}

void MXVImageEditorWidget::fitToolColumn()
{
    // The tool column places its buttons and captions itself; it asks for the
    // room they need, so that the dialog's layout clips none of them.
    QWidget* tools = ui->dockWidgetContents;
    QSize needed;
    // Only direct children count. Labels and buttons give their far corner, and any other child is
    // skipped.
    for (QWidget* child : tools->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QRect place = child->geometry();
        if (auto* label = qobject_cast<QLabel*>(child)) {
            // A caption as wide as its text, not cut at the form's width.
            place.setWidth(std::max(place.width(), label->sizeHint().width()));
            label->resize(place.size());
        } else if (!qobject_cast<QAbstractButton*>(child))
            continue;
        // Example: a button at x 40 with width 28 has right() 67, so the column needs at least 68
        // pixels of width.
        needed = needed.expandedTo(QSize(place.right() + 1, place.bottom() + 1));
    }
    tools->setMinimumSize(needed);
    tools->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->dockWidget->setMinimumSize(0, 0);
    ui->dockWidget->setMaximumWidth(QWIDGETSIZE_MAX);
    // The empty title bar widget adds its invalid height of -1 to the hint.
    const QSize dock = ui->dockWidget->minimumSizeHint().expandedTo(needed);
    ui->dockWidget->setMinimumSize(dock);
    // Setting the maximum width equal to the minimum keeps the column at exactly the width it
    // needs when the dialog grows.
    ui->dockWidget->setMaximumWidth(dock.width());
}

MXVImageEditorWidget::~MXVImageEditorWidget()
{
    // The items go with the scene, before the view that shows it.
    ui->graphicsViewImageEditor->setScene(nullptr);
    m_scene.reset();
}

MXVImageEditorGraphicsView* MXVImageEditorWidget::view() const
{
    return ui->graphicsViewImageEditor;
}

// Shows one warning that lists each missing family on its own line. When nothing is missing, no
// message appears.
void MXVImageEditorWidget::checkFonts(QWidget* parent, bool sketch)
{
    const QStringList missing = SymbolFonts::missingFamilies();
    if (missing.isEmpty())
        return;
    QString text = tr("Folgende Schriften sind auf Ihrem System nicht installiert:");
    for (const QString& family : missing)
        text += QLatin1Char('\n') + family;
    text += sketch ? tr("\nSie müssen diese Schriften installieren, um den vollen Funktionsumfang des "
                        "Skizzeneditors nutzen zu können.")
                   : tr("\nSie müssen diese Schriften installieren, um den vollen Funktionsumfang des "
                        "Fotoeditors nutzen zu können.");
    MXVMessageBox::warning(
        parent, sketch ? tr("Fehlende Schriften im Skizzeneditor") : tr("Fehlende Schriften im Fotoeditor"),
        text);
}

// --- pop-ups -------------------------------------------------------------------------------

QPushButton* MXVImageEditorWidget::popupButton(const QString& name, int tool, const QString& icon,
                                               int iconSize)
{
    // Flat icon button, at least 28x28, with its tool code stored in the dynamic property.
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setMinimumSize(28, 28);
    button->setIcon(QIcon(resource(icon)));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setProperty(kToolProperty, tool);
    return button;
}

QPushButton* MXVImageEditorWidget::popupTextButton(const QString& name, int tool, const QString& text,
                                                   const QString& family, int pointSize, bool bold)
{
    // Flat 30x30 text button. Its text goes through SymbolFonts::mapText for the button's font
    // family, so a symbol font shows the intended face.
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(30, 30);
    QFont font(family);
    font.setPointSize(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    button->setFont(font);
    button->setText(SymbolFonts::mapText(family, text));
    button->setProperty(kToolProperty, tool);
    return button;
}

QWidget* MXVImageEditorWidget::makePopup(const QString& name, QSize minimumSize,
                                         const QList<QList<QPushButton*>>& rows)
{
    // A frameless tool window whose parent is the dialog, so it floats above the dialog instead of
    // sitting in a layout. togglePopup moves it in global coordinates.
    auto* popup = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget);
    popup->setObjectName(name);
    popup->setMinimumSize(minimumSize);
    auto* grid = new QGridLayout(popup);
    grid->setSpacing(0);
    grid->setContentsMargins(1, 1, 1, 1);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // Each inner list becomes one framed horizontal row, and the rows are stacked top to bottom.
    for (const QList<QPushButton*>& row : rows) {
        auto* frame = new QFrame(popup);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Plain);
        auto* layout = new QHBoxLayout(frame);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QPushButton* button : row) {
            layout->addWidget(button);
            const int tool = button->property(kToolProperty).toInt();
            // The tool code is captured by value when the click is wired, so each button keeps its
            // own code.
            connect(button, &QPushButton::clicked, this, [this, tool] {
                if (tool == OwnSymbolButton)
                    startText(true);
                else
                    chooseTool(tool);
            });
        }
        column->addWidget(frame);
    }
    grid->addLayout(column, 0, 0);
    // Each pop-up starts hidden; togglePopup shows it beside its button.
    popup->hide();
    return popup;
}

// Builds every pop-up and pairs it with the tool button that opens it. Tool codes: arrows 1 to 20,
// arrow 6 codes 21 and 22, arrow 7 codes 23 to 26, triangles 27 to 30, number symbols 39 to 48,
// text symbols 49 to 63, plus the "..." button.
void MXVImageEditorWidget::buildPopups()
{
    const QStringList directions = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"),
                                    QStringLiteral("down")};
    const QStringList names = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"),
                               QStringLiteral("Down")};
    const QList<QToolButton*> arrowButtons = {ui->toolButtonArrow1, ui->toolButtonArrow2,
                                              ui->toolButtonArrow3, ui->toolButtonArrow4,
                                              ui->toolButtonArrow5};
    const int iconSizes[] = {24, 24, 20, 18, 18};
    // Four directions per arrow family, coded 4*family-3+d. Example: family 1 gives 1 to 4, and
    // family 5 (4*5-3 = 17) gives 17 to 20.
    for (int family = 1; family <= 5; ++family) {
        QList<QPushButton*> row;
        for (int d = 0; d < 4; ++d)
            row << popupButton(
                QStringLiteral("pushButtonArrow%1%2").arg(family).arg(names[d]), 4 * family - 3 + d,
                QStringLiteral("icon-fotoeditor-arrow-%1-%2.png").arg(family).arg(directions[d]),
                iconSizes[family - 1]);
        // m_popups holds the (opening button, pop-up) pairs that toolPopup and hideToolPopups
        // walk.
        m_popups << qMakePair(arrowButtons[family - 1],
                              makePopup(QStringLiteral("popupArrow%1").arg(family), QSize(120, 30), {row}));
    }
    // Arrow 6 has only two directions: up with code 22, then left with code 21.
    m_popups << qMakePair(ui->toolButtonArrow6,
                          makePopup(QStringLiteral("popupArrow6"), QSize(60, 30),
                                    {{popupButton(QStringLiteral("pushButtonArrow6Up"), 22,
                                                  QStringLiteral("icon-fotoeditor-arrow-6-up.png"), 20),
                                      popupButton(QStringLiteral("pushButtonArrow6Left"), 21,
                                                  QStringLiteral("icon-fotoeditor-arrow-6-left.png"), 20)}}));
    {
        QList<QPushButton*> row;
        // Each letter is shown in the symbol font, one per direction, with codes 23 to 26.
        const QString faces = QStringLiteral("EFGH");
        for (int d = 0; d < 4; ++d)
            row << popupTextButton(QStringLiteral("pushButtonArrow7%1").arg(names[d]), 23 + d,
                                   QString(faces[d]), QStringLiteral("Wingdings"), 22, false);
        m_popups << qMakePair(ui->toolButtonArrow7,
                              makePopup(QStringLiteral("popupArrow7"), QSize(120, 30), {row}));
    }
    {
        QList<QPushButton*> row;
        for (int d = 0; d < 4; ++d)
            row << popupButton(QStringLiteral("pushButtonTriangle%1").arg(names[d]), 27 + d,
                               QStringLiteral("icon-fotoeditor-triangle-%1.png").arg(directions[d]), 18);
        m_popups << qMakePair(ui->toolButtonTriangle,
                              makePopup(QStringLiteral("popupTriangle"), QSize(120, 30), {row}));
    }
    {
        QList<QPushButton*> first;
        QList<QPushButton*> second;
        // Buttons 1 to 5 fill the top row and 6 to 10 the bottom row, with codes 39 to 48.
        for (int n = 1; n <= 10; ++n)
            (n <= 5 ? first : second)
                << popupTextButton(QStringLiteral("pushButtonNumberSymbol%1").arg(n), 38 + n,
                                   QString(QChar(ushort(0x80 + n))), QStringLiteral("Wingdings"), 22, false);
        m_popups << qMakePair(ui->toolButtonNumberSymbols, makePopup(QStringLiteral("popupNumberSymbols"),
                                                                     QSize(180, 60), {first, second}));
    }
    {
        // Per-button face: the character, its font family, its point size and whether it is bold.
        struct Face
        {
            ushort character;
            const char* family;
            int size;
            bool bold;
        };
        const Face faces[] = {{0xB1, "Arial", 22, false},
                              {0x2299, "Lucida Sans Unicode", 22, false},
                              {0x22A1, "Lucida Sans Unicode", 22, false},
                              {0x2205, "Lucida Sans Unicode", 20, false},
                              {0x22BE, "Lucida Sans Unicode", 22, false},
                              {0x2222, "Lucida Sans Unicode", 22, false},
                              {0x2298, "Lucida Sans Unicode", 22, false},
                              {0x25CC, "Lucida Sans Unicode", 22, false},
                              {0x25EC, "Lucida Sans Unicode", 22, false},
                              {0x22BC, "Lucida Sans Unicode", 22, false},
                              {0xB1, "Wingdings", 22, false},
                              {'z', "Wingdings", 22, false},
                              {'P', "Wingdings", 20, true},
                              {'J', "Wingdings", 22, true},
                              {'L', "Wingdings", 22, true}};
        QList<QPushButton*> first;
        QList<QPushButton*> second;
        // The first eight faces fill the top row and the other seven go below, with codes 49 to
        // 63. The "..." button completes the second row to eight.
        for (int n = 1; n <= 15; ++n) {
            const Face& face = faces[n - 1];
            (n <= 8 ? first : second) << popupTextButton(QStringLiteral("pushButtonTextSymbol%1").arg(n),
                                                         48 + n, QString(QChar(face.character)),
                                                         QLatin1String(face.family), face.size, face.bold);
        }
        // Opens the text editor for a symbol of the user's own instead of arming a fixed tool.
        QPushButton* own = popupTextButton(QStringLiteral("pushButtonTextSymbol16"), OwnSymbolButton,
                                           QStringLiteral("..."), QStringLiteral("Arial"), 22, true);
        own->setToolTip(tr("Eigenes Symbol erstellen"));
        second << own;
        m_popups << qMakePair(ui->toolButtonOtherTextSymbols,
                              makePopup(QStringLiteral("popupTextSymbols"), QSize(240, 60), {first, second}));
    }
}

// Builds sixteen width entries of 1pt to 16pt, each with its own icon.
void MXVImageEditorWidget::buildLineWidthMenu()
{
    m_lineWidthMenu = new QMenu(this);
    m_lineWidthMenu->setObjectName(QStringLiteral("menuLineWidth"));
    for (int n = 1; n <= 16; ++n) {
        // Single-digit labels get two leading spaces to line up with "10pt" to "16pt".
        const QString text = n <= 9 ? QStringLiteral("  %1pt").arg(n) : QStringLiteral("%1pt").arg(n);
        QAction* action = m_lineWidthMenu->addAction(
            QIcon(resource(QStringLiteral("icon-fotoeditor-linewidth%1.png").arg(n))), text);
        // The entry number is captured and scaled to picture pixels in setLineWidthEntry.
        connect(action, &QAction::triggered, this, [this, n] { setLineWidthEntry(n); });
    }
    m_lineWidthMenu->adjustSize();
    ui->toolButtonLineWidth->setMenu(m_lineWidthMenu);
    // A click opens the menu at once; the style sheet hides the menu arrow.
    ui->toolButtonLineWidth->setPopupMode(QToolButton::InstantPopup);
    ui->toolButtonLineWidth->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{ image: none; }"));
}

void MXVImageEditorWidget::showSymbolFaces()
{
    // Faces in the Windows symbol fonts show the symbols they stand for.
    for (QToolButton* button : {ui->toolButtonArrow7, ui->toolButtonTextSymbol1, ui->toolButtonTextSymbol3,
                                ui->toolButtonNumberSymbols})
        button->setText(SymbolFonts::mapText(button->font().family(), button->text()));
}

// Finds a pop-up by the object name of its opening button by walking the list; returns null for a
// button that has none.
QWidget* MXVImageEditorWidget::toolPopup(const QString& buttonName) const
{
    for (const auto& entry : m_popups)
        if (entry.first->objectName() == buttonName)
            return entry.second;
    return nullptr;
}

// Returns whether any pop-up was open, so that Escape can close pop-ups before anything else.
bool MXVImageEditorWidget::hideToolPopups()
{
    bool wasVisible = false;
    for (const auto& entry : m_popups) {
        if (entry.second->isVisible()) {
            entry.second->hide();
            wasVisible = true;
        }
    }
    return wasVisible;
}

// Run before each action so that an unfinished shape and an open pop-up do not outlive the next
// choice.
void MXVImageEditorWidget::commonFirstStep()
{
    ui->graphicsViewImageEditor->cancelDrawing();
    hideToolPopups();
}

// A drawState of 0 leaves the scene's draw state unchanged; the symbol tools rely on this.
void MXVImageEditorWidget::chooseTool(int tool, int drawState)
{
    commonFirstStep();
    ui->graphicsViewImageEditor->setTool(tool);
    if (drawState)
        m_scene->setDrawState(drawState);
}

// A click on the button of an open pop-up only closes it. Otherwise all pop-ups close and this one
// opens.
void MXVImageEditorWidget::togglePopup(QToolButton* button)
{
    QWidget* popup = toolPopup(button->objectName());
    if (!popup)
        return;
    if (popup->isVisible()) {
        commonFirstStep();
        return;
    }
    commonFirstStep();
    const QPoint inPanel = button->pos();
    // Places the pop-up just right of its button, with a gap of the layout spacing plus a few
    // pixels, and lowers it by the vertical spacing plus one.
    const int x = inPanel.x() + button->width() - 1 + ui->gridLayout->horizontalSpacing() + 3;
    const int y = inPanel.y() + ui->gridLayout->verticalSpacing() + 1;
    // Shown at its minimum size, which makePopup set per pop-up, for example 120x30 for one row of
    // four.
    popup->resize(popup->minimumSize());
    popup->show();
    popup->setEnabled(true);
    popup->move(mapToGlobal(QPoint(x, y)));
}

// --- visible window ------------------------------------------------------------------------

QRect MXVImageEditorWidget::visibleImageRect(const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    // Landscape and square pictures, and a zero or negative width (which would divide by zero
    // below), show the whole picture.
    if (double(w) >= double(h) || w <= 0)
        return QRect(QPoint(0, 0), size);
    // Only pictures taller than about 4:3 are cut. Example: 600x1000 has a ratio of 1.67, so a =
    // 800 and the rect is (0, 100, 600, 800). 600x800 has a ratio of 1.333, so it stays whole.
    if (double(h) / double(w) > 1.34) {
        const int a = int(w / 3.0 * 4.0);
        return QRect(0, (h - a) / 2, w, a);
    }
    return QRect(QPoint(0, 0), size);
}

QRect MXVImageEditorWidget::visibleImageRect() const
{
    return visibleImageRect(m_workingPixmap.size());
}

void MXVImageEditorWidget::fitView()
{
    // Runs on show, on resize and after the background turns, so the visible band always fills the
    // view with its aspect kept.
    ui->graphicsViewImageEditor->fitInView(visibleImageRect(), Qt::KeepAspectRatio);
}

void MXVImageEditorWidget::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitView();
}

void MXVImageEditorWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitView();
}

// --- tools ---------------------------------------------------------------------------------

void MXVImageEditorWidget::on_toolButtonLine_clicked()
{
    // Drawing tools set both the view's tool and the scene's matching armed state.
    chooseTool(EditorTool::Line, DrawState::LineArmed);
}

void MXVImageEditorWidget::on_toolButtonSquare_clicked()
{
    chooseTool(EditorTool::Square, DrawState::SquareArmed);
}

void MXVImageEditorWidget::on_toolButtonRect_clicked()
{
    chooseTool(EditorTool::Rectangle, DrawState::RectangleArmed);
}

void MXVImageEditorWidget::on_toolButtonCircle_clicked()
{
    chooseTool(EditorTool::Circle, DrawState::CircleArmed);
}

void MXVImageEditorWidget::on_toolButtonEllipse_clicked()
{
    chooseTool(EditorTool::Ellipse, DrawState::EllipseArmed);
}

void MXVImageEditorWidget::on_toolButtonPolygon_clicked()
{
    chooseTool(EditorTool::Polyline, DrawState::PolylineArmed);
}

void MXVImageEditorWidget::on_toolButtonFreehand_clicked()
{
    chooseTool(EditorTool::Freehand, DrawState::FreehandArmed);
}

void MXVImageEditorWidget::on_toolButtonSymbolX_clicked()
{
    // Symbol tools pass no draw state, so the scene's state stays as it was.
    chooseTool(EditorTool::SymbolX);
}

void MXVImageEditorWidget::on_toolButtonSymbolFilledCircle_clicked()
{
    chooseTool(EditorTool::FilledCircle);
}

void MXVImageEditorWidget::on_toolButtonSymbolAsterisk_clicked()
{
    chooseTool(EditorTool::Asterisk);
}

void MXVImageEditorWidget::on_toolButtonSymbolDiamond_clicked()
{
    chooseTool(EditorTool::Diamond);
}

void MXVImageEditorWidget::on_toolButtonTextSymbol1_clicked()
{
    // The four text symbol buttons in the column arm codes 35 to 38 directly.
    chooseTool(35);
}

void MXVImageEditorWidget::on_toolButtonTextSymbol2_clicked()
{
    chooseTool(36);
}

void MXVImageEditorWidget::on_toolButtonTextSymbol3_clicked()
{
    chooseTool(37);
}

void MXVImageEditorWidget::on_toolButtonTextSymbol4_clicked()
{
    chooseTool(38);
}

void MXVImageEditorWidget::on_toolButtonArrow1_clicked()
{
    // Arrow buttons do not arm a tool themselves; a button inside the pop-up does.
    togglePopup(ui->toolButtonArrow1);
}

void MXVImageEditorWidget::on_toolButtonArrow2_clicked()
{
    togglePopup(ui->toolButtonArrow2);
}

void MXVImageEditorWidget::on_toolButtonArrow3_clicked()
{
    togglePopup(ui->toolButtonArrow3);
}

void MXVImageEditorWidget::on_toolButtonArrow4_clicked()
{
    togglePopup(ui->toolButtonArrow4);
}

void MXVImageEditorWidget::on_toolButtonArrow5_clicked()
{
    togglePopup(ui->toolButtonArrow5);
}

void MXVImageEditorWidget::on_toolButtonArrow6_clicked()
{
    togglePopup(ui->toolButtonArrow6);
}

void MXVImageEditorWidget::on_toolButtonArrow7_clicked()
{
    togglePopup(ui->toolButtonArrow7);
}

void MXVImageEditorWidget::on_toolButtonTriangle_clicked()
{
    togglePopup(ui->toolButtonTriangle);
}

void MXVImageEditorWidget::on_toolButtonNumberSymbols_clicked()
{
    togglePopup(ui->toolButtonNumberSymbols);
}

void MXVImageEditorWidget::on_toolButtonOtherTextSymbols_clicked()
{
    togglePopup(ui->toolButtonOtherTextSymbols);
}

// --- text and own symbol -------------------------------------------------------------------

void MXVImageEditorWidget::on_toolButtonText_clicked()
{
    commonFirstStep();
    startText(false);
}

// Opens the modal text editor for plain text or for a symbol of the user's own, and arms the
// matching tool only when the editor is accepted.
void MXVImageEditorWidget::startText(bool ownSymbol)
{
    commonFirstStep();
    // A symbol starts in the symbol font at 36pt; plain text starts at 16pt.
    const QString family = ownSymbol ? QStringLiteral("Wingdings") : QStringLiteral("Arial");
    const int size = ownSymbol ? 36 : 16;
    m_scene->clearTextDocument();
    m_scene->slotTextBold(false);
    m_scene->slotTextItalic(false);
    m_scene->slotTextUnderline(false);
    // A symbol takes the current object colour, while plain text always starts black.
    m_scene->setTextColor(ownSymbol ? m_scene->color() : QColor(Qt::black));
    m_scene->slotFontFamily(family);
    m_scene->slotFontSize(size);

    // The editor reports its document and each formatting change through signals, which the
    // connections below forward to the scene.
    auto editor = std::make_unique<MXVTextEditor>(
        Qt::black, ownSymbol ? MXVTextEditor::NewSymbol : MXVTextEditor::NewText, this);
    connect(editor.get(), &MXVTextEditor::textDocumentChanged, this,
            &MXVImageEditorWidget::slotTextDocumentChanged);
    MXVImageEditorGraphicsScene* scene = m_scene.get();
    connect(editor.get(), &MXVTextEditor::textBold, scene, &MXVImageEditorGraphicsScene::slotTextBold);
    connect(editor.get(), &MXVTextEditor::textItalic, scene, &MXVImageEditorGraphicsScene::slotTextItalic);
    connect(editor.get(), &MXVTextEditor::textUnderline, scene,
            &MXVImageEditorGraphicsScene::slotTextUnderline);
    connect(editor.get(), &MXVTextEditor::colorChanged, scene, &MXVImageEditorGraphicsScene::slotTextColor);
    connect(editor.get(), &MXVTextEditor::fontFamilyChanged, scene,
            &MXVImageEditorGraphicsScene::slotFontFamily);
    connect(editor.get(), &MXVTextEditor::fontSizeChanged, scene, &MXVImageEditorGraphicsScene::slotFontSize);
    editor->setBold(false);
    editor->setItalic(false);
    editor->setUnderline(false);
    editor->setScaleFactor(m_scene->scaleFactor());
    editor->setFontSize(size);
    editor->setFontFamily(family);
    if (ownSymbol)
        editor->setColor(m_scene->color());
    // exec blocks until the editor closes. The editor is deleted right after, before the tool is
    // armed.
    const int result = editor->exec();
    editor.reset();
    // On acceptance the view places the text or symbol with the next release. On cancel, the
    // prepared document is dropped.
    if (result == QDialog::Accepted)
        ui->graphicsViewImageEditor->setTool(ownSymbol ? EditorTool::OwnSymbol : EditorTool::Text);
    else
        m_scene->clearTextDocument();
}

// Keeps the scene's text document in step with the editor while it is open.
void MXVImageEditorWidget::slotTextDocumentChanged(QTextDocument* document)
{
    m_scene->setTextDocument(document);
}

// --- editing -------------------------------------------------------------------------------

void MXVImageEditorWidget::on_toolButtonColor_clicked()
{
    commonFirstStep();
    // The tool is disarmed even if the colour dialog is then cancelled.
    ui->graphicsViewImageEditor->setTool(EditorTool::None);
    // The selection is taken before the modal colour dialog opens.
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    const QColor colour = MXVColorDialog::getColor(m_scene->color(), this, tr("Objektfarbe wählen"));
    // An invalid colour means the dialog was cancelled: neither the scene colour nor any item
    // changes.
    if (!colour.isValid())
        return;
    m_scene->setColor(colour);
    for (QGraphicsItem* item : selected) {
        // Ellipses and polygons share one branch because both can be either filled or outlined.
        QAbstractGraphicsShapeItem* filled = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
        if (!filled)
            filled = qgraphicsitem_cast<QGraphicsPolygonItem*>(item);
        if (filled) {
            QPen pen = filled->pen();
            if (hasBrush(filled)) {
                // A pen drawn in the fill's colour follows it; a white outline stays.
                if (pen.color() == filled->brush().color() && pen.widthF() == 0) {
                    pen.setColor(colour);
                    filled->setPen(pen);
                }
                QBrush brush = filled->brush();
                brush.setColor(colour);
                filled->setBrush(brush);
            } else {
                pen.setColor(colour);
                filled->setPen(pen);
            }
        } else if (auto* text = dynamic_cast<MXVGraphicsTextItem*>(item)) {
            // Text gets the colour merged over its whole document, and the item also keeps the
            // colour.
            QTextCharFormat format;
            format.setForeground(QBrush(colour, Qt::SolidPattern));
            QTextCursor cursor(text->document());
            cursor.select(QTextCursor::Document);
            cursor.mergeCharFormat(format);
            text->setColor(colour);
        } else if (auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item)) {
            QPen pen = line->pen();
            pen.setColor(colour);
            line->setPen(pen);
        } else if (auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item)) {
            if (qgraphicsitem_cast<QGraphicsRectItem*>(item) ||
                qgraphicsitem_cast<QGraphicsPathItem*>(item)) {
                QPen pen = shape->pen();
                pen.setColor(colour);
                shape->setPen(pen);
            }
        }
    }
}

void MXVImageEditorWidget::setLineWidthEntry(int n)
{
    commonFirstStep();
    // Converts menu points to picture pixels, rounded. Example: with s = 5, entry 3 gives
    // floor(15.5) = 15. With s = 0.4, entry 1 gives floor(0.9) = 0, which applyLineWidth raises to
    // 1.
    applyLineWidth(int(std::floor(m_scene->scaleFactor() * n + 0.5)));
}

void MXVImageEditorWidget::applyLineWidth(int width)
{
    // A width of at least 1 both becomes the scene's width for new shapes and is applied to the
    // selection.
    width = std::max(width, 1);
    m_scene->setLineWidth(width);
    for (QGraphicsItem* item : m_scene->selectedItems()) {
        QAbstractGraphicsShapeItem* shape = nullptr;
        // Filled ellipses and polygons keep their pen. Outlined ones, rectangles and paths get the
        // new width, and so do lines in the branch below.
        if (auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item))
            shape = hasBrush(ellipse) ? nullptr : ellipse;
        else if (auto* polygon = qgraphicsitem_cast<QGraphicsPolygonItem*>(item))
            shape = hasBrush(polygon) ? nullptr : polygon;
        else if (qgraphicsitem_cast<QGraphicsRectItem*>(item) || qgraphicsitem_cast<QGraphicsPathItem*>(item))
            shape = dynamic_cast<QAbstractGraphicsShapeItem*>(item);
        if (shape) {
            QPen pen = shape->pen();
            pen.setWidth(width);
            shape->setPen(pen);
        } else if (auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item)) {
            QPen pen = line->pen();
            pen.setWidth(width);
            line->setPen(pen);
        }
    }
}

// Grows or shrinks each selected item by about ten percent. With nothing selected, it tells the
// user how to select and does nothing.
void MXVImageEditorWidget::scaleSelection(bool enlarge)
{
    commonFirstStep();
    ui->graphicsViewImageEditor->setTool(EditorTool::None);
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    if (selected.isEmpty()) {
        MXVMessageBox::information(this, enlarge ? tr("Objekt vergrößern") : tr("Objekt verkleinern"),
                                   noSelectionText());
        return;
    }
    for (QGraphicsItem* item : selected) {
        if (auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item)) {
            // An ellipse grows in its rectangle and keeps its centre.
            const double factor = enlarge ? 1.1 : 0.9;
            const QRectF before = ellipse->boundingRect();
            const QPointF c0 = before.center();
            QRectF r = ellipse->rect();
            r.setSize(QSizeF(r.width() * factor, r.height() * factor));
            ellipse->setRect(r);
            const QPointF c1 = ellipse->boundingRect().center();
            ellipse->moveBy(c0.x() - c1.x(), c0.y() - c1.y());
            // Later rotations turn the ellipse about its new centre.
            ellipse->setTransformOriginPoint(c1);
        } else {
            // 0.9091 is about 1/1.1, so one enlarge followed by one shrink returns other items
            // almost exactly to their scale. An ellipse shrinks by 0.9 instead.
            item->setScale(item->scale() * (enlarge ? 1.1 : 0.9091));
        }
    }
}

void MXVImageEditorWidget::on_toolButtonUpscale_clicked()
{
    scaleSelection(true);
}

void MXVImageEditorWidget::on_toolButtonDownscale_clicked()
{
    scaleSelection(false);
}

void MXVImageEditorWidget::rotateSelection(double degrees)
{
    commonFirstStep();
    ui->graphicsViewImageEditor->setTool(EditorTool::None);
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    if (selected.isEmpty()) {
        MXVMessageBox::information(this, tr("Objekte drehen"), noSelectionText());
        return;
    }
    // Pixmap items, the background among them, are skipped, so only drawn objects turn, 15 degrees
    // per click.
    for (QGraphicsItem* item : selected)
        if (!qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
            item->setRotation(item->rotation() + degrees);
}

void MXVImageEditorWidget::on_toolButtonRotateRight_clicked()
{
    rotateSelection(15);
}

void MXVImageEditorWidget::on_toolButtonRotateLeft_clicked()
{
    rotateSelection(-15);
}

void MXVImageEditorWidget::rotateBackground(double degrees)
{
    // Turns the picture itself by a quarter turn. The result replaces the working pixmap, so turns
    // add up: two right turns give a half turn.
    QTransform turn;
    turn.rotate(degrees, Qt::ZAxis);
    m_workingPixmap = m_workingPixmap.transformed(turn, Qt::FastTransformation);
    m_backgroundItem->setPixmap(m_workingPixmap);
    // With this flag set, OK stores the picture even when no object was drawn.
    m_backgroundRotated = true;
    // Width and height swap, so the band is worked out again. Example: 1200x600 turns into
    // 600x1200, whose ratio of 2 gives the rect (0, 200, 600, 800).
    const QRect visible = visibleImageRect();
    ui->graphicsViewImageEditor->setSceneRect(visible);
    m_scene->setSceneRect(visible);
    fitView();
}

void MXVImageEditorWidget::on_toolButtonImageRotateLeft_clicked()
{
    rotateBackground(270);
}

void MXVImageEditorWidget::on_toolButtonImageRotateRight_clicked()
{
    rotateBackground(90);
}

void MXVImageEditorWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Removed objects are gone for good. The shape being drawn stays:
        // the canvas finishes it with the next release.
        for (QGraphicsItem* item : m_scene->selectedItems()) {
            // The background pixmap is never deleted, even when it is selected.
            if (item == m_backgroundItem || m_scene->isShapeInProgress(item))
                continue;
            m_scene->removeItem(item);
            delete item;
        }
        // Delete is consumed even with nothing selected, so it never reaches the dialog.
        event->accept();
        return;
    }
    // Escape first cancels an armed tool and then closes pop-ups. Only with neither does it reach
    // QDialog, which rejects the dialog.
    if (event->key() == Qt::Key_Escape) {
        if (ui->graphicsViewImageEditor->tool() != EditorTool::None) {
            ui->graphicsViewImageEditor->cancelDrawing();
            hideToolPopups();
            event->accept();
            return;
        }
        if (hideToolPopups()) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// --- confirming and discarding -------------------------------------------------------------

void MXVImageEditorWidget::on_pushButtonOk_clicked()
{
    // OK paints everything into the picture, asks first when an existing image is replaced, and
    // accepts only after the store succeeds.
    commonFirstStep();
    // Ascending order runs from bottom to top of the stacking, so objects are painted in the order
    // they appear.
    const QList<QGraphicsItem*> items = m_scene->items(Qt::AscendingOrder);
    const bool onlyBackground = items.size() == 1 && items.first() == m_backgroundItem;
    // An empty scene, or one holding only an unturned background, has nothing to store, and the
    // dialog just closes.
    if ((items.isEmpty() || onlyBackground) && !m_backgroundRotated) {
        accept();
        return;
    }
    // Replacing an existing image needs confirmation; a new sketch is saved without asking.
    if (m_imageId != -1 &&
        MXVMessageBox::question(
            this, tr("Änderungen übernehmen"),
            tr("Ihre Änderungen werden jetzt in das Bild übernommen.\nDieser Vorgang lässt "
               "sich nicht rückgängig machen."),
            QMessageBox::Ok | QMessageBox::Abort, QMessageBox::NoButton) != QMessageBox::Ok)
        return;

    // The objects are painted into a copy: a store that fails leaves the
    // picture and every object as they were, ready for another try.
    QPixmap painted = m_workingPixmap.copy();
    {
        QPainter painter(&painted);
        EditorPainting::paintItems(painter, items, m_backgroundItem, visibleImageRect());
    }
    // On failure the dialog stays open, and store has already shown the error.
    if (!store(painted))
        return;
    m_workingPixmap = painted;
    m_backgroundItem->setPixmap(m_workingPixmap);
    // The view shows the stored picture before the dialog closes.
    m_backgroundItem->update(m_backgroundItem->boundingRect());
    accept();
}

// Writes the painted picture, shows an error on failure and returns whether it was stored. Without
// a document, nothing is written and only the generic error appears.
bool MXVImageEditorWidget::store(const QPixmap& painted)
{
    QString error;
    bool stored = false;
    if (m_imageId != -1) {
        // The replace call counts as a success only when it returns 0.
        stored = m_document && m_document->replaceImage(m_imageId, painted, false) == 0;
        if (!stored && m_document)
            error = m_document->imageErrorText();
    } else if (m_document) {
        // Inserting the image and adding its entry row are committed together or rolled back
        // together.
        TransactionGuard guard(m_document);
        const int imageId = m_document->insertImage(painted);
        int row = -1;
        MXVSqlTableModel* model = nullptr;
        if (imageId == -1) {
            error = m_document->imageErrorText();
        } else {
            const QDate today = QDate::currentDate();
            const QString caption = tr("Zeichnung");
            // The photo type picks which entry photo list gets the new row. Any value other than 1
            // to 3 leaves row -1 and model null, so the store fails without a detail text.
            if (m_photoType == 1) {
                row = m_document->appendEntryPhoto1(m_entryId, today, caption, imageId);
                model = m_document->modelEntryPhoto1(m_entryId);
            } else if (m_photoType == 2) {
                row = m_document->appendEntryPhoto2(m_entryId, today, caption, imageId);
                model = m_document->modelEntryPhoto2(m_entryId);
            } else if (m_photoType == 3) {
                row = m_document->appendEntryPhoto3(m_entryId, today, caption, imageId);
                model = m_document->modelEntryPhoto3(m_entryId);
            }
            if (row < 0) {
                if (model)
                    error = model->lastError().text();
            } else if (model && !model->submitAllAndFetch(&error)) {
                model->revertRow(row);
                row = -1;
            }
        }
        // A store needs an image id, a row and a successful commit; the first that fails stops the
        // rest.
        stored = imageId != -1 && row >= 0 && guard.commit();
        if (stored) {
            m_newImageId = imageId;
            g_changedByUser = true;
        } else {
            // On failure the transaction is undone, no new id is reported and a row already added
            // is reverted in the model.
            guard.rollback();
            m_newImageId = -1;
            if (model && row >= 0)
                model->revertRow(row);
        }
    }
    if (!stored) {
        QString text = tr("Die Zeichnung konnte nicht gespeichert werden.");
        // The document's or model's error text is added only when it is not blank.
        if (!error.trimmed().isEmpty())
            text += QLatin1Char('\n') + error;
        MXVMessageBox::critical(this, tr("Fehler"), text);
    }
    return stored;
}

// Asks before closing when any item besides the background exists; an empty scene or one holding
// only the background closes without a question.
bool MXVImageEditorWidget::mayDiscard()
{
    commonFirstStep();
    const QList<QGraphicsItem*> items = m_scene->items();
    const bool onlyBackground = items.isEmpty() || (items.size() == 1 && items.first() == m_backgroundItem);
    if (onlyBackground)
        return true;
    return MXVMessageBox::question(
               this, tr("Änderungen verwerfen"), tr("Sollen die Änderungen verworfen werden?"),
               QMessageBox::Ok | QMessageBox::Abort, QMessageBox::NoButton) == QMessageBox::Ok;
}

void MXVImageEditorWidget::on_pushButtonCancel_clicked()
{
    if (mayDiscard())
        reject();
}

// The window's close button goes through the same question as Cancel; a refusal leaves the dialog
// open.
void MXVImageEditorWidget::closeEvent(QCloseEvent* event)
{
    if (!mayDiscard()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
