#include "telemetryfixture.h"

#include "app/settingscombobox.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "telemetry/feedbackdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString kEmpty = QStringLiteral("Please write a few words first.");
const QString kTooLong = QStringLiteral("Please keep it within 2000 characters.");
const QString kSent = QStringLiteral("Thank you - your feedback has been sent.");
const QString kFailed =
    QStringLiteral("Sending failed. Your text is kept as a draft on this device - please try again later.");
const QString kNoHost =
    QStringLiteral("This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.");

// The strongest contrast any pixel inside a field has with the field's own background.
int strongestInk(QWidget *field)
{
    const QImage image = field->grab().toImage();
    const int background = qGray(image.pixel(4, image.height() / 2));
    int strongest = 0;
    for (int y = 6; y < image.height() - 6; ++y) {
        for (int x = 12; x < image.width() - 12; ++x)
            strongest = std::max(strongest, std::abs(qGray(image.pixel(x, y)) - background));
    }
    return strongest;
}

// The dialog's parts as a user sees them.
struct Form
{
    explicit Form(FeedbackDialog &dialog)
        : category(dialog.findChild<SettingsComboBox *>()),
          message(dialog.findChild<QPlainTextEdit *>()),
          contact(dialog.findChild<QLineEdit *>()),
          status(dialog.findChild<QLabel *>(QStringLiteral("feedbackStatus")))
    {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Send feedback"))
                send = button;
            else if (button->text() == QLatin1String("Cancel"))
                cancel = button;
        }
        const QRegularExpression counterText(QStringLiteral("^\\d+ / 2000$"));
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (counterText.match(label->text()).hasMatch())
                counter = label;
        }
    }

    bool complete() const { return category && message && contact && status && send && cancel && counter; }
    // Category, message, contact and Cancel: the parts a send locks.
    bool editable() const
    {
        return category->isEnabled() && message->isEnabled() && contact->isEnabled() && cancel->isEnabled();
    }
    bool locked() const
    {
        return !category->isEnabled() && !message->isEnabled() && !contact->isEnabled() && !cancel->isEnabled();
    }

    SettingsComboBox *category = nullptr;
    QPlainTextEdit *message = nullptr;
    QLineEdit *contact = nullptr;
    QLabel *status = nullptr;
    QLabel *counter = nullptr;
    QPushButton *send = nullptr;
    QPushButton *cancel = nullptr;
};

QVariant draft(const char *name)
{
    // Read from disk: every edit is written out at once.
    return QSettings(QSettings().fileName(), QSettings::IniFormat).value(QStringLiteral("feedback/") + name);
}

} // namespace

// The feedback form: its draft, counter and input checks, and sending through the statistics client to a
// loopback service that answers as the vendor's batch endpoint does. One service serves the whole run, since
// the client that sends feedback keeps the endpoint it loaded first.
class FeedbackDialogTest : public QObject
{
    Q_OBJECT

private:
    std::optional<TelemetryFixture> m_world;

    ChatService &service() { return m_world->service; }

    static ChatService::Reply answer(int status, int delayMs = 0)
    {
        ChatService::Reply reply = ChatService::json("{\"status\":1}", status);
        reply.delayMs = delayMs;
        return reply;
    }

    // The "feedback.submitted" event's properties in the last request the service saw.
    QJsonObject lastProperties()
    {
        if (service().requests().isEmpty())
            return QJsonObject();
        const QJsonObject body = QJsonDocument::fromJson(service().requests().last().body).object();
        const QJsonObject event = body.value("batch").toArray().at(0).toObject();
        return event.value("event") == QLatin1String("feedback.submitted") ? event.value("properties").toObject()
                                                                            : QJsonObject();
    }

    // Waits until no feedback request is in flight any more: while one runs, a further submission fails at
    // once without reaching the service; the first that does not fail at once is answered and waited out.
    void waitUntilFeedbackIdle()
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            auto answered = std::make_shared<std::optional<bool>>();
            StartupTelemetry::submitFeedback("other", "probe", QString(), [answered](bool ok) { *answered = ok; });
            if (!answered->has_value()) {
                QTRY_VERIFY_WITH_TIMEOUT(answered->has_value(), 30000);
                return;
            }
            QTest::qWait(20);
        }
        QFAIL("the first feedback request never finished");
    }

private slots:
    void initTestCase()
    {
        m_world.emplace();
        QVERIFY(m_world->dir.isValid());
        QVERIFY(service().isListening());
    }

    void cleanupTestCase() { m_world.reset(); }

    void init()
    {
        QSettings settings;
        settings.remove(QStringLiteral("feedback"));
        settings.setValue(QStringLiteral("telemetry/startupEnabled"), true);
        settings.sync();
        QSettings(QStringLiteral("Orvex"), QStringLiteral("Telemetry")).remove(QStringLiteral("DeveloperDisabled"));
        // Tests run as automated runs, in which feedback always fails; this one needs the ordinary path.
        qunsetenv("ORVEX_AUTOMATED_TEST");
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
    }

    void cleanup()
    {
        qputenv("ORVEX_AUTOMATED_TEST", "1");
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
    }

    // What was typed survives closing the dialog, and only editing writes it: opening writes nothing.
    void draftRestoredOnReopen()
    {
        {
            FeedbackDialog dialog;
            Form form(dialog);
            QVERIFY(form.complete());
            QCOMPARE(form.category->currentIndex(), 0);
            QCOMPARE(form.category->count(), 3);
            QCOMPARE(form.category->itemText(1), QStringLiteral("Feature suggestion"));
            QCOMPARE(form.counter->text(), QStringLiteral("0 / 2000"));
            QVERIFY(!draft("draftMessage").isValid());

            form.category->setCurrentIndex(1);
            QCOMPARE(draft("draftCategory").toInt(), 1);
            form.message->setPlainText(QStringLiteral("  The zoom jumps\n"));
            QCOMPARE(draft("draftMessage").toString(), QStringLiteral("  The zoom jumps\n"));
            QCOMPARE(form.counter->text(), QStringLiteral("17 / 2000"));
            form.contact->setText(QStringLiteral(" me@example.org "));
            QCOMPARE(draft("draftContact").toString(), QStringLiteral(" me@example.org "));
            dialog.resize(470, 414);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("feedback_dialog_draft")));
            form.cancel->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        FeedbackDialog reopened;
        Form form(reopened);
        QVERIFY(form.complete());
        QCOMPARE(form.category->currentIndex(), 1);
        QCOMPARE(form.message->toPlainText(), QStringLiteral("  The zoom jumps\n"));
        QCOMPARE(form.contact->text(), QStringLiteral(" me@example.org "));
        QCOMPARE(form.counter->text(), QStringLiteral("17 / 2000"));
        QCOMPARE(form.status->text(), QString());
    }

    void storedCategoryClamped_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("past the end") << 7 << "Other";
        QTest::newRow("negative") << -3 << "Problem report";
        QTest::newRow("in range") << 1 << "Feature suggestion";
    }

    void storedCategoryClamped()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QSettings().setValue(QStringLiteral("feedback/draftCategory"), stored);
        FeedbackDialog dialog;
        Form form(dialog);
        QCOMPARE(form.category->itemText(form.category->currentIndex()), shown);
        // Restoring is not an edit: the stored value stays as it was until the user changes something.
        QCOMPARE(draft("draftCategory").toInt(), stored);
    }

    void contactLimited()
    {
        FeedbackDialog dialog;
        Form form(dialog);
        form.contact->setText(QString(200, QLatin1Char('c')));
        QCOMPARE(form.contact->text().size(), 128);
    }

    void contactLimitSaidAtTheField()
    {
        FeedbackDialog dialog;
        Form form(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *limit = dialog.findChild<QLabel *>(QStringLiteral("feedbackContactLimit"));
        QVERIFY(limit);
        QVERIFY(!limit->isVisible());
        // 200 characters pasted: 128 are kept, and the field says so right below it.
        QApplication::clipboard()->setText(QString(200, QLatin1Char('p')));
        form.contact->setFocus();
        QTest::keyClick(form.contact, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.contact->text().size(), 128);
        QVERIFY(limit->isVisible());
        QVERIFY2(limit->text().contains(QLatin1String("128")), qPrintable(limit->text()));
        QVERIFY(limit->geometry().top() >= form.contact->geometry().bottom());
        QTest::keyClick(form.contact, Qt::Key_Backspace);
        QVERIFY(!limit->isVisible());
    }

    void inputRefused_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("counter");
        QTest::newRow("empty") << QString() << kEmpty << "0 / 2000";
        QTest::newRow("spaces and line breaks") << QStringLiteral("  \n\t \n ") << kEmpty << "7 / 2000";
        QTest::newRow("one past the limit") << QString(2001, QLatin1Char('x')) << kTooLong << "2001 / 2000";
        // The limit counts what was typed, spaces included.
        QTest::newRow("long only with its spaces") << QStringLiteral(" ") + QString(2000, QLatin1Char('x'))
                                                   << kTooLong << "2001 / 2000";
    }

    // Refused input sends nothing and puts the user back into the message.
    void inputRefused()
    {
        QFETCH(QString, message);
        QFETCH(QString, status);
        QFETCH(QString, counter);
        FeedbackDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Form form(dialog);
        form.message->setPlainText(message);
        form.contact->setFocus();
        QCOMPARE(form.counter->text(), counter);
        const int before = service().requests().size();
        form.send->click();
        QCOMPARE(form.status->text(), status);
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(form.message));
        QCOMPARE(form.send->text(), QStringLiteral("Send feedback"));
        QVERIFY(form.send->isEnabled() && form.editable());
        QCoreApplication::processEvents();
        QCOMPARE(service().requests().size(), before);
        QVERIFY(dialog.isVisible());
    }

    // A message of exactly the limit goes out; the dialog is busy until the service answers, then empties,
    // locks and offers to close; the draft is gone, so a reopened dialog starts empty.
    void sendSucceeds()
    {
        service().enqueue(answer(200));
        const QString message = QString(1996, QLatin1Char('w')) + QStringLiteral("  \n ");
        {
            FeedbackDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            Form form(dialog);
            form.category->setCurrentIndex(2);
            form.message->setPlainText(message);
            form.contact->setText(QStringLiteral(" @someone "));
            QCOMPARE(form.counter->text(), QStringLiteral("2000 / 2000"));
            const int before = service().requests().size();

            form.send->click();
            QCOMPARE(form.send->text(), QStringLiteral("Sending..."));
            QVERIFY(!form.send->isEnabled() && form.locked());
            QCOMPARE(form.status->text(), QString());
            QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("feedback_dialog_sending")));

            QTRY_COMPARE_WITH_TIMEOUT(form.status->text(), kSent, 30000);
            QCOMPARE(service().requests().size(), before + 1);
            const QJsonObject properties = lastProperties();
            QCOMPARE(properties.value("category").toString(), QStringLiteral("other"));
            QCOMPARE(properties.value("message").toString(), message.trimmed());
            QCOMPARE(properties.value("contact").toString(), QStringLiteral("@someone"));

            QCOMPARE(form.message->toPlainText(), QString());
            QCOMPARE(form.contact->text(), QString());
            QVERIFY(form.locked());
            QCOMPARE(form.send->text(), QStringLiteral("Close"));
            QVERIFY(form.send->isEnabled());
            QVERIFY(!draft("draftCategory").isValid());
            QVERIFY(!draft("draftMessage").isValid());
            QVERIFY(!draft("draftContact").isValid());
            QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("feedback_dialog_sent")));

            form.send->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            QCOMPARE(service().requests().size(), before + 1);
        }
        FeedbackDialog reopened;
        Form form(reopened);
        QCOMPARE(form.category->currentIndex(), 0);
        QCOMPARE(form.message->toPlainText(), QString());
        QCOMPARE(form.contact->text(), QString());
    }

    void sendFails_data()
    {
        QTest::addColumn<int>("status"); // 0: the service is not asked
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("developerSwitch");
        QTest::newRow("service error") << 500 << QByteArray() << false;
        QTest::newRow("refused event") << 400 << QByteArray() << false;
        QTest::newRow("developer switch") << 0 << QByteArray() << true;
        QTest::newRow("automated test run") << 0 << QByteArray("ORVEX_AUTOMATED_TEST=0x1") << false;
        QTest::newRow("test settings folder") << 0 << QByteArray("ORVEX_TEST_SETTINGS_DIR=/tmp/elsewhere") << false;
    }

    // A failed send, at once or after the service answered, leaves an editable dialog and the draft as typed.
    void sendFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, environment);
        QFETCH(bool, developerSwitch);
        if (status)
            service().enqueue(answer(status));
        if (!environment.isEmpty()) {
            const QList<QByteArray> pair = environment.split('=');
            qputenv(pair.at(0).constData(), pair.at(1));
        }
        if (developerSwitch)
            QSettings(QStringLiteral("Orvex"), QStringLiteral("Telemetry")).setValue("DeveloperDisabled", true);

        FeedbackDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Form form(dialog);
        form.category->setCurrentIndex(1);
        form.message->setPlainText(QStringLiteral("Please add a slideshow"));
        form.contact->setText(QStringLiteral("me"));
        const int before = service().requests().size();
        form.send->click();
        if (!status) // nothing could be sent: the answer comes at once
            QCOMPARE(form.status->text(), kFailed);
        QTRY_COMPARE_WITH_TIMEOUT(form.status->text(), kFailed, 30000);
        QCOMPARE(service().requests().size(), before + (status ? 1 : 0));
        QCOMPARE(form.send->text(), QStringLiteral("Send feedback"));
        QVERIFY(form.send->isEnabled() && form.editable());
        QCOMPARE(form.message->toPlainText(), QStringLiteral("Please add a slideshow"));
        QCOMPARE(draft("draftCategory").toInt(), 1);
        QCOMPARE(draft("draftMessage").toString(), QStringLiteral("Please add a slideshow"));
        QCOMPARE(draft("draftContact").toString(), QStringLiteral("me"));
        if (status == 500)
            QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("feedback_dialog_failed")));
    }

    // A build without an ingestion host says so at once and offers no Send; what is typed is still kept.
    void noIngestionHost()
    {
        const TelemetryConfig none;
        StartupTelemetry::setConfigForTesting(&none);
        {
            FeedbackDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            Form form(dialog);
            QVERIFY(form.complete());
            QCOMPARE(form.status->text(), kNoHost);
            QVERIFY(!form.send->isEnabled());
            form.message->setPlainText(QStringLiteral("Typed anyway"));
            QCOMPARE(draft("draftMessage").toString(), QStringLiteral("Typed anyway"));
            QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("feedback_dialog_no_host")));
        }
        StartupTelemetry::setConfigForTesting(&m_world->config);
        FeedbackDialog configured;
        Form form(configured);
        QVERIFY(form.send->isEnabled());
        QCOMPARE(form.status->text(), QString());
    }

    void placeholdersDim_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }

    // Both placeholders are painted dimmer than typed text, in either theme, so they never read as input.
    void placeholdersDim()
    {
        QFETCH(QString, mode);
        viewer_theme::setMode(mode);
        FeedbackDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Form form(dialog);
        form.message->clear();
        form.contact->clear();
        // No text cursor in either field: it is drawn in the text colour.
        form.category->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("feedback_dialog_placeholder_%1").arg(mode)));
        const int message = strongestInk(form.message->viewport());
        const int contact = strongestInk(form.contact);
        form.message->setPlainText(form.message->placeholderText());
        form.contact->setText(form.contact->placeholderText());
        QCoreApplication::processEvents();
        const int typedMessage = strongestInk(form.message->viewport());
        const int typedContact = strongestInk(form.contact);
        viewer_theme::setMode(QStringLiteral("dark"));
        for (const auto &[placeholder, typed] : {std::pair(message, typedMessage), std::pair(contact, typedContact)}) {
            QVERIFY2(placeholder > 40 && placeholder * 10 <= typed * 8,
                     qPrintable(QStringLiteral("placeholder contrast %1, typed %2").arg(placeholder).arg(typed)));
        }
    }

    // Feedback is the user's own act: it goes out with the statistics switched off.
    void sentWithStatisticsOff()
    {
        QSettings().setValue(QStringLiteral("telemetry/startupEnabled"), false);
        service().enqueue(answer(200));
        FeedbackDialog dialog;
        Form form(dialog);
        form.message->setPlainText(QStringLiteral("Works well"));
        form.send->click();
        QTRY_COMPARE_WITH_TIMEOUT(form.status->text(), kSent, 30000);
        QCOMPARE(lastProperties().value("category").toString(), QStringLiteral("bug"));
    }

    // Closing the dialog while its request runs: the later success finds no dialog and leaves the draft.
    void closedWhileSending()
    {
        service().enqueue(answer(200, 300));
        auto dialog = std::make_unique<FeedbackDialog>();
        Form form(*dialog);
        form.message->setPlainText(QStringLiteral("Slow network"));
        const int before = service().requests().size();
        form.send->click();
        QCOMPARE(form.send->text(), QStringLiteral("Sending..."));
        dialog.reset();
        service().enqueue(answer(200)); // for the probe that finds the client idle again
        waitUntilFeedbackIdle();
        QCOMPARE(service().requests().at(before).body.contains("Slow network"), true);
        QCOMPARE(draft("draftMessage").toString(), QStringLiteral("Slow network"));
    }
};

QTEST_MAIN(FeedbackDialogTest)
#include "tst_feedbackdialog.moc"
