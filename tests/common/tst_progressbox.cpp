/*
 * Tests that a work's progress window steps aside while the work asks a question. startProgress
 * opens a ProgressBox or a notice over the main window. ask poses one of three kinds of question
 * and returns its answer as an int. isQuestion picks out that question's window, so
 * ModalDriver::whenShown can act as soon as it appears. The handler checks that the progress
 * window is hidden and that the question is the active modal widget, then answers with a key
 * through ProgressQuestion. initTestCase must run first: it shows m_main, which parents every
 * window here.
 */
#include "ModalDriver.h"
#include "ProgressQuestion.h"
#include "TestMain.h"

#include "common/MXVFileDialog.h"
#include "common/MXVFileExistsDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ProgressBox.h"

#include <QFileDialog>
#include <QTemporaryDir>

#include <memory>

namespace {

// The progress windows a long work shows.
enum class Progress
{
    // The box's delay passes while the question is up.
    DueDuringQuestion,
    // The box came up before the question.
    Up,
    // The box's delay does not pass before the work goes on.
    NotDue,
    // An application-modal notice, opened before the question.
    ModalNotice,
    // A modeless notice, opened before the question.
    Notice
};

// The questions a work asks on its way.
enum class Question
{
    Message,
    FileExists,
    FileDialog
};

} // namespace

// Registering the enums lets them serve as columns of test data.
Q_DECLARE_METATYPE(Progress)
Q_DECLARE_METATYPE(Question)

class TestProgressBox : public QObject
{
    Q_OBJECT

    // The window the work runs in, away from the screen's origin.
    std::unique_ptr<QWidget> m_main;
    // A temporary folder that the file dialog opens in, so no real folder is touched.
    QTemporaryDir m_dir;

    // Returns the owning pointer of the progress window; notices come back already shown.
    std::unique_ptr<QWidget> startProgress(Progress progress)
    {
        if (progress == Progress::ModalNotice || progress == Progress::Notice)
            return MXVMessageBox::notice(m_main.get(), QStringLiteral("Import einer Austauschdatei"),
                                         QStringLiteral("Import der Austauschdatei läuft."), QString(),
                                         progress == Progress::ModalNotice ? Qt::ApplicationModal
                                                                           : Qt::NonModal);
        // A box not due has a delay no test run reaches.
        const int delayMs = progress == Progress::NotDue ? 3600 * 1000 : 4000;
        auto box = std::make_unique<ProgressBox>(QStringLiteral("Bilder werden exportiert..."),
                                                 QStringLiteral("Abbrechen"), 10, delayMs, m_main.get(),
                                                 Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        box->setWindowModality(Qt::WindowModal);
        box->setValue(0);
        // Forces the delay to pass now, so the box is up before any question.
        if (progress == Progress::Up)
            ProgressQuestion::letDelayPass(box.get());
        return box;
    }

    // Answers are the button of the message, the result code of the file question, or 1 and 0 for
    // an accepted or cancelled file dialog; -1 is reached only by a value the switch does not
    // list.
    int ask(Question question)
    {
        switch (question) {
        case Question::Message:
            return MXVMessageBox::question(m_main.get(), QStringLiteral("Bilder Export"),
                                           QStringLiteral("Weiter exportieren?"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        case Question::FileExists: {
            MXVFileExistsDialog dialog(m_main.get(), QStringLiteral("Bilder Export"),
                                       QStringLiteral("Es existiert bereits eine Datei\nBild.png\nim "
                                                      "Zielordner.\nMöchten Sie die Datei ersetzen?"));
            return dialog.exec();
        }
        case Question::FileDialog: {
            MXVFileDialog::Request request;
            request.kind = MXVFileDialog::SaveFileName;
            request.caption = QStringLiteral("Export-Ordner wählen");
            request.directory = m_dir.path();
            // The non-native dialog is a QFileDialog widget, so isQuestion can find it and key
            // presses reach it.
            request.options = QFileDialog::DontUseNativeDialog;
            return MXVFileDialog::run(m_main.get(), request).accepted ? 1 : 0;
        }
        }
        return -1;
    }

    static bool isQuestion(QWidget* window, Question question)
    {
        switch (question) {
        case Question::Message:
            // The title tells the work's question apart from any other QMessageBox that might
            // show.
            return qobject_cast<QMessageBox*>(window) &&
                   window->windowTitle() == QLatin1String("Bilder Export");
        case Question::FileExists:
            return qobject_cast<MXVFileExistsDialog*>(window);
        case Question::FileDialog:
            return qobject_cast<QFileDialog*>(window);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The main window is shown and exposed before any test, so its children have a real parent
        // window.
        m_main = std::make_unique<QWidget>();
        m_main->setWindowTitle(QStringLiteral("Rivuvoroziz"));
        m_main->setGeometry(260, 180, 640, 420);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanupTestCase() { m_main.reset(); }

    // While a question of the work is up no progress window stands over it:
    // the question is the modal window, takes the key pressed in it, and the
    // progress window is back afterwards when it was up or came due.
    void questionTakesItsAnswer_data()
    {
        QTest::addColumn<Progress>("progress");
        QTest::addColumn<Question>("question");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("upAfterwards");
        QTest::newRow("box due during the file question, Enter")
            << Progress::DueDuringQuestion << Question::FileExists << int(Qt::Key_Return)
            << int(QDialog::Accepted) << true;
        QTest::newRow("box due during the file question, Escape")
            << Progress::DueDuringQuestion << Question::FileExists << int(Qt::Key_Escape)
            << int(QDialog::Rejected) << true;
        QTest::newRow("box due during a message, Enter")
            << Progress::DueDuringQuestion << Question::Message << int(Qt::Key_Return)
            << int(QMessageBox::Yes) << true;
        QTest::newRow("box due during a file dialog, Escape")
            << Progress::DueDuringQuestion << Question::FileDialog << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("box up before the file question")
            << Progress::Up << Question::FileExists << int(Qt::Key_Escape) << int(QDialog::Rejected) << true;
        QTest::newRow("box up before a message")
            << Progress::Up << Question::Message << int(Qt::Key_Escape) << int(QMessageBox::No) << true;
        QTest::newRow("box not due") << Progress::NotDue << Question::FileExists << int(Qt::Key_Return)
                                     << int(QDialog::Accepted) << false;
        QTest::newRow("application-modal notice") << Progress::ModalNotice << Question::Message
                                                  << int(Qt::Key_Return) << int(QMessageBox::Yes) << true;
        QTest::newRow("modeless notice") << Progress::Notice << Question::FileExists << int(Qt::Key_Escape)
                                         << int(QDialog::Rejected) << true;
    }

    void questionTakesItsAnswer()
    {
        QFETCH(Progress, progress);
        QFETCH(Question, question);
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(bool, upAfterwards);

        std::unique_ptr<QWidget> box = startProgress(progress);
        bool shown = false;
        // The second lambda runs during ask's modal loop, as soon as a window matching the first
        // one shows.
        ModalDriver::whenShown([question](QWidget* window) { return isQuestion(window, question); },
                               [&](QWidget* window) {
                                   shown = true;
                                   // Here the delay passes only now, while the question is up; the
                                   // box must still stay hidden.
                                   if (progress == Progress::DueDuringQuestion)
                                       ProgressQuestion::letDelayPass(box.get());
                                   QVERIFY2(!box->isVisible(),
                                            "the progress window stands over the question");
                                   QCOMPARE(QApplication::activeModalWidget(), window);
                                   // The key goes to the question window itself, so the answer
                                   // proves that the question had the focus.
                                   ProgressQuestion::answerByKey(window, Qt::Key(key));
                               });
        const int got = ask(question);
        QVERIFY(shown);
        QCOMPARE(got, answer);
        // A box that never came due stays hidden; one that was up or came due is back.
        QCOMPARE(box->isVisible(), upAfterwards);
    }

    // A question within a question: the progress window comes back only once
    // the last has gone.
    void nestedQuestions()
    {
        std::unique_ptr<QWidget> box = startProgress(Progress::Up);
        QVERIFY(box->isVisible());
        bool innerAsked = false;
        ModalDriver::whenShown(
            [](QWidget* window) { return isQuestion(window, Question::FileExists); },
            [&](QWidget* outer) {
                // Registered from the outer handler, so it acts only on the inner message asked
                // below.
                ModalDriver::whenShown([](QWidget* window) { return isQuestion(window, Question::Message); },
                                       [&](QWidget* inner) {
                                           QVERIFY(!box->isVisible());
                                           ProgressQuestion::answerByKey(inner, Qt::Key_Return);
                                       });
                innerAsked = ask(Question::Message) == QMessageBox::Yes;
                // The inner question has gone, but the outer one is still up, so the box must stay
                // hidden.
                QVERIFY2(!box->isVisible(), "the progress window came back over the first question");
                ProgressQuestion::answerByKey(outer, Qt::Key_Return);
            });
        // The outer answer comes only after the inner question is done, so Accepted shows that the
        // whole chain ran.
        QCOMPARE(ask(Question::FileExists), int(QDialog::Accepted));
        QVERIFY(innerAsked);
        QVERIFY(box->isVisible());
    }

    // A box that the work closes goes for good, also after a question.
    void closedBoxStaysClosed()
    {
        // No cancel text and a 2000 ms delay; the delay is made to pass at once below.
        auto box = std::make_unique<ProgressBox>(QStringLiteral("Die Adressdatei wird gelesen ..."),
                                                 QString(), 1000, 2000, m_main.get());
        box->setWindowModality(Qt::WindowModal);
        box->setValue(0);
        ProgressQuestion::letDelayPass(box.get());
        QVERIFY(box->isVisible());
        // Reset and hide, as a finished work does; after the question the box must not come back.
        box->reset();
        box->hide();
        ModalDriver::whenShown(
            [](QWidget* window) { return isQuestion(window, Question::Message); },
            [](QWidget* window) { ProgressQuestion::answerByKey(window, Qt::Key_Return); });
        QCOMPARE(ask(Question::Message), int(QMessageBox::Yes));
        QVERIFY(!box->isVisible());
    }
};

RVZ_TEST_MAIN(TestProgressBox)
#include "tst_progressbox.moc"
