// One version per build: every place that reports the release (program entry, and through it the update check,
// the statistics events, the restart session's build, the bundle's Info.plist and the update program's
// --version) reports what the generated orvexversion.h says, and no source file outside the tests writes the
// version or the build number a second time. A bump in CMakeLists.txt therefore reaches all of them.
#include "app/programentry.h"
#include "orvexversion.h"
#include "telemetry/startuptelemetry.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/plistreader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

const QString kVersion = QStringLiteral(ORVEX_VERSION);
const qint64 kBuild = ORVEX_BUILD_NUMBER;
const QString kBundle = QStringLiteral(ORVEX_BUNDLE_DIR);
const QString kSource = QStringLiteral(ORVEX_SOURCE_DIR);

} // namespace

class ReleaseVersionTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        qputenv("ORVEX_TEST_SETTINGS_DIR", QFile::encodeName(m_settings.path()));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$")).match(kVersion).hasMatch());
        QVERIFY(kBuild > 0);
    }

    // The program entry names the application with it; the update check compares releases with that name.
    void programEntryAndUpdateCheck()
    {
        program_entry::prepareApplication();
        QCOMPARE(program_entry::version(), kVersion);
        QCOMPARE(QCoreApplication::applicationVersion(), kVersion);
    }

    void statisticsEvents()
    {
        program_entry::prepareApplication();
        StartupTelemetry::setSystemForTesting(QStringLiteral("12"), QStringLiteral("x86_64"));
        const QJsonObject properties =
            StartupTelemetry::baseEvent(QStringLiteral("app.started")).value(QStringLiteral("properties")).toObject();
        QCOMPARE(properties.value(QStringLiteral("app_version")).toString(), kVersion);
        QCOMPARE(properties.value(QStringLiteral("build")).toVariant().toLongLong(), kBuild);
    }

    void buildInformation()
    {
        QCOMPARE(macupdate::buildNumber(), kBuild);
        QCOMPARE(macupdate::versionText(), QStringLiteral("%1 (%2)").arg(kVersion).arg(kBuild));
    }

    void bundleInfoPlist()
    {
        const auto info = macupdate::readPlistDictionary(kBundle + QStringLiteral("/Contents/Info.plist"));
        QVERIFY(info.has_value());
        QCOMPARE(info->value(QStringLiteral("CFBundleShortVersionString")).toString(), kVersion);
        QCOMPARE(info->value(QStringLiteral("CFBundleVersion")).toString(), QString::number(kBuild));
    }

    void updateProgramVersion()
    {
        QProcess helper;
        helper.start(kBundle + QStringLiteral("/Contents/Helpers/OrvexUpdateHelper"), {QStringLiteral("--version")});
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(helper.readAllStandardOutput()).trimmed(),
                 QStringLiteral("%1 (%2)").arg(kVersion).arg(kBuild));
    }

    // Outside the tests only the top CMakeLists.txt (the one source) and the release history (a record of
    // past releases, the current one among them) may contain the version or the build number.
    void noSecondSpelling()
    {
        const QRegularExpression version(QStringLiteral("(?<![0-9.])%1(?![0-9])")
                                             .arg(QRegularExpression::escape(kVersion)));
        const QRegularExpression build(QStringLiteral("(?<![0-9A-Za-z_.])%1(?![0-9A-Za-z_])").arg(kBuild));
        const QRegularExpression skipped(QStringLiteral("^(\\.git|build[^/]*|tests|bench)(/|$)"));
        const QStringList allowed = {QStringLiteral("CMakeLists.txt"), QStringLiteral("resources/updates/release-history.json")};
        const QStringList kinds = {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.in"),
                                   QStringLiteral("*.cmake"), QStringLiteral("CMakeLists.txt"),
                                   QStringLiteral("*.sh"), QStringLiteral("*.json"), QStringLiteral("*.plist"),
                                   QStringLiteral("*.qrc"), QStringLiteral("*.desktop")};
        QStringList spelled;
        int scanned = 0;
        // Walked by hand so that the build folders (thousands of files) are never entered.
        std::function<void(const QString &)> walk = [&](const QString &relative) {
            const QDir folder(kSource + QLatin1Char('/') + relative);
            const QString prefix = relative.isEmpty() ? QString() : relative + QLatin1Char('/');
            for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
                if (!skipped.match(prefix + name).hasMatch())
                    walk(prefix + name);
            }
            for (const QString &name : folder.entryList(kinds, QDir::Files)) {
                if (allowed.contains(prefix + name))
                    continue;
                QFile file(folder.filePath(name));
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromUtf8(file.readAll());
                ++scanned;
                if (version.match(text).hasMatch() || build.match(text).hasMatch())
                    spelled << prefix + name;
            }
        };
        walk(QString());
        QVERIFY(scanned > 100);
        QVERIFY2(spelled.isEmpty(), qPrintable(QStringLiteral("the release is written again in: ") + spelled.join(", ")));
    }
};

QTEST_MAIN(ReleaseVersionTest)
#include "tst_releaseversion.moc"
