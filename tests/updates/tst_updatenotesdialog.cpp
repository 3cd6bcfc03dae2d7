#include "updates/updatenotesdialog.h"

#include "app/widgettesthelpers.h"
#include "support/updateserver.h"
#include "updatehelper/updateclock.h"
#include "updates/updateservice.h"

#include <QApplication>
#include <QJsonArray>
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
    const auto scrolls = dialog.findChildren<QScrollArea *>();
    if (scrolls.isEmpty() || !scrolls.first()->widget())
        return texts;
    for (QLabel *label : scrolls.first()->widget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        texts.append(label->text());
    return texts;
}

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
        QVERIFY(!UpdateService::instance());
        UpdateNotesDialog dialog(english);
        const QStringList texts = listTexts(dialog);
        QVERIFY2(texts.size() >= 2, qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(texts.at(0), QStringLiteral("v0.1.24"));
        QVERIFY(texts.at(1).startsWith(groupTitle + QStringLiteral("\n• ")));
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("updateNotesPageButton"))->isVisibleTo(&dialog));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        widget_test::saveScreen(dialog.grab(), english ? QStringLiteral("updatenotesdialog_english")
                                                       : QStringLiteral("updatenotesdialog_chinese"));
    }

    void releaseInHandComesFirstInTheOtherLanguageWhenNeeded()
    {
        Release release;
        release.extraRoot.insert(QStringLiteral("changelog"),
                                 QJsonArray{changelogEntry(release.version, QStringLiteral("zh-CN"),
                                                           QStringLiteral("新功能"), {QStringLiteral("更快的缩略图")})});
        updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service.check(true);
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
        if (feedServed)
            updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        QVERIFY(service.enabled());
        QWidget parent;
        UpdateNotesDialog::openHistory(true, &parent);
        QCOMPARE(service.state(), UpdateService::Checking);
        QVERIFY(!openNotesDialog()); // not before the check has ended

        QTRY_VERIFY_WITH_TIMEOUT(openNotesDialog(), 30000);
        QVERIFY(service.state() != UpdateService::Checking);
        QVERIFY(!m_server.requests().isEmpty());
        QDialog *dialog = openNotesDialog();
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(listTexts(*dialog).contains(QStringLiteral("v2.1.0")), feedServed);
        QPointer<QDialog> closed = dialog;
        dialog->close();
        QTRY_VERIFY(!closed); // deletes itself
    }

    void closedParentGetsNoDialog()
    {
        updateserver::publish(&m_server, "/version.json", Release().bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        auto *parent = new QWidget;
        UpdateNotesDialog::openHistory(false, parent);
        delete parent;
        QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Checking, 30000);
        QTest::qWait(50);
        QVERIFY(!openNotesDialog());
    }

private:
    QTemporaryDir m_dir;
    HttpsServer m_server;
};

QTEST_MAIN(UpdateNotesDialogTest)
#include "tst_updatenotesdialog.moc"
