/*
 * Shows page image files one at a time in a scroll area, scaled to its width, with previous and
 * next buttons that wrap around and a "page n of m" label. The dialog takes ownership of the
 * files: its destructor deletes each one and removes the owned folder when one is set. Every show
 * and every resize loads the current page from disk again and puts it in a new label.
 */
#include "print/CBtPrintPreview.h"

#include "common/ScreenHelpers.h"
#include "common/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

CBtPrintPreview::CBtPrintPreview(QWidget* parent, const QStringList& pageImageFiles)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_pageFiles(pageImageFiles)
{
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // The label reads page 0 of 0 until the first showPage runs when the dialog is shown.
    m_pageLabel = new QLabel(tr("Seite %1/%2").arg(0).arg(0));
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    QFont bold = m_pageLabel->font();
    bold.setWeight(75);
    m_pageLabel->setFont(bold);

    m_previousButton =
        new QPushButton(QIcon(QStringLiteral(":MXVMainWindow/Resources/icon-navigation-vor.png")), QString());
    m_previousButton->setObjectName(QStringLiteral("pbPrevious"));
    m_nextButton = new QPushButton(
        QIcon(QStringLiteral(":MXVMainWindow/Resources/icon-navigation-zurueck.png")), QString());
    m_nextButton->setObjectName(QStringLiteral("pbNext"));
    // Both navigation buttons get the icon size plus 4 pixels, so they stay small flat icon
    // buttons.
    const QSize buttonSize = m_nextButton->iconSize() + QSize(4, 4);
    for (QPushButton* b : {m_previousButton, m_nextButton}) {
        b->setFlat(true);
        b->setFixedSize(buttonSize);
    }

    m_okButton =
        new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")), tr("OK"));
    m_okButton->setObjectName(QStringLiteral("pbOk"));

    setWindowTitle(tr("Druck-Ansicht"));
    setWindowIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/2 Drucken/01-drucken-seitenvorchau.ico")));

    auto* navigation = new QHBoxLayout;
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(2);
    navigation->addWidget(m_previousButton);
    navigation->addWidget(m_pageLabel);
    navigation->addWidget(m_nextButton);
    navigation->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigation);
    layout->addWidget(m_scrollArea);
    layout->addLayout(buttons);

    connect(m_nextButton, &QPushButton::clicked, this, &CBtPrintPreview::next);
    connect(m_previousButton, &QPushButton::clicked, this, &CBtPrintPreview::previous);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CBtPrintPreview::~CBtPrintPreview()
{
    // Files are removed when the dialog is destroyed, not when it is closed, so showPage can read
    // them for as long as the dialog lives.
    for (const QString& file : qAsConst(m_pageFiles))
        QFile::remove(file);
    if (!m_ownedFolder.isEmpty())
        QDir().rmdir(m_ownedFolder);
}

void CBtPrintPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // When the size changes, resizeEvent shows the page too; this call still shows it when the
    // size stays the same.
    resizeToScreenPercent(this, 70, 70, true);
    showPage(m_currentPage);
}

void CBtPrintPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Each resize scales the page to the new width and decodes the image file again.
    showPage(m_currentPage);
}

void CBtPrintPreview::showPage(int index)
{
    // An index out of range, which includes any index when there are no pages, leaves the view as
    // it is.
    if (index < 0 || index >= m_pageFiles.size())
        return;
    startWaitCursorForWidget(this);
    const QImage page(m_pageFiles.at(index));
    auto* view = new QLabel;
    view->setObjectName(QStringLiteral("pageView"));
    // Example: an 832-pixel scroll area gives an 800-pixel wide page, with its height in
    // proportion. When the width comes to 0 or less, or the file cannot be read, an empty label is
    // shown.
    const int width = m_scrollArea->width() - 32;
    if (!page.isNull() && width > 0)
        view->setPixmap(QPixmap::fromImage(page.scaledToWidth(width, Qt::SmoothTransformation)));
    m_scrollArea->setWidget(view); // deletes the previous page
    m_pageLabel->setText(tr("Seite %1/%2").arg(index + 1).arg(m_pageFiles.size()));
    stopWaitCursorForWidget(this);
}

void CBtPrintPreview::next()
{
    if (m_pageFiles.isEmpty())
        return;
    // Example: with 3 pages, next from index 2 goes to index 0, and previous from index 0 goes to
    // index 2.
    if (++m_currentPage >= m_pageFiles.size())
        m_currentPage = 0;
    showPage(m_currentPage);
}

void CBtPrintPreview::previous()
{
    if (m_pageFiles.isEmpty())
        return;
    if (--m_currentPage < 0)
        m_currentPage = m_pageFiles.size() - 1;
    showPage(m_currentPage);
}
