/*
 * Builds by hand the dialog for a report that has no dictation yet. It offers three ways in: a
 * button that opens the mobile app's web page, a recording program chosen once, kept in the
 * settings and started detached, and an mp3 file that is read whole, inserted into the audio table
 * and linked to the report row through its progress_audio_id cell. Adding a file sets audioAdded
 * and accepts the dialog, and run returns that flag once exec has ended. The settings also
 * remember the folder of the last chosen file as the start folder for the next file dialog.
 */
#include "media/MXVAudioRecordDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "common/SqlErrorBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "platform/DesktopServices.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString AppKey = QStringLiteral("Audio/audioRecordApp");
const QString PathKey = QStringLiteral("Audio/audioRecordPath");
const QString DictationIcon = QStringLiteral(":/MXVMainWindow/Resources/icon-dictation-none.png");

// A sunken horizontal line that divides the dialog's three ways of getting a dictation.
QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The stretch added after the widgets keeps them at their natural width, pushed to the left edge
// of the row.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return layout;
}

} // namespace

const QString MXVAudioRecordDialog::AppPage = QStringLiteral("https://www.harventis.de/rivuvoroziz/app.html");

MXVAudioRecordDialog::MXVAudioRecordDialog(MXVDocument* document, int reportRow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_infoLabel(new QLabel(this)), m_appLabel(new QLabel(this)), m_alternativeLabel(new QLabel(this)),
      m_chooseProgramButton(new QPushButton(tr("Programm wählen"), this)),
      m_programPathLabel(new QLabel(this)),
      m_startProgramButton(new QPushButton(tr("Programm starten"), this)), m_addLabel(new QLabel(this)),
      m_appButton(new QPushButton(tr("Harventis App"), this)),
      m_addRecordingButton(new QPushButton(tr("Aufnahme hinzufügen"), this)),
      m_okButton(new QPushButton(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-ok.png")),
                                 tr("OK"), this)),
      m_document(document), m_reportRow(reportRow)
{
    // Each widget gets a fixed object name, so it can be found by name with findChild.
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    m_appLabel->setObjectName(QStringLiteral("appLabel"));
    m_alternativeLabel->setObjectName(QStringLiteral("alternativeLabel"));
    m_chooseProgramButton->setObjectName(QStringLiteral("chooseProgramButton"));
    m_programPathLabel->setObjectName(QStringLiteral("programPathLabel"));
    m_startProgramButton->setObjectName(QStringLiteral("startProgramButton"));
    m_addLabel->setObjectName(QStringLiteral("addLabel"));
    m_appButton->setObjectName(QStringLiteral("appButton"));
    m_addRecordingButton->setObjectName(QStringLiteral("addRecordingButton"));
    m_okButton->setObjectName(QStringLiteral("okButton"));

    // Word wrap lets the long instruction texts break over several lines instead of widening the
    // dialog.
    for (QLabel* label : {m_infoLabel, m_appLabel, m_alternativeLabel, m_addLabel})
        label->setWordWrap(true);
    m_infoLabel->setText(tr("Mit der Harventis App können Sie bequem auf der Baustelle Texte diktieren, die "
                            "später im Büro transkribiert werden können. Zu diesem Feld ist noch kein "
                            "Audio-Diktat vorhanden."));
    m_appLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_appLabel->setText(
        tr("Bitte benutzen Sie die Harventis App, um Diktate direkt auf der Baustelle zu erstellen."));
    m_alternativeLabel->setText(
        tr("Alternativ können Sie Diktate im mp3 - Format mit einem anderen Programm erstellen und die mp3 - "
           "Datei zum Rivuvoroziz hinzufügen.\n\nHierzu können Sie Ihr bevorzugtes Aufnahmeprogramm "
           "hinterlegen und es künftig direkt aus dem Rivuvoroziz starten:"));
    m_addLabel->setText(
        tr("Nachdem Sie das Diktat erstellt haben, fügen Sie bitte die mp3-Datei dem Rivuvoroziz hinzu:"));

    m_appButton->setToolTip(tr("Anklicken um die Harventis App Seite im Play Store zu öffnen"));
    m_chooseProgramButton->setToolTip(tr("Anklicken um Ihr bevorzugtes Aufnahmeprogramm zu hinterlegen"));
    m_startProgramButton->setToolTip(tr("Anklicken um Ihr bevorzugtes Aufnahmeprogramm zu starten"));
    m_addRecordingButton->setToolTip(tr("Anklicken um dem Rivuvoroziz ein Diktat im mp3-Format hizuzufügen"));

    // An empty setting shows an empty path field.
    m_programPathLabel->setText(QDir::toNativeSeparators(recordingProgram()));
    m_programPathLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_programPathLabel->setMinimumWidth(200);
    m_programPathLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Turning off autoDefault on the other buttons keeps a focused button from taking over Enter,
    // so Enter always presses OK.
    m_okButton->setDefault(true);
    for (QPushButton* button :
         {m_chooseProgramButton, m_startProgramButton, m_appButton, m_addRecordingButton})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_infoLabel);
    layout->addWidget(m_appLabel);
    layout->addLayout(row({m_appButton}));
    layout->addWidget(separator(this));
    layout->addWidget(m_alternativeLabel);
    auto* programRow = new QHBoxLayout;
    programRow->addWidget(m_chooseProgramButton);
    // The path label gets stretch factor 1, so a long program path takes the row's spare width
    // before the buttons do.
    programRow->addWidget(m_programPathLabel, 1);
    programRow->addWidget(m_startProgramButton);
    programRow->addStretch();
    layout->addLayout(programRow);
    layout->addWidget(separator(this));
    layout->addWidget(m_addLabel);
    layout->addLayout(row({m_addRecordingButton}));
    layout->addWidget(separator(this));
    layout->addLayout(row({m_okButton}));

    // Wide enough to read the instructions in a few lines, high enough for all of them.
    resizeToShowWrappedText(this, 560);
    setWindowTitle(tr("Diktat erstellen"));
    setWindowIcon(QIcon(DictationIcon));

    connect(m_chooseProgramButton, &QPushButton::clicked, this, &MXVAudioRecordDialog::slotSetAudioRecordApp);
    connect(m_startProgramButton, &QPushButton::clicked, this,
            &MXVAudioRecordDialog::slotStartAudioRecordApp);
    connect(m_appButton, &QPushButton::clicked, this, &MXVAudioRecordDialog::slotOpenAppUrl);
    connect(m_addRecordingButton, &QPushButton::clicked, this, &MXVAudioRecordDialog::slotAddAudioRecord);
    connect(m_okButton, &QPushButton::clicked, this, &MXVAudioRecordDialog::slotOk);
}

// The dialog is modal and local to run. audioAdded stays false when it is closed in any way other
// than a successful add, including through OK.
bool MXVAudioRecordDialog::run(QWidget* parent, MXVDocument* document, int reportRow)
{
    MXVAudioRecordDialog dialog(document, reportRow, parent);
    dialog.exec();
    return dialog.audioAdded;
}

QString MXVAudioRecordDialog::recordingProgram()
{
    // A missing setting leaves value invalid, and toString then gives an empty string, which
    // callers treat as "no program chosen".
    QVariant value;
    CBtSettings::readValue(AppKey, value);
    return value.toString();
}

// The order is: the saved folder of the last added file, then the first music location, then the
// home folder. An empty saved value counts as missing.
QString MXVAudioRecordDialog::recordingFolder()
{
    QVariant value;
    if (CBtSettings::readValue(PathKey, value) && !value.toString().isEmpty())
        return value.toString();
    const QStringList music = QStandardPaths::standardLocations(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && !music.first().isEmpty())
        return music.first();
    return QDir::homePath();
}

void MXVAudioRecordDialog::startRecordingProgram(const QString& program)
{
    // Started without a shell, so blanks and quotes in the path need no quoting.
    QProcess::startDetached(program, QStringList());
}

void MXVAudioRecordDialog::slotSetAudioRecordApp()
{
    // Any file can be chosen, since the filter "*" matches all names.
    const QString program = getOpenFileName4Purpose(this, tr("Aufnahmeprogramm auswählen"), QDir::homePath(),
                                                    tr("Programme (*)"), nullptr, QFileDialog::Options(), 0);
    // A cancelled file dialog returns an empty name and leaves both the setting and the label
    // unchanged.
    if (program.isEmpty())
        return;
    CBtSettings::writeValue(AppKey, program);
    m_programPathLabel->setText(QDir::toNativeSeparators(program));
    // The resize is deferred to the event loop, so it runs after the label's new text has been
    // taken into the layout.
    QTimer::singleShot(0, this, &MXVAudioRecordDialog::resizeMe);
}

void MXVAudioRecordDialog::slotStartAudioRecordApp()
{
    QString program = recordingProgram();
    if (program.isEmpty()) {
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Information;
        request.title = tr("Aufnahmeprogramm starten");
        request.windowIcon = DictationIcon;
        request.text = tr("Es ist kein Aufnahmeprogramm hinterlegt.\nUm Ihr bevorzugtes Aufnahmeprogramm zu "
                          "hinterlegen, klicken Sie auf 'Programm wählen'.");
        request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        request.buttonTexts.insert(QMessageBox::Ok, tr("Programm wählen"));
        request.buttonTexts.insert(QMessageBox::Cancel, tr("Abbrechen"));
        if (MXVMessageBox::show(this, request) == QMessageBox::Cancel)
            return;
        // When the user cancels the file dialog as well, the program stays empty and nothing is
        // started.
        slotSetAudioRecordApp();
        program = recordingProgram();
        if (program.isEmpty())
            return;
    }
    startRecordingProgram(program);
}

void MXVAudioRecordDialog::slotAddAudioRecord()
{
    // Without a document, a valid row or the entry model there is nowhere to link a dictation, so
    // the button does nothing.
    if (!m_document || m_reportRow < 0 || !m_document->modelEntryAll())
        return;
    const QString path = getOpenFileName4Purpose(this, tr("Diktat auswählen"), recordingFolder(),
                                                 tr("Diktate (*.mp3)"), nullptr, QFileDialog::Options(), 0);
    if (path.isEmpty())
        return;
    // The folder is saved as soon as a file is chosen. Choosing C:/Diktate/a.mp3, for example,
    // makes C:/Diktate the start folder next time, even if reading the file then fails.
    CBtSettings::writeValue(PathKey, QFileInfo(path).absolutePath());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The whole file is read into memory and stored as one value in the recording column.
    const QByteArray recording = file.readAll();
    file.close();
    // The diary keeps no dictation without sound; say so before the
    // database would refuse it in its own words.
    if (recording.isEmpty()) {
        MXVMessageBox::warning(
            this, tr("Diktat hinzufügen"),
            tr("Die Datei %1 ist leer und enthält kein Diktat. Sie wurde nicht hinzugefügt.")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }

    // A new row is inserted with the current date and time and recording status 1; OK in the
    // player later sets the status of a played dictation to 2.
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("INSERT INTO audio (recording, recording_date, recording_time, "
                                 "recording_status) VALUES (:recording, :recording_date, :recording_time, "
                                 ":recording_status)"));
    query.bindValue(QStringLiteral(":recording"), recording);
    query.bindValue(QStringLiteral(":recording_date"), QDate::currentDate());
    query.bindValue(QStringLiteral(":recording_time"), QTime::currentTime());
    query.bindValue(QStringLiteral(":recording_status"), 1);
    // A dictation that was not stored is never given to the report.
    if (!query.exec()) {
        showSqlError(query.lastError(), QStringLiteral("MXVAudioRecordDialog"),
                     QStringLiteral("slotAddAudioRecord"), -1);
        return;
    }
    // lastInsertId gives the id of the row just inserted, which then goes into the report's
    // progress_audio_id cell.
    const int audioId = query.lastInsertId().toInt();
    m_document->modelEntryAll()->setDataByRow(m_reportRow, QStringLiteral("progress_audio_id"), audioId,
                                              Qt::EditRole);
    MXVMessageBox::information(this, tr("Diktat hinzufügen"),
                               tr("Das Dikat wurde dem Rivuvoroziz hinzugefügt."));
    // The flag is set before accept, so run returns true once exec has ended.
    audioAdded = true;
    m_document->decrementDeletedDictationCount();
    accept();
}

void MXVAudioRecordDialog::slotOpenAppUrl()
{
    DesktopServices::openUrl(QUrl(AppPage));
}

void MXVAudioRecordDialog::slotOk()
{
    // OK only closes the dialog; audioAdded keeps the value set by an earlier add.
    accept();
}

void MXVAudioRecordDialog::resizeMe()
{
    // Keeps the current width and lets the helper fit the height to the wrapped text.
    resizeToShowWrappedText(this, width());
}
