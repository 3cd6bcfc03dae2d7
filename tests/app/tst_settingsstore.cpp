#include "app/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The settings file as the program writes it: changes batched until a sync, and a file that cannot be written
// told once, with the file and the reason.
class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void batchedChangesWaitForSync();
    void unwritableFileToldOnce_data();
    void unwritableFileToldOnce();
    void writableFileTellsNothing();

private:
    QString file() const { return m_folder.filePath(QStringLiteral("settings.ini")); }
    QTemporaryDir m_folder;
    QStringList m_told;
};

void TestSettingsStore::init()
{
    QVERIFY(m_folder.isValid());
    m_told.clear();
    settings_store::setReporterForTest([this](const QString &, const QString &text) { m_told.append(text); });
}

void TestSettingsStore::cleanup()
{
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file()});
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder.path()});
    QDir(file()).removeRecursively();
    QFile::remove(file());
    settings_store::setReporterForTest({});
}

void TestSettingsStore::batchedChangesWaitForSync()
{
    settings_store::BatchedSettings settings(file(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("ai/baseUrl"), QStringLiteral("http://127.0.0.1:9"));
    settings.setValue(QStringLiteral("ai/textModel"), QStringLiteral("m"));
    // A plain settings object would have written its file on this turn of the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!QFileInfo::exists(file()));
    // Other settings objects of the program see the change at once.
    QCOMPARE(QSettings(file(), QSettings::IniFormat).value(QStringLiteral("ai/textModel")).toString(),
             QStringLiteral("m"));
    QVERIFY(settings_store::sync(settings));
    QVERIFY(QFileInfo::exists(file()));
    QFile written(file());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("textModel=m"));
    QVERIFY(m_told.isEmpty());
}

void TestSettingsStore::unwritableFileToldOnce_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder in its place") << "folder" << "a folder is in its place";
    QTest::newRow("immutable") << "immutable" << "it or its folder is locked against changes";
    // The file itself could be changed; the new file that replaces it cannot be made in its folder.
    QTest::newRow("folder immutable") << "immutable folder" << "it or its folder is locked against changes";
}

void TestSettingsStore::unwritableFileToldOnce()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    if (obstacle == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file()));
    } else {
        QFile existing(file());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("[app]\nlanguage=de-DE\n");
        existing.close();
        const QString locked = obstacle == QLatin1String("immutable") ? file() : m_folder.path();
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            QSKIP("chattr +i is not allowed here");
    }
    QCOMPARE(settings_store::unwritableReason(file()), reason);
    {
        QSettings settings(file(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("associations/promptShownV1"), true);
        QVERIFY(!settings_store::sync(settings));
    }
    // Told from the event loop, as the message dialog opens.
    QVERIFY(m_told.isEmpty());
    QTRY_COMPARE(m_told.size(), 1);
    QVERIFY2(m_told.first().contains(QDir::toNativeSeparators(file())), qPrintable(m_told.first()));
    QVERIFY2(m_told.first().contains(reason), qPrintable(m_told.first()));
    QCOMPARE(m_told.first(), settings_store::cannotSaveText(file(), reason));
    // Once a run: a later failed write goes to the log only.
    settings_store::BatchedSettings again(file(), QSettings::IniFormat);
    again.setValue(QStringLiteral("app/language"), QStringLiteral("fr-FR"));
    QVERIFY(!settings_store::sync(again));
    QCoreApplication::processEvents();
    QCOMPARE(m_told.size(), 1);
}

void TestSettingsStore::writableFileTellsNothing()
{
    QSettings settings(file(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("app/language"), QStringLiteral("fr-FR"));
    QVERIFY(settings_store::sync(settings));
    QVERIFY(settings_store::unwritableReason(file()).isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(m_told.isEmpty());
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
