/*
 * Puts a list of date spellings through the date parser, the manifest parser and the archive
 * verification, and requires the same verdict from all three. initTestCase builds and publishes
 * one release and keeps its manifest as a JSON object. For each row dateForms copies that object,
 * replaces one date, signs the result and writes both over the release on disk before asking the
 * two larger readers. A fixed clock keeps the dates in the same relation to now on whatever day
 * the test runs.
 */
#include "updates/manifest.h"

#include "updatehelper/archiveaudit.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/isodatetime.h"
#include "updatehelper/updateclock.h"

#include "support/updatefixtures.h"
#include "support/updateuitesthelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// The application and the update program read the release dates the same way: a form that one accepts and the
// other refuses would have the application download a release at every start that can never be installed.
namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
// The dates in the table are set around this instant: 11:00Z on the same day is an hour past and 1
// July is a month ahead. A row is therefore refused for its form and not because the release is
// expired or from the future.
const QDateTime kNow(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC);

QDateTime fixedNow()
{
    return kNow;
}

using updateuitest::readAll;
using updateuitest::writeAll;

} // namespace

class ReleaseDatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        macupdate::setClockForTesting(&fixedNow);
        const QString bundle = m_dir.filePath(QStringLiteral("bundle/Orvex.app"));
        updatefixtures::BundleSpec spec;
        spec.shortVersion = QStringLiteral("2.0.0");
        spec.bundleVersionXml = QStringLiteral("<string>300</string>");
        QVERIFY(updatefixtures::makeBundle(bundle, spec));
        QVERIFY(updatefixtures::publishRelease(bundle, m_dir.filePath(QStringLiteral("release")),
                                               QStringLiteral("2.0.0"), 300, macupdate::platformKey(), kKeyFolder));
        m_root = QJsonDocument::fromJson(readAll(m_dir.filePath(QStringLiteral("release/manifest.json")))).object();
        QVERIFY(!m_root.isEmpty());
        // Dates around the fixed now, and a minimum system in the two-part form the feed requires.
        m_root.insert(QStringLiteral("publishedAt"), QStringLiteral("2030-06-01T11:00:00Z"));
        m_root.insert(QStringLiteral("expiresAt"), QStringLiteral("2030-07-01T11:00:00Z"));
        // Values read from a QJsonObject are copies, so the changed asset goes back into assets
        // and assets back into m_root; without either step the manifest would keep its former
        // minimumOS.
        QJsonObject assets = m_root.value(QStringLiteral("assets")).toObject();
        QJsonObject asset = assets.value(macupdate::platformKey()).toObject();
        asset.insert(QStringLiteral("minimumOS"), QStringLiteral("12.0"));
        assets.insert(macupdate::platformKey(), asset);
        m_root.insert(QStringLiteral("assets"), assets);
    }

    void cleanupTestCase() { macupdate::setClockForTesting(nullptr); }

    // Each form once as "publishedAt" (an hour or so before now) and once as "expiresAt" (a month ahead).
    void dateForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");

        // Adds two rows for each spelling. The date that a row does not replace keeps its valid
        // value from m_root, so a refusal points to the one named in the row.
        const auto both = [](const char *name, const QString &published, const QString &expires, bool accepted) {
            QTest::addRow("publishedAt, %s", name) << QStringLiteral("publishedAt") << published << accepted;
            QTest::addRow("expiresAt, %s", name) << QStringLiteral("expiresAt") << expires << accepted;
        };
        both("Z", QStringLiteral("2030-06-01T11:00:00Z"), QStringLiteral("2030-07-01T11:00:00Z"), true);
        both("fractional seconds and Z", QStringLiteral("2030-06-01T11:00:00.250Z"),
             QStringLiteral("2030-07-01T11:00:00.5Z"), true);
        both("positive offset with colon", QStringLiteral("2030-06-01T13:00:00+02:00"),
             QStringLiteral("2030-07-01T13:00:00+02:00"), true);
        both("negative offset with colon", QStringLiteral("2030-06-01T06:30:00-05:00"),
             QStringLiteral("2030-07-01T06:30:00-05:00"), true);
        both("fractional seconds and offset", QStringLiteral("2030-06-01T13:00:00.125+02:00"),
             QStringLiteral("2030-07-01T13:00:00.125+02:00"), true);
        both("no zone", QStringLiteral("2030-06-01T11:00:00"), QStringLiteral("2030-07-01T11:00:00"), false);
        both("+0000", QStringLiteral("2030-06-01T11:00:00+0000"), QStringLiteral("2030-07-01T11:00:00+0000"), false);
        both("+00", QStringLiteral("2030-06-01T11:00:00+00"), QStringLiteral("2030-07-01T11:00:00+00"), false);
        both("+0200", QStringLiteral("2030-06-01T13:00:00+0200"), QStringLiteral("2030-07-01T13:00:00+0200"), false);
        both("lower-case z", QStringLiteral("2030-06-01T11:00:00z"), QStringLiteral("2030-07-01T11:00:00z"), false);
        both("space for T", QStringLiteral("2030-06-01 11:00:00Z"), QStringLiteral("2030-07-01 11:00:00Z"), false);
        both("date alone", QStringLiteral("2030-06-01"), QStringLiteral("2030-07-01"), false);
        both("basic format", QStringLiteral("20300601T110000Z"), QStringLiteral("20300701T110000Z"), false);
        both("no seconds", QStringLiteral("2030-06-01T11:00Z"), QStringLiteral("2030-07-01T11:00Z"), false);
        // Taken as plain arithmetic, 11:00 on 2 June less 24 hours is 11:00Z on 1 June, a fitting
        // date. The refusal thus has to come from the range of the offset; +01:60 below likewise
        // adds up to two hours and 11:00Z.
        both("offset hours 24", QStringLiteral("2030-06-02T11:00:00+24:00"),
             QStringLiteral("2030-07-02T11:00:00+24:00"), false);
        both("offset minutes 60", QStringLiteral("2030-06-01T13:00:00+01:60"),
             QStringLiteral("2030-07-01T13:00:00+01:60"), false);
        // The shape is right here, so a check by pattern alone would let these through: it takes
        // the calendar to know that February has no 30th and September no 31st.
        both("no such day", QStringLiteral("2030-02-30T11:00:00Z"), QStringLiteral("2030-09-31T11:00:00Z"), false);
        both("trailing blank", QStringLiteral("2030-06-01T11:00:00Z "), QStringLiteral("2030-07-01T11:00:00Z "), false);
    }

    void dateForms()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(macupdate::parseInternetDateTime(text).isValid(), accepted);

        QJsonObject root = m_root;
        root.insert(key, text);
        // The file, the signature and the parse below share these bytes. Signing anew for each row
        // keeps a stale signature from being the cause of a refusal.
        const QByteArray manifest = QJsonDocument(root).toJson(QJsonDocument::Compact);
        const QString folder = m_dir.filePath(QStringLiteral("release"));
        const QString manifestPath = QDir(folder).filePath(QStringLiteral("manifest.json"));
        const QString signaturePath = QDir(folder).filePath(QStringLiteral("manifest.json.sig"));
        QVERIFY(writeAll(manifestPath, manifest));
        QVERIFY(writeAll(signaturePath, updatefixtures::sign(manifest, kKeyFolder)));

        // The application's feed check and restore.
        updates::Manifest parsed;
        QString error;
        const bool application =
            updates::Manifest::parse(manifest, QStringLiteral("stable"), macupdate::platformKey(), &parsed, &error);
        QVERIFY2(application == accepted, qPrintable(error));
        // Pins the reason as well, so that a manifest refused for something other than its dates
        // does not count as a pass.
        if (!accepted)
            QCOMPARE(error, QStringLiteral("FeedExpiredOrInvalid"));
        // Staging in the application and the update program's own verification.
        const bool program = macupdate::verifyArchive(
            QDir(folder).filePath(QStringLiteral("download.part")), manifestPath, signaturePath,
            updatefixtures::publicKeyBase64(kKeyFolder), QStringLiteral("stable"), QStringLiteral("2.0.0"),
            QStringLiteral("300"));
        QCOMPARE(program, accepted);
    }

private:
    QTemporaryDir m_dir;
    QJsonObject m_root;
};

QTEST_GUILESS_MAIN(ReleaseDatesTest)
#include "tst_releasedates.moc"
