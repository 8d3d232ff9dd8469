/*
 * A modal dialog in one of two modes fixed when it is built: a welcome page or the numbered tips.
 * The constructor fills m_texts with the single welcome page or with all tips. It restores the
 * show-on-start box from the settings key of that mode, sets m_index and calls showNextPage.
 * showNextPage moves one page on and wraps back to the first, and in tips mode it stores each page
 * shown as LastShownTip, so the next dialog goes on after it. Welcome-page links come in through
 * slot_anchorClicked and act through the window found by mainWindow().
 */
#include "app/MXVTipsWidget.h"

#include "ui_MXVTipsWidget.h"

#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "common/ScreenHelpers.h"
#include "common/SettingsKeys.h"
#include "platform/DesktopServices.h"

#include <QIcon>
#include <QLocale>
#include <QUrl>

namespace {

// Every page sits in the same rich-text frame; only the font size of its one
// paragraph differs between the welcome page and the tips.
QString framedPage(int pointSize, const QString& text)
{
    // pointSize sets only the span around text, and the body keeps its 8.25pt. text goes in
    // unescaped, so it may hold markup such as the welcome links.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                          "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
                          "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
                          "p, li { white-space: pre-wrap; }\n"
                          "</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; "
                          "font-weight:400; font-style:normal;\">\n"
                          "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                          "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:") +
           QString::number(pointSize) + QStringLiteral("pt;\">") + text +
           QStringLiteral("</span></p></body></html>");
}

// The window icon of the welcome mode; the next line holds the icon of the tips mode.
const char* const WelcomeIcon = ":/MXVMainWindow/Resources/8 Hilfe/02-hilfe-starthilfe.ico";
const char* const TipsIcon = ":/MXVMainWindow/Resources/8 Hilfe/01-hilfe-tipps.ico";
// The help page opened for the link name "startHelp".
const char* const CourseHelpPage = "/Kurzlehrgang.htm";

} // namespace

// Opened in the system's browser by the welcome page's "startYouTube" link.
const char* const MXVTipsWidget::VideoCourseAddress =
    "https://www.youtube.com/playlist?list=PLharventis-rivuvoroziz-kurs";

MXVTipsWidget::MXVTipsWidget(QWidget* parent, bool welcomeMode)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVTipsWidgetClass), m_welcomeMode(welcomeMode)
{
    ui->setupUi(this);
    CBtSettings settings;
    if (m_welcomeMode) {
        setWindowTitle(tr("Starthilfe"));
        setWindowIcon(QIcon(QLatin1String(WelcomeIcon)));
        ui->checkBoxShowTips->setText(tr("Beim Start anzeigen"));
        ui->pushButtonNext->setText(tr("Tipps anzeigen"));
        ui->pushButtonClose->setText(tr("Schließen"));
        // The browser must not follow links itself; anchorClicked hands each link name to
        // slot_anchorClicked, which treats it as a command.
        ui->textBrowser->setOpenLinks(false);
        connect(ui->textBrowser, &QTextBrowser::anchorClicked, this, &MXVTipsWidget::slot_anchorClicked);
        // Set before the check box reports changes, so building writes nothing.
        ui->checkBoxShowTips->blockSignals(true);
        ui->checkBoxShowTips->setChecked(
            settings.value(QLatin1String(SettingsKeys::ShowWelcomePageOnStart), false).toBool());
        ui->checkBoxShowTips->blockSignals(false);
        // With its single page the welcome mode always shows page 0: showNextPage wraps 0 back to
        // -1 and then steps to 0.
        m_index = 0;
        m_texts << welcomeText();
    } else {
        setWindowIcon(QIcon(QLatin1String(TipsIcon)));
        ui->checkBoxShowTips->blockSignals(true);
        ui->checkBoxShowTips->setChecked(
            settings.value(QLatin1String(SettingsKeys::ShowTipsOnStart), false).toBool());
        ui->checkBoxShowTips->blockSignals(false);
        // When no tip was stored yet, the default -1 makes the first tip the first page shown.
        m_index = settings.value(QLatin1String(SettingsKeys::LastShownTip), -1).toInt();
        m_texts = tipTexts();
    }
    // Shows the first page at once. In tips mode this also stores that page's index.
    showNextPage();
    growToLayout(this);
}

MXVTipsWidget::~MXVTipsWidget()
{
    // ui is a plain pointer, so the dialog deletes it itself.
    delete ui;
}

QString MXVTipsWidget::welcomeText()
{
    QString text = tr(
        "<span style=\" font-weight:600;\">Willkommen!</span><br /><br />Wie möchten Sie beginnen?<br />"
        "<span style=\" line-height:1.5;\"><br /><a href=\"openDemoProject\">Musterprojekt öffnen</a><br />");
    // The video link is offered only when the default locale's language is German.
    if (QLocale().language() == QLocale::German)
        text += QStringLiteral("<br /><a href=\"startYouTube\">Video-Lehrgang öffnen (YouTube)</a><br />");
    // Every link target here is a name that slot_anchorClicked compares.
    text += tr("<br /><a href=\"startProgram\">Direkt zum Programm</a></span>");
    return text;
}

QStringList MXVTipsWidget::tipTexts()
{
    // The bold heading of a tip; %1 counts from 1, not from the list index.
    const QString label = QStringLiteral("<span style=\" font-weight:600;\">Nr. %1:</span><br />");
    const QStringList tips = {
        tr("Hinweis: Um Hinweise zu dem jeweiligen Eingabefeld zu erhalten, können Sie den Mauszeiger über "
           "das entsprechende Element bewegen, es erscheint dann eine kurze Beschreibung."),
        tr("Kritik trifft immer auch das Selbstwertgefühl. Kritisieren Sie deshalb das Verhalten oder die "
           "Leistung, nie die Person. Wer sich als Mensch angegriffen fühlt, verteidigt sich, statt den "
           "Fehler "
           "zu beheben."),
        tr("Kritisieren Sie unter vier Augen. Wer vor seinen Kollegen oder vor anderen Firmen getadelt wird, "
           "verliert das Gesicht und zeigt sich kaum noch einsichtig. Loben dürfen Sie dagegen gerne vor "
           "allen."),
        tr("Beginnen Sie ein kritisches Gespräch mit einer ehrlichen Anerkennung dessen, was gut gelaufen "
           "ist. Danach wird die Kritik leichter angenommen, weil der andere merkt, dass Sie seine Arbeit "
           "insgesamt schätzen."),
        tr("Lassen Sie Ihrem Gegenüber in einer Auseinandersetzung einen Weg, das Gesicht zu wahren. Wer in "
           "die Ecke gedrängt wird, gibt nicht nach, sondern kämpft. Ein „Das konnten Sie so nicht wissen“ "
           "kostet Sie nichts und bringt die Sache voran."),
        tr("Geben Sie dem anderen Gelegenheit, einen Fehler selbst zu korrigieren. Fragen Sie zum Beispiel "
           "„Wie wollen Sie das lösen?“, statt die Lösung vorzugeben. Wer selbst korrigiert, steht hinter "
           "dem "
           "Ergebnis."),
        tr("Anordnungen, die Mehrarbeit verursachen, brauchen Autorität. Geben Sie solche Anordnungen klar, "
           "gestützt auf Vertrag und Pläne, und halten Sie sie im Bautagesbericht unter „Weisungen“ fest."),
        tr("Private Gespräche und Witze auf der Baustelle sind menschlich, mindern aber die Autorität des "
           "Bauleiters. Bleiben Sie freundlich, halten Sie aber Abstand zu denen, deren Leistung Sie "
           "beurteilen müssen."),
        tr("Passen Sie Ihre Sprache dem Zuhörer an. Mit dem Polier sprechen Sie anders als mit dem Bauherrn "
           "oder dem Fachplaner. Fachbegriffe, die der andere nicht kennt, führen zu Missverständnissen und "
           "Widerstand."),
        tr("Sprechen Sie auf der Baustelle langsam, in kurzen Sätzen und mit Blickkontakt. So werden Sie "
           "auch "
           "bei Lärm verstanden, und Ihr Gegenüber merkt, dass die Anweisung ihm gilt."),
        tr("Vermeiden Sie in Besprechungen abwertende Floskeln wie „Das weiß doch jeder“ oder „Das ist doch "
           "ganz einfach“. Sie kränken den anderen und verhärten die Fronten, ohne in der Sache etwas zu "
           "bewirken."),
        tr("Wird eine berechtigte Forderung abgelehnt, wiederholen Sie sie ruhig und ohne neue Begründung. "
           "Jede weitere Rechtfertigung bietet neue Angriffsfläche; die ruhige Wiederholung zeigt, dass Sie "
           "bei Ihrer Forderung bleiben."),
        tr("Misstrauen Sie Sprüchen wie „Der Klügere gibt nach“. Sie sollen Sie dazu bringen, berechtigte "
           "Forderungen aufzugeben. Auf der Baustelle gibt der Klügere nur nach, wenn der andere in der "
           "Sache "
           "recht hat."),
        tr("Arbeiter, die plötzlich kein Deutsch mehr verstehen, wenn es um Mängel oder Anweisungen geht, "
           "verstehen meist mehr, als sie zugeben. Wenden Sie sich dann an den Vorarbeiter oder die "
           "Firmenleitung und halten Sie die Anweisung schriftlich fest."),
        tr("Loben Sie konkret und ohne Übertreibung: „Die Fugen im zweiten Obergeschoss sind sauber "
           "ausgeführt“ wirkt mehr als „Super gemacht!“. Übertriebenes Lob wirkt unglaubwürdig und verliert "
           "seinen Wert."),
        tr("Fragt jemand nach dem Sinn einer Regel, antworten Sie kurz und sachlich, etwa mit dem Hinweis "
           "auf "
           "Sicherheit, Vertrag oder Norm. Wer den Sinn versteht, hält sich eher daran; eine "
           "Grundsatzdiskussion müssen Sie deshalb nicht führen."),
        tr("Abweichungen von Regeln werden oft scheibchenweise durchgesetzt: erst eine kleine Ausnahme, dann "
           "die nächste. Sprechen Sie schon die erste Abweichung an, sonst wird sie bald zur neuen Regel."),
        tr("Eine Anweisung braucht keine Diskussion. Geben Sie sie klar und ohne Kommentar; wer jede "
           "Anweisung erklärt und verteidigt, lädt zum Verhandeln ein. Für Einwände ist die Baubesprechung "
           "da."),
        tr("Höflichkeit kostet nichts: Grüßen Sie auf der Baustelle jeden, auch den Hilfsarbeiter. Ein "
           "freundlicher Umgang schafft ein Klima, in dem auch unangenehme Anweisungen angenommen werden."),
        tr("Sympathie entsteht über Gemeinsamkeiten. Ein kurzes Gespräch über dieselbe Heimatregion, "
           "denselben "
           "Verein oder frühere gemeinsame Baustellen schafft eine Verbindung, die in schwierigen Lagen "
           "hilft."),
        tr("Einem abgebrühten Gegenüber, das jede Absprache bis zum Letzten ausreizt, begegnen Sie mit "
           "Festigkeit. Halten Sie Vereinbarungen schriftlich fest, setzen Sie Fristen und bestehen Sie auf "
           "ihrer Einhaltung."),
    };
    QStringList pages;
    for (int i = 0; i < tips.size(); ++i)
        pages << label.arg(i + 1) + tips.at(i);
    return pages;
}

void MXVTipsWidget::showNextPage()
{
    // With no pages the browser is emptied and m_index stays as it is.
    if (m_texts.isEmpty()) {
        ui->textBrowser->clear();
        return;
    }
    // A stored index outside the pages (another program version, an edited
    // store) starts again at the first page.
    if (m_index < -1 || m_index >= m_texts.size() - 1)
        m_index = -1;
    ++m_index;
    // The welcome page is shown at 12pt, the tips at 11pt.
    ui->textBrowser->setHtml(framedPage(m_welcomeMode ? 12 : 11, m_texts.at(m_index)));
    // Stored after every page, so closing at any point lets the next dialog go on from there.
    if (!m_welcomeMode)
        CBtSettings().setValue(QLatin1String(SettingsKeys::LastShownTip), m_index);
}

QString MXVTipsWidget::settingsKeyShowOnStart() const
{
    // The same key the constructor reads for the check box of this mode.
    return QLatin1String(m_welcomeMode ? SettingsKeys::ShowWelcomePageOnStart
                                       : SettingsKeys::ShowTipsOnStart);
}

MXVMainWindow* MXVTipsWidget::mainWindow() const
{
    // The program-wide main window comes first, then the parent; this returns null when neither is
    // an MXVMainWindow.
    if (auto* window = dynamic_cast<MXVMainWindow*>(g_mainWindow))
        return window;
    return qobject_cast<MXVMainWindow*>(parentWidget());
}

void MXVTipsWidget::on_checkBoxShowTips_stateChanged(int state)
{
    // A partly checked box also counts as shown on start.
    const bool show = state != Qt::Unchecked;
    CBtSettings settings;
    const QString key = settingsKeyShowOnStart();
    // Writes only when the key is missing or holds the other value.
    if (!settings.contains(key) || settings.value(key).toBool() != show)
        settings.setValue(key, show);
}

void MXVTipsWidget::on_pushButtonNext_clicked()
{
    if (!m_welcomeMode) {
        showNextPage();
        return;
    }
    // The welcome page is closed before the main window opens the tips.
    accept();
    if (MXVMainWindow* window = mainWindow())
        window->displayTip();
}

void MXVTipsWidget::on_pushButtonClose_clicked()
{
    // Closes in both modes; the check box has already stored its state when it changed.
    accept();
}

void MXVTipsWidget::slot_anchorClicked(const QUrl& link)
{
    // The whole link text is compared with the link names; an unknown name does nothing.
    const QString name = link.toString();
    if (name == QLatin1String("openDemoProject")) {
        if (MXVMainWindow* window = mainWindow())
            window->openSampleProject();
        // The dialog closes after the sample project has been opened.
        accept();
    } else if (name == QLatin1String("startHelp")) {
        if (MXVMainWindow* window = mainWindow())
            window->showHelp(QLatin1String(CourseHelpPage));
    } else if (name == QLatin1String("startYouTube")) {
        // Opened by the desktop's browser; the dialog stays open.
        DesktopServices::openUrl(QUrl(QLatin1String(VideoCourseAddress)));
    } else if (name == QLatin1String("startProgram")) {
        // "Direkt zum Programm" only closes the dialog.
        accept();
    }
}
