/*
 * Tests the dialog that lists release notes, and the route that opens it after a feed check. A
 * loopback HTTPS server publishes a release with a changelog, an UpdateService fetches it, and the
 * dialog then puts that release ahead of its built-in history. The dialog is given no service, so
 * a test that wants release notes has to create one, and let its check end, before constructing
 * the dialog. Expectations are read back from the label texts, a version heading followed by a
 * notes body. The server lives for the whole run and is started over before each test and data
 * row.
 */
#include "updates/updatenotesdialog.h"

#include "app/widgettesthelpers.h"
#include "support/updateserver.h"
#include "updatehelper/updateclock.h"
#include "updates/updateservice.h"

#include <QApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using updates::UpdateService;
using updateserver::Release;

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const QDateTime kNow(QDate(2031, 3, 2), QTime(10, 30), Qt::UTC);

QDateTime fixedNow()
{
    return kNow;
}

// The texts of the list's labels, top to bottom.
QStringList listTexts(const QDialog &dialog)
{
    QStringList texts;
    // Only the first scroll area counts, and of its content only the direct child labels, so a
    // label nested deeper does not shift the indexes the tests use. Without a scroll area or
    // content the list stays empty, which is why callers check the size before using at().
    const auto scrolls = dialog.findChildren<QScrollArea *>();
    if (scrolls.isEmpty() || !scrolls.first()->widget())
        return texts;
    for (QLabel *label : scrolls.first()->widget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        texts.append(label->text());
    return texts;
}

// openHistory() hands back no pointer, so the dialog is looked up by object name among the
// top-level windows. A hidden one is passed over, and null means that none is on screen.
QDialog *openNotesDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("updateNotesDialog") && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    return nullptr;
}

// A changelog entry of the given version holding groups for one language only.
QJsonObject changelogEntry(const QString &version, const QString &language, const QString &title,
                           const QStringList &items)
{
    // Sections map a language to an array of groups, and a group has a title and its items. The
    // dialog turns the title "What's new" with the item "Faster" into the single text "What's
    // new\n• Faster".
    QJsonObject group{{QStringLiteral("title"), title}, {QStringLiteral("items"), QJsonArray::fromStringList(items)}};
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("date"), QStringLiteral("2031-03-01")},
                       {QStringLiteral("sections"), QJsonObject{{language, QJsonArray{group}}}}};
}

} // namespace

class UpdateNotesDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        updateserver::isolate(m_dir.path());
        macupdate::setClockForTesting(fixedNow);
        // The service's own start-up steps stay out of these tests.
        UpdateService::setTimingsForTesting({3600000, 3600000, 3600000});
        QString error;
        QVERIFY2(updateserver::startServer(&m_server, m_dir.path(), &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        macupdate::setClockForTesting(nullptr);
    }

    void init()
    {
        // QtTest calls init() before each data row as well. The "check fails" row depends on this:
        // the row before it published /version.json, and nothing may answer there now.
        updateserver::startOver(&m_server);
    }

    void builtInHistoryWithoutAService_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("groupTitle");
        QTest::newRow("english") << true << QStringLiteral("What's new");
        QTest::newRow("chinese") << false << QStringLiteral("更新内容");
    }

    void builtInHistoryWithoutAService()
    {
        QFETCH(bool, english);
        QFETCH(QString, groupTitle);
        // Guards the premise of the test: a service left alive could supply a release, and index 0
        // might then no longer be the built-in version.
        QVERIFY(!UpdateService::instance());
        UpdateNotesDialog dialog(english);
        const QStringList texts = listTexts(dialog);
        QVERIFY2(texts.size() >= 2, qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(texts.at(0), QStringLiteral("v0.1.24"));
        QVERIFY(texts.at(1).startsWith(groupTitle + QStringLiteral("\n• ")));
        // isVisibleTo() asks whether the button would show along with the dialog. isVisible()
        // would be false here in any case, as the dialog has not been shown yet.
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("updateNotesPageButton"))->isVisibleTo(&dialog));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(widget_test::saveScreen(dialog.grab(), english ? QStringLiteral("updatenotesdialog_english")
                                                               : QStringLiteral("updatenotesdialog_chinese")));
    }

    void releaseInHandComesFirstInTheOtherLanguageWhenNeeded()
    {
        Release release;
        release.extraRoot.insert(QStringLiteral("changelog"),
                                 QJsonArray{changelogEntry(release.version, QStringLiteral("zh-CN"),
                                                           QStringLiteral("新功能"), {QStringLiteral("更快的缩略图")})});
        updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        // The dialog below receives just a language, so it has to find this service by itself; the
        // service must stay in scope while the dialog is in use.
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service.check(true);
        // check() returns before the answer is in, so the test waits for the state to leave
        // Checking. That happens after a failure too, hence the version comparison that follows.
        QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Checking, 30000);
        QCOMPARE(service.manifest().version, release.version);

        UpdateNotesDialog dialog(true);
        const QStringList texts = listTexts(dialog);
        QVERIFY2(texts.size() >= 4, qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(texts.at(0), QStringLiteral("v2.1.0"));
        QCOMPARE(texts.at(1), QStringLiteral("新功能\n• 更快的缩略图")); // only Chinese groups: shown for English
        QVERIFY(texts.contains(QStringLiteral("v0.1.24")));             // the built-in history follows
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("updateNotesPageButton"))->isVisibleTo(&dialog));
    }

    // The built-in history is read in the interface language; a language the release has no notes in reads
    // them in English, and Traditional Chinese never reads the Simplified ones.
    void notesInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("feedLanguages");
        QTest::addColumn<QString>("releaseNotes");
        QTest::addColumn<QString>("builtInTitle");
        const QStringList both{QStringLiteral("zh-CN"), QStringLiteral("en-US")};
        QTest::newRow("German") << "de-DE" << both << "What's new\n• Faster" << "Neuerungen";
        QTest::newRow("Japanese") << "ja-JP" << both << "What's new\n• Faster" << "新機能";
        QTest::newRow("European Portuguese") << "pt-PT" << both << "What's new\n• Faster" << "Novidades";
        QTest::newRow("Traditional Chinese") << "zh-TW" << both << "What's new\n• Faster" << "更新內容";
        QTest::newRow("Traditional Chinese, only Simplified notes") << "zh-TW" << QStringList{QStringLiteral("zh-CN")}
                                                                    << "" << "更新內容";
        QTest::newRow("German notes in the feed") << "de-DE" << QStringList{QStringLiteral("zh-CN"), QStringLiteral("de-DE")}
                                                  << "Neu\n• Schneller" << "Neuerungen";
        QTest::newRow("Simplified Chinese") << "zh-CN" << both << "新功能\n• 更快" << "更新内容";
        // Unlike zh-TW above, English does accept the Simplified Chinese notes when the feed has
        // nothing else.
        QTest::newRow("English") << "en-US" << QStringList{QStringLiteral("zh-CN")} << "新功能\n• 更快" << "What's new";
    }

    void notesInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, feedLanguages);
        QFETCH(QString, releaseNotes);
        QFETCH(QString, builtInTitle);
        const QHash<QString, QPair<QString, QString>> notes = {
            {QStringLiteral("zh-CN"), {QStringLiteral("新功能"), QStringLiteral("更快")}},
            {QStringLiteral("en-US"), {QStringLiteral("What's new"), QStringLiteral("Faster")}},
            {QStringLiteral("de-DE"), {QStringLiteral("Neu"), QStringLiteral("Schneller")}},
        };
        QJsonObject sections;
        for (const QString &key : feedLanguages) {
            const QJsonObject group{{QStringLiteral("title"), notes.value(key).first},
                                    {QStringLiteral("items"), QJsonArray{notes.value(key).second}}};
            sections.insert(key, QJsonArray{group});
        }
        Release release;
        release.extraRoot.insert(QStringLiteral("changelog"),
                                 QJsonArray{QJsonObject{{QStringLiteral("version"), release.version},
                                                        {QStringLiteral("date"), QStringLiteral("2031-03-01")},
                                                        {QStringLiteral("sections"), sections}}});
        updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service.check(true);
        QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Checking, 30000);
        QCOMPARE(service.manifest().version, release.version);

        UpdateNotesDialog dialog(language);
        const QStringList texts = listTexts(dialog);
        QVERIFY2(texts.size() >= 4, qPrintable(texts.join(QLatin1Char('|'))));
        // Index of the first built-in heading: 0 when the release is left out, 2 when its heading
        // and body come first. For German the built-in body is therefore at 3, for Traditional
        // Chinese with only Simplified notes at 1.
        int builtIn = 0;
        if (releaseNotes.isEmpty()) {
            QVERIFY2(!texts.contains(QStringLiteral("v2.1.0")), qPrintable(texts.join(QLatin1Char('|'))));
        } else {
            QCOMPARE(texts.at(0), QStringLiteral("v2.1.0"));
            QCOMPARE(texts.at(1), releaseNotes);
            builtIn = 2;
        }
        QCOMPARE(texts.at(builtIn), QStringLiteral("v0.1.24"));
        QVERIFY2(texts.at(builtIn + 1).startsWith(builtInTitle + QStringLiteral("\n• ")), qPrintable(texts.at(builtIn + 1)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("updatenotesdialog_%1").arg(language)));
    }

    void historyBeforeAnyCheckChecksFirst_data()
    {
        QTest::addColumn<bool>("feedServed");
        QTest::newRow("check succeeds") << true;
        QTest::newRow("check fails") << false;
    }

    void historyBeforeAnyCheckChecksFirst()
    {
        QFETCH(bool, feedServed);
        Release release;
        release.extraRoot.insert(QStringLiteral("changelog"),
                                 QJsonArray{changelogEntry(release.version, QStringLiteral("en-US"),
                                                           QStringLiteral("What's new"), {QStringLiteral("Faster")})});
        // Without publishing, the feed address has nothing to serve and the check ends in a
        // failure. The dialog must open all the same, just without v2.1.0.
        if (feedServed)
            updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        QVERIFY(service.enabled());
        QWidget parent;
        UpdateNotesDialog::openHistory(true, &parent);
        // The check begins inside openHistory(), before control returns to the event loop. The
        // service has no result yet, so the dialog has to wait for the end of that check.
        QCOMPARE(service.state(), UpdateService::Checking);
        QVERIFY(!openNotesDialog()); // not before the check has ended

        QTRY_VERIFY_WITH_TIMEOUT(openNotesDialog(), 30000);
        QVERIFY(service.state() != UpdateService::Checking);
        QVERIFY(!m_server.requests().isEmpty());
        QDialog *dialog = openNotesDialog();
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(listTexts(*dialog).contains(QStringLiteral("v2.1.0")), feedServed);
        // The pointer turns null when the dialog is destroyed, and the retrying check below leaves
        // time for a deletion that waits for the event loop.
        QPointer<QDialog> closed = dialog;
        dialog->close();
        QTRY_VERIFY(!closed); // deletes itself
    }

    void closedParentGetsNoDialog()
    {
        updateserver::publish(&m_server, "/version.json", Release().bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        // On the heap, so that it can go away between the request and the end of the check, which
        // is the case under test.
        auto *parent = new QWidget;
        UpdateNotesDialog::openHistory(false, parent);
        delete parent;
        QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Checking, 30000);
        // Gives the event loop 50 ms more, in case a dialog were opened as a late reaction to the
        // end of the check.
        QTest::qWait(50);
        QVERIFY(!openNotesDialog());
    }

private:
    QTemporaryDir m_dir;
    HttpsServer m_server;
};

QTEST_MAIN(UpdateNotesDialogTest)
#include "tst_updatenotesdialog.moc"
