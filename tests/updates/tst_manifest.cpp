/*
 * Checks how an update manifest is versioned, parsed and verified against its signature, with the
 * clock pinned to one instant. A complete valid manifest is built as JSON, a mutation changes one
 * aspect of it, and the resulting bytes go to the parser, so a rejected row points at the rule
 * that was broken. The remaining tests call the version, build and signature functions directly.
 * Test data comes from paired data functions whose rows are fetched by the test of the same name.
 * The pinned clock has to be in place before manifests are parsed, since their dates are written
 * relative to it.
 */
#include "updates/manifest.h"

#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"

#include "support/updatefixtures.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Mutation = std::function<void(QJsonObject &root, QJsonObject &asset)>;
// Lets Qt Test keep a Mutation in a data column; addColumn and QFETCH both need the type to be
// known to QMetaType.
Q_DECLARE_METATYPE(Mutation)

namespace {

// Times in the tests count from this instant, in UTC so that the local time zone of the machine
// does not shift the limits being tested.
const QDateTime kNow(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC);
// A plain function rather than a lambda or object, because its address is what gets installed as
// the clock.
QDateTime fixedNow()
{
    return kNow;
}

// Gives an ISO 8601 text in whole seconds with a trailing Z, since kNow is in UTC: at(-1) is
// "2030-06-01T11:59:59Z". Negative values lie in the past.
QString at(qint64 secondsFromNow)
{
    return kNow.addSecs(secondsFromNow).toString(Qt::ISODate);
}

// Sixty-four hexadecimal digits, the length of a SHA-256 in text. It must stay in lower case:
// parse() compares the parsed digest with it even for the row that supplies it in upper case.
const QString kDigest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// Carries no "version" or "build" of its own, so the root's values apply unless a mutation adds
// them.
QJsonObject goodAsset()
{
    return {{QStringLiteral("url"), QStringLiteral("https://downloads.example.org/Orvex-1.4.0.zip")},
            {QStringLiteral("kind"), QStringLiteral("app-zip")},
            {QStringLiteral("sha256"), kDigest},
            {QStringLiteral("minimumOS"), QStringLiteral("13.4")},
            {QStringLiteral("size"), 123456789}};
}

// Published an hour before kNow and expiring thirty days after it, so both dates are well inside
// their limits. The asset is stored under the given key, which is how a row can pose as another
// platform.
QJsonObject goodRoot(const QJsonObject &asset, const QString &key = macupdate::platformKey())
{
    return {{QStringLiteral("schemaVersion"), 1},
            {QStringLiteral("product"), QStringLiteral("orvex")},
            {QStringLiteral("channel"), QStringLiteral("stable")},
            {QStringLiteral("version"), QStringLiteral("1.4.0")},
            {QStringLiteral("build"), 210},
            {QStringLiteral("notes"), QJsonObject{{QStringLiteral("en-US"), QStringLiteral("Faster.")},
                                                  {QStringLiteral("zh-CN"), QStringLiteral("更快。")}}},
            {QStringLiteral("url"), QStringLiteral("https://example.org/releases/1.4.0")},
            {QStringLiteral("publishedAt"), at(-3600)},
            {QStringLiteral("expiresAt"), at(30 * 86400)},
            {QStringLiteral("assets"), QJsonObject{{key, asset}}}};
}

// Applies a change to the root and to the platform's asset inside it.
QByteArray manifestBytes(const Mutation &mutation, const QString &key)
{
    // The mutation works on this separate copy, because QJsonObject has value semantics and a
    // change here does not reach the one already stored in root. It has to be written back below.
    QJsonObject asset = goodAsset();
    QJsonObject root = goodRoot(asset, key);
    // The "good" row passes an empty std::function, and calling one would throw
    // std::bad_function_call.
    if (mutation)
        mutation(root, asset);
    QJsonObject assets = root.value(QStringLiteral("assets")).toObject();
    // Writes the asset back only where the root still has an object under this key. A mutation
    // that replaced "assets" with another platform's entry, or with the number 5 under this key,
    // keeps its effect; an unconditional insert would restore a good asset and make those rows
    // pass parsing.
    if (assets.value(key).isObject())
        assets.insert(key, asset);
    // toObject() returned a copy, so the edited map must be put back into the root.
    root.insert(QStringLiteral("assets"), assets);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Captures by value because the mutation runs later, in the test function, when the arguments
// given by the data function no longer exist. The same holds for the three helpers below.
Mutation setRoot(const QString &name, const QJsonValue &value)
{
    return [=](QJsonObject &root, QJsonObject &) { root.insert(name, value); };
}
Mutation removeRoot(const QString &name)
{
    return [=](QJsonObject &root, QJsonObject &) { root.remove(name); };
}
Mutation setAsset(const QString &name, const QJsonValue &value)
{
    return [=](QJsonObject &, QJsonObject &asset) { asset.insert(name, value); };
}
Mutation removeAsset(const QString &name)
{
    return [=](QJsonObject &, QJsonObject &asset) { asset.remove(name); };
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named with the suffix _data first to
// fill the rows for its partner. Column names and types there must match the QFETCH lines in the
// test.
class ManifestTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. On a real clock before mid-2030, the good manifest's
    // publishedAt would lie more than a day ahead and be rejected.
    void initTestCase() { macupdate::setClockForTesting(&fixedNow); }
    void cleanupTestCase() { macupdate::setClockForTesting(nullptr); }

    void precedence_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        // Listed in ascending order, so each neighbouring pair is a row: 11 versions give 10 rows.
        // New entries must be put at their right place. The pair beta.2 and beta.11 needs a
        // numeric comparison, as text would order them the other way, and rc.1 before 1.0.0 shows
        // that a pre-release precedes its release.
        const QStringList chain{"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                                "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.10.0", "2.0.0"};
        // Stops one short of the end because the last version has no successor to pair with.
        for (int i = 0; i + 1 < chain.size(); ++i)
            QTest::newRow(qPrintable(chain.at(i) + " < " + chain.at(i + 1))) << chain.at(i) << chain.at(i + 1);
        QTest::newRow("long numbers by length") << QStringLiteral("9.0.0") << QStringLiteral("10.0.0");
        // Both patch numbers exceed 2^64, about 1.8 x 10^19, so converting them to a 64-bit
        // integer cannot work. Without leading zeros the number with more digits is larger,
        // although its first digit, 1, sorts before 9.
        QTest::newRow("numbers past 64 bits")
            << QStringLiteral("1.0.99999999999999999999") << QStringLiteral("1.0.100000000000000000000");
    }
    void precedence()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        // The results are compared with exactly -1 and 1, so a comparison returning some other
        // negative or positive number would fail here. Swapping the arguments must flip the sign.
        QCOMPARE(updates::compareVersions(lower, higher), -1);
        QCOMPARE(updates::compareVersions(higher, lower), 1);
        updates::Manifest manifest;
        manifest.version = higher;
        QVERIFY(manifest.newerThan(lower));
        manifest.version = lower;
        QVERIFY(!manifest.newerThan(higher));
    }

    void equalVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Whatever follows the plus sign does not count for precedence, so 1.2.3 and 1.2.3+7 are
        // equal and neither is newer than the other.
        QTest::newRow("build metadata") << QStringLiteral("1.2.3") << QStringLiteral("1.2.3+7");
        QTest::newRow("two build metadata") << QStringLiteral("1.2.3+a") << QStringLiteral("1.2.3+b");
        QTest::newRow("same pre-release") << QStringLiteral("1.2.3-rc.1") << QStringLiteral("1.2.3-rc.1+x");
    }
    void equalVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(updates::compareVersions(a, b), 0);
        QCOMPARE(updates::compareVersions(b, a), 0);
        updates::Manifest manifest;
        manifest.version = a;
        QVERIFY(!manifest.newerThan(b));
        manifest.version = b;
        QVERIFY(!manifest.newerThan(a));
    }

    void validVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("1.2.3") << true;
        QTest::newRow("zeros") << QStringLiteral("0.0.0") << true;
        QTest::newRow("pre-release and metadata") << QStringLiteral("1.0.0-rc.1+build.5") << true;
        // A numeric pre-release identifier may not have a leading zero, so "0" passes and "01"
        // fails. "0a" contains a letter, which makes it alphanumeric and frees it from that rule.
        QTest::newRow("pre-release 0") << QStringLiteral("1.0.0-0") << true;
        QTest::newRow("pre-release 0a") << QStringLiteral("1.0.0-0a") << true;
        QTest::newRow("pre-release 01") << QStringLiteral("1.0.0-01") << false;
        QTest::newRow("leading zero") << QStringLiteral("01.2.3") << false;
        QTest::newRow("two parts") << QStringLiteral("1.2") << false;
        QTest::newRow("leading letter") << QStringLiteral("v1.2.3") << false;
        QTest::newRow("empty pre-release identifier") << QStringLiteral("1.0.0-rc..1") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void validVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, valid);
        QCOMPARE(updates::validVersion(version), valid);
    }

    // An invalid version on either side gives false rather than a guess. Reading "2.0" as 2.0.0
    // would make it newer than 1.0.0, and treating an empty version as the lowest would make 2.0.0
    // newer than it.
    void newerThanNeedsTwoValidVersions_data()
    {
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("other");
        QTest::newRow("mine invalid") << QStringLiteral("2.0") << QStringLiteral("1.0.0");
        QTest::newRow("other invalid") << QStringLiteral("2.0.0") << QStringLiteral("v1.0.0");
        QTest::newRow("other empty") << QStringLiteral("2.0.0") << QString();
    }
    void newerThanNeedsTwoValidVersions()
    {
        QFETCH(QString, mine);
        QFETCH(QString, other);
        updates::Manifest manifest;
        manifest.version = mine;
        QVERIFY(!manifest.newerThan(other));
    }

    void platformReleaseBuild_data()
    {
        QTest::addColumn<QJsonValue>("rootBuild");
        QTest::addColumn<QJsonValue>("assetBuild"); // undefined: the asset has no "build"
        QTest::addColumn<qint64>("build");
        // Undefined stands for an absent key, which is different from a key holding null: the
        // first falls back to the root's build, the second gives 0.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("whole number") << QJsonValue(120) << none << qint64(120);
        QTest::newRow("120.0") << QJsonValue(120.0) << none << qint64(120);
        // Unusable values give 0, which works as the failure result because 0 and negative numbers
        // are not accepted as builds either.
        QTest::newRow("120.5") << QJsonValue(120.5) << none << qint64(0);
        QTest::newRow("string") << QJsonValue(QStringLiteral("120")) << none << qint64(0);
        QTest::newRow("zero") << QJsonValue(0) << none << qint64(0);
        QTest::newRow("negative") << QJsonValue(-3) << none << qint64(0);
        // The largest accepted build. From 2^53 on, a double can no longer tell neighbouring
        // integers apart, as 2^53 + 1 rounds to 2^53, so the value read might not be the one
        // written.
        QTest::newRow("2^53 - 1") << QJsonValue(9007199254740991.0) << none << qint64(9007199254740991LL);
        QTest::newRow("2^53") << QJsonValue(9007199254740992.0) << none << qint64(0);
        QTest::newRow("asset wins") << QJsonValue(120) << QJsonValue(121) << qint64(121);
        // Presence of the asset's key decides, not its validity. Falling back to 120 here would
        // hide a broken asset entry behind the root's number.
        QTest::newRow("bad asset build not replaced by the root's") << QJsonValue(120) << QJsonValue(QStringLiteral("121"))
                                                                    << qint64(0);
        QTest::newRow("asset build null") << QJsonValue(120) << QJsonValue(QJsonValue::Null) << qint64(0);
    }
    void platformReleaseBuild()
    {
        QFETCH(QJsonValue, rootBuild);
        QFETCH(QJsonValue, assetBuild);
        QFETCH(qint64, build);
        const QJsonObject root{{QStringLiteral("build"), rootBuild}};
        QJsonObject asset;
        if (!assetBuild.isUndefined())
            asset.insert(QStringLiteral("build"), assetBuild);
        QCOMPARE(updates::platformReleaseBuild(root, asset), build);
    }

    void platformReleaseVersion()
    {
        const QJsonObject root{{QStringLiteral("version"), QStringLiteral("1.0.0")}};
        QCOMPARE(updates::platformReleaseVersion(root, QJsonObject()), QStringLiteral("1.0.0"));
        QCOMPARE(updates::platformReleaseVersion(root, {{QStringLiteral("version"), QStringLiteral("1.0.1")}}),
                 QStringLiteral("1.0.1"));
        // As with builds, an asset version of the wrong type gives an empty string and does not
        // fall back to the root's "1.0.0".
        QCOMPARE(updates::platformReleaseVersion(root, {{QStringLiteral("version"), 2}}), QString());
    }

    void parse_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QByteArray>("raw");      // when set, parsed instead of the manifest
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("platformKey"); // empty: this build's key
        QTest::addColumn<QString>("error");       // empty: accepted

        // Covers the usual case of a mutated manifest for this build's platform. Rows that need
        // raw bytes or another platform key are written out in full instead.
        const auto row = [](const char *name, const Mutation &mutation, const QString &error,
                            const QString &channel = QStringLiteral("stable")) {
            QTest::newRow(name) << mutation << QByteArray() << channel << QString() << error;
        };
        const QString feed = QStringLiteral("FeedInvalid");
        const QString platform = QStringLiteral("UnsupportedPlatform");
        const QString version = QStringLiteral("VersionInvalid");
        const QString expired = QStringLiteral("FeedExpiredOrInvalid");
        const QString asset = QStringLiteral("AssetInvalid");

        row("good", Mutation(), QString());
        // Truncated JSON fails as a document, while the "[]" row below is valid JSON whose top
        // level is not an object. Both give the same error.
        QTest::newRow("not JSON") << Mutation() << QByteArray("{\"schemaVersion\":") << QStringLiteral("stable")
                                  << QString() << feed;
        QTest::newRow("array") << Mutation() << QByteArray("[]") << QStringLiteral("stable") << QString() << feed;
        row("schemaVersion 2", setRoot("schemaVersion", 2), feed);
        row("schemaVersion as text", setRoot("schemaVersion", "1"), feed);
        row("product in other case", setRoot("product", "Orvex"), feed);
        row("other channel", setRoot("channel", "beta"), feed);
        // Another platform's asset is present, so this shows that the lookup goes by key and does
        // not settle for whatever the map holds.
        row("no asset for this platform",
            setRoot("assets", QJsonObject{{QStringLiteral("windows-x64"), QJsonObject{{QStringLiteral("a"), 1}}}}), platform);
        // An empty object counts as having no asset for the platform, hence this error and not
        // AssetInvalid.
        row("empty asset", [](QJsonObject &, QJsonObject &a) { a = QJsonObject(); }, platform);
        row("asset not an object", setRoot("assets", QJsonObject{{macupdate::platformKey(), 5}}), platform);
        row("version with two parts", setRoot("version", "1.4"), version);
        row("pre-release on stable", setRoot("version", "2.0.0-rc.1"), version);
        // Sets the channel in the manifest as well as in the request, since a mismatch between the
        // two would already fail with FeedInvalid. The same version is refused on stable.
        row("pre-release on beta",
            [](QJsonObject &r, QJsonObject &) {
                r.insert(QStringLiteral("version"), QStringLiteral("2.0.0-rc.1"));
                r.insert(QStringLiteral("channel"), QStringLiteral("beta"));
            },
            QString(), QStringLiteral("beta"));
        row("build 120.0", setRoot("build", 120.0), QString());
        // A bad build is reported with the same error as a bad version.
        row("build 120.5", setRoot("build", 120.5), version);
        row("build as text", setRoot("build", "120"), version);
        row("build 0", setRoot("build", 0), version);
        row("build -3", setRoot("build", -3), version);
        row("build 2^53 - 1", setRoot("build", 9007199254740991.0), QString());
        row("build 2^53", setRoot("build", 9007199254740992.0), version);
        // The root's build is 210 and valid, yet the manifest is rejected: parsing follows the
        // same no-fallback rule as platformReleaseBuild().
        row("bad asset build, good root build", setAsset("build", "210"), version);
        row("size 0", setAsset("size", 0), asset);
        // The upper limit is inclusive: 8589934592 bytes, or 8 GiB, passes and one byte more
        // fails.
        row("size 2^33", setAsset("size", 8589934592.0), QString());
        row("size 2^33 + 1", setAsset("size", 8589934593.0), asset);
        row("size 1.5", setAsset("size", 1.5), asset);
        row("size missing", removeAsset("size"), asset);
        row("size as text", setAsset("size", "100"), asset);
        // Accepted and normalised, as parse() expects the lower-case digest back.
        row("sha256 upper case", setAsset("sha256", kDigest.toUpper()), QString());
        row("sha256 of 63 digits", setAsset("sha256", kDigest.left(63)), asset);
        row("sha256 of 65 digits", setAsset("sha256", kDigest + "0"), asset);
        row("sha256 not hexadecimal", setAsset("sha256", kDigest.left(63) + "g"), asset);
        // Two or three numeric parts are accepted: 13.4 and 13.4.1 pass, while one part or four
        // fail.
        row("minimumOS 13", setAsset("minimumOS", "13"), asset);
        row("minimumOS 13.4.1", setAsset("minimumOS", "13.4.1"), QString());
        row("minimumOS 13.4.1.2", setAsset("minimumOS", "13.4.1.2"), asset);
        // The accepted kind depends on the platform key passed to the parser, not on the machine
        // running the test. The next two rows turn the pairing round for windows-x64.
        row("kind inno-setup on macOS", setAsset("kind", "inno-setup"), asset);
        QTest::newRow("kind inno-setup on another platform")
            << setAsset("kind", "inno-setup") << QByteArray() << QStringLiteral("stable") << QStringLiteral("windows-x64")
            << QString();
        QTest::newRow("kind app-zip on another platform")
            << Mutation() << QByteArray() << QStringLiteral("stable") << QStringLiteral("windows-x64") << asset;
        row("asset address over http", setAsset("url", "http://downloads.example.org/Orvex.zip"), asset);
        // Three slashes leave the host empty, so the scheme is right but there is nowhere to
        // download from.
        row("asset address without host", setAsset("url", "https:///Orvex.zip"), asset);
        // Problems with the page address share the error used for the dates, unlike problems with
        // the asset's address.
        row("page address over http", setRoot("url", "http://example.org/releases"), expired);
        row("page address missing", removeRoot("url"), expired);
        // A publication time may lie up to 86,400 seconds, one day, ahead of the clock, the limit
        // included; one second more is refused.
        row("publishedAt 86,400 s ahead", setRoot("publishedAt", at(86400)), QString());
        row("publishedAt 86,401 s ahead", setRoot("publishedAt", at(86401)), expired);
        // 13:00:00.250 at +02:00 is 11:00:00.250 UTC, about an hour before kNow.
        row("publishedAt with fractional seconds and offset", setRoot("publishedAt", "2030-06-01T13:00:00.250+02:00"),
            QString());
        row("publishedAt missing", removeRoot("publishedAt"), expired);
        row("publishedAt unparsable", setRoot("publishedAt", "yesterday"), expired);
        row("publishedAt as a date only", setRoot("publishedAt", "2030-05-01"), expired);
        row("publishedAt in the basic format", setRoot("publishedAt", "20300501T120000Z"), expired);
        // Only a missing expiry is optional. One that is present but null or unparsable is
        // refused, so a damaged date does not turn into no expiry at all.
        row("expiresAt missing", removeRoot("expiresAt"), QString());
        row("expiresAt unparsable", setRoot("expiresAt", "soon"), expired);
        row("expiresAt null", setRoot("expiresAt", QJsonValue::Null), expired);
        row("expiresAt past", setRoot("expiresAt", at(-1)), expired);
        // The expiry must be strictly later than the clock, so a manifest expiring at this very
        // second is already refused.
        row("expiresAt now", setRoot("expiresAt", at(0)), expired);
    }
    void parse()
    {
        QFETCH(Mutation, mutation);
        QFETCH(QByteArray, raw);
        QFETCH(QString, channel);
        QFETCH(QString, platformKey);
        QFETCH(QString, error);
        const QString key = platformKey.isEmpty() ? macupdate::platformKey() : platformKey;
        // Raw bytes take the place of the built manifest, and the row's mutation is then not used.
        const QByteArray bytes = raw.isEmpty() ? manifestBytes(mutation, key) : raw;

        updates::Manifest manifest;
        // Marker values that show whether the parser wrote to its outputs. A default-constructed
        // manifest could not reveal a version reset to empty.
        manifest.version = QStringLiteral("untouched");
        manifest.size = 7;
        QString failure = QStringLiteral("untouched");
        const bool accepted = updates::Manifest::parse(bytes, channel, key, &manifest, &failure);
        QCOMPARE(accepted, error.isEmpty());
        // A refused manifest must leave the output as it was, with no partly filled fields, even
        // when the fault lies in a value checked late. Only the error text is written.
        if (!accepted) {
            QCOMPARE(failure, error);
            QCOMPARE(manifest.version, QStringLiteral("untouched"));
            QCOMPARE(manifest.size, qint64(7));
            QVERIFY(manifest.notes.isEmpty() && manifest.sha256.isEmpty() && !manifest.expiresAt.isValid());
            return;
        }
        // On success the error output is left alone, so callers must go by the return value and
        // not by the text.
        QCOMPARE(failure, QStringLiteral("untouched"));
        QCOMPARE(manifest.channel, channel);
        QVERIFY(manifest.sha256 == kDigest);
        // Holds for the row without expiresAt too, because the parser then fills in a date in the
        // year 9999.
        QVERIFY(manifest.expiresAt > kNow);
    }

    void parseFillsEveryField()
    {
        // Leaves out the expiry to reach its default, the last minute of the year 9999, which lets
        // later comparisons treat the field as an ordinary date.
        const QByteArray bytes = manifestBytes(removeRoot(QStringLiteral("expiresAt")), macupdate::platformKey());
        updates::Manifest manifest;
        QString error;
        QVERIFY(updates::Manifest::parse(bytes, QStringLiteral("stable"), macupdate::platformKey(), &manifest, &error));
        QCOMPARE(manifest.version, QStringLiteral("1.4.0"));
        QCOMPARE(manifest.build, qint64(210));
        QCOMPARE(manifest.notes.value(QStringLiteral("en-US")).toString(), QStringLiteral("Faster."));
        QCOMPARE(manifest.pageUrl, QUrl(QStringLiteral("https://example.org/releases/1.4.0")));
        QCOMPARE(manifest.expiresAt, QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC));
        QCOMPARE(manifest.assetUrl, QUrl(QStringLiteral("https://downloads.example.org/Orvex-1.4.0.zip")));
        QCOMPARE(manifest.kind, QStringLiteral("app-zip"));
        QCOMPARE(manifest.minimumOS, QStringLiteral("13.4"));
        QCOMPARE(manifest.size, qint64(123456789));
        // The built-in history is merged in, newest first.
        QVERIFY(!manifest.changelog.isEmpty());
    }

    void notes_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QJsonObject>("notes");
        // One version with two sections whose titles name different builds. Only the section for
        // the asset's build, 211, may end up in the notes; text from build 212 must stay out.
        const QJsonArray changelog{QJsonObject{
            {QStringLiteral("version"), QStringLiteral("1.4.1")},
            {QStringLiteral("sections"),
             QJsonObject{{QStringLiteral("en"),
                          QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Fixes (build 211)")},
                                                 {QStringLiteral("items"), QJsonArray{QStringLiteral("One."), QStringLiteral("Two.")}}},
                                     QJsonObject{{QStringLiteral("title"), QStringLiteral("Fixes (build 212)")},
                                                 {QStringLiteral("items"), QJsonArray{QStringLiteral("Other build.")}}}}}}}}};
        QTest::newRow("root notes for the root version")
            << Mutation() << QJsonObject{{QStringLiteral("en-US"), QStringLiteral("Faster.")},
                                         {QStringLiteral("zh-CN"), QStringLiteral("更快。")}};
        // The plain "en" entry stays and is also offered as "en-US".
        QTest::newRow("en copied to en-US") << setRoot(QStringLiteral("notes"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Hi.")}})
                                            << QJsonObject{{QStringLiteral("en"), QStringLiteral("Hi.")},
                                                           {QStringLiteral("en-US"), QStringLiteral("Hi.")}};
        // The asset has its own version here, so the root's "Faster.", written for 1.4.0, does not
        // apply. The notes come from the matching changelog section, with its items joined by line
        // breaks.
        QTest::newRow("asset release read from the changelog")
            << Mutation([changelog](QJsonObject &r, QJsonObject &a) {
                   a.insert(QStringLiteral("version"), QStringLiteral("1.4.1"));
                   a.insert(QStringLiteral("build"), 211);
                   r.insert(QStringLiteral("changelog"), changelog);
               })
            << QJsonObject{{QStringLiteral("en"), QStringLiteral("One.\nTwo.")},
                           {QStringLiteral("en-US"), QStringLiteral("One.\nTwo.")}};
        // Without a matching entry the notes stay empty rather than showing those of 1.4.0, and
        // the manifest is still accepted.
        QTest::newRow("no entry for the asset release")
            << Mutation([](QJsonObject &, QJsonObject &a) { a.insert(QStringLiteral("version"), QStringLiteral("1.4.2")); })
            << QJsonObject();
    }
    void notes()
    {
        QFETCH(Mutation, mutation);
        QFETCH(QJsonObject, notes);
        updates::Manifest manifest;
        QString error;
        QVERIFY(updates::Manifest::parse(manifestBytes(mutation, macupdate::platformKey()), QStringLiteral("stable"),
                                         macupdate::platformKey(), &manifest, &error));
        QCOMPARE(manifest.notes, notes);
    }

    void signature_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("valid");
        const QString keyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
        // The signature covers these exact bytes, so the same array is used for signing and for
        // the valid row.
        const QByteArray manifest = manifestBytes(Mutation(), macupdate::platformKey());
        const QByteArray signature = updatefixtures::sign(manifest, keyFolder);
        const QByteArray key = updatefixtures::publicKeyBase64(keyFolder);
        QVERIFY(!signature.isEmpty() && !key.isEmpty());
        QByteArray flipped = manifest;
        // Changes the lowest bit of one byte in a copy; the length and the original manifest stay
        // the same.
        flipped[10] = char(flipped.at(10) ^ 0x01);
        // Same values with different white space. Verification works on bytes and not on parsed
        // JSON, so the manifest must be checked as received, before anything writes it out again.
        const QByteArray reformatted = QJsonDocument::fromJson(manifest).toJson(QJsonDocument::Indented);
        QVERIFY(m_shortKey.isValid());
        // The key must exist in the folder before the 2,048-bit row below signs with it.
        QVERIFY(updatefixtures::generateKey(m_shortKey.path(), 2048));

        QTest::newRow("signed with the test key") << manifest << signature << key << true;
        QTest::newRow("one flipped byte") << flipped << signature << key << false;
        QTest::newRow("reformatted but equal JSON") << reformatted << signature << key << false;
        QTest::newRow("empty signature") << manifest << QByteArray() << key << false;
        // The key text is taken strictly: a break after 64 characters, as PEM files have, is
        // refused and not skipped.
        QTest::newRow("key with a line break") << manifest << signature << (key.left(64) + '\n' + key.mid(64)) << false;
        // The signature is made with the very key it is checked against, so the key's size is what
        // remains as the reason for refusal.
        QTest::newRow("2,048-bit key") << manifest << updatefixtures::sign(manifest, m_shortKey.path())
                                       << updatefixtures::publicKeyBase64(m_shortKey.path()) << false;
        // With no key given the configured one is used; an unconfigured build verifies nothing.
        QTest::newRow("configured key") << manifest << signature << QByteArray()
                                        << (macupdate::updatePublicKeyBase64() == key);
    }
    void signature()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QByteArray, signature);
        QFETCH(QByteArray, key);
        QFETCH(bool, valid);
        QCOMPARE(updates::verifyManifestSignature(manifest, signature, key), valid);
    }

private:
    // Holds the generated 2,048-bit key pair; the folder and its contents are removed when the
    // test object is destroyed.
    QTemporaryDir m_shortKey;
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ManifestTest)
#include "tst_manifest.moc"
