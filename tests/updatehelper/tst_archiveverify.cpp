/*
 * Signs a JSON manifest that describes a small zip and checks the verdict of
 * macupdate::verifyArchive while one detail at a time is varied. The start-up step fixes the
 * clock, loads the public key and writes one well-formed archive and one that fails the audit.
 * From there manifestFor describes an archive, publish signs and stores the bytes, and the verdict
 * is compared with the row's expectation. Manifest edits happen before signing, so those rows
 * carry a valid signature and are decided by content; the file rules mostly disturb the stored
 * files after a valid pair was published. All rows write to the same manifest and signature paths,
 * so each has to publish anew before it verifies.
 */
#include "updatehelper/archiveaudit.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"

#include "support/updatefixtures.h"
#include "support/zipwriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

using ManifestEdit = std::function<void(QJsonObject &root, QJsonObject &asset)>;
// Needed so that QTest can store the edits as a data column and QFETCH can read them back. A
// default-constructed ManifestEdit stands for "no change".
Q_DECLARE_METATYPE(ManifestEdit)

namespace {

// The moment all tests take as now. The timestamps spelled out in the rows are chosen around it,
// so moving it means revisiting them.
const QDateTime kNow(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC);
QDateTime fixedNow()
{
    return kNow;
}
// Counts seconds from kNow, negative for the past: at(-3600) gives 2030-06-01T11:00:00.000Z, and
// without the fraction 2030-06-01T11:00:00Z. The Z is plain text in the format and is right
// because kNow is in UTC.
QString at(qint64 seconds, bool fraction = true)
{
    return kNow.addSecs(seconds).toString(fraction ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")
                                                   : QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// Captures by value because the edit runs later, in the test function, when the arguments given
// here are long gone.
ManifestEdit setRoot(const QString &name, const QJsonValue &value)
{
    return [=](QJsonObject &root, QJsonObject &) { root.insert(name, value); };
}
// Takes the key out altogether, which the rules treat differently from a key set to null; see the
// expiresAt rows.
ManifestEdit removeRoot(const QString &name)
{
    return [=](QJsonObject &root, QJsonObject &) { root.remove(name); };
}
// Changes the asset object before manifestFor files it under the platform key.
ManifestEdit setAsset(const QString &name, const QJsonValue &value)
{
    return [=](QJsonObject &, QJsonObject &asset) { asset.insert(name, value); };
}

// As in the extraction tests, the mode includes the file type bits.
zipwriter::Entry entry(const QByteArray &name, const QByteArray &data, quint32 mode)
{
    zipwriter::Entry e = zipwriter::storedEntry(name, data);
    e.externalAttributes = updatefixtures::unixAttributes(mode);
    return e;
}

// Hands the bytes back as a sign of success. Empty input therefore looks like a failure to open,
// so a caller that writes an empty file on purpose has to ignore the result.
QByteArray writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QByteArray();
    file.write(bytes);
    return bytes;
}

} // namespace

class ArchiveVerifyTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_archive;
    // Like m_archive, plus an entry whose name climbs out of the bundle.
    QString m_badArchive;
    QString m_manifest;
    QString m_signature;
    QByteArray m_key;
    // The same folder is used for signing and for reading the public key, which keeps the two
    // halves of the pair matched.
    const QString m_keyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);

    // Lower-case hex of the SHA-256, or empty when the file cannot be opened.
    static QByteArray digestOf(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result().toHex();
    }

    // Starts from a manifest that should be accepted for the given archive, with size and digest
    // read from the file itself, and then applies the edit. A row thus differs from the good case
    // only in what its edit touches.
    QJsonObject manifestFor(const QString &archive, const ManifestEdit &edit) const
    {
        QJsonObject asset{{QStringLiteral("url"), QStringLiteral("https://downloads.example.org/Orvex.zip")},
                          {QStringLiteral("kind"), QStringLiteral("app-zip")},
                          {QStringLiteral("sha256"), QString::fromLatin1(digestOf(archive))},
                          {QStringLiteral("minimumOS"), QStringLiteral("12")},
                          {QStringLiteral("size"), double(QFileInfo(archive).size())},
                          {QStringLiteral("version"), QStringLiteral("1.4.0")},
                          {QStringLiteral("build"), 210}};
        // Version and build appear here as well as in the asset, so rows can drop or change one
        // level and show which of the two counts.
        QJsonObject root{{QStringLiteral("schemaVersion"), 1},
                         {QStringLiteral("product"), QStringLiteral("orvex")},
                         {QStringLiteral("channel"), QStringLiteral("stable")},
                         {QStringLiteral("version"), QStringLiteral("1.4.0")},
                         {QStringLiteral("build"), 210},
                         {QStringLiteral("url"), QStringLiteral("https://example.org/releases/1.4.0")},
                         {QStringLiteral("publishedAt"), at(-3600)},
                         {QStringLiteral("expiresAt"), at(30 * 86400)}};
        // Calling an empty std::function throws, and the good case passes exactly that.
        if (edit)
            edit(root, asset);
        // An edit that sets "assets" itself wins: the prepared asset is then not inserted. With
        // only macos-sparc-direct in the edit's object, the manifest has nothing for the current
        // platform.
        QJsonObject assets = root.value(QStringLiteral("assets")).toObject();
        if (!root.contains(QStringLiteral("assets")))
            assets.insert(macupdate::platformKey(), asset);
        root.insert(QStringLiteral("assets"), assets);
        return root;
    }

    // Writes and signs the manifest bytes.
    bool publish(const QByteArray &manifest)
    {
        // The signature covers these exact bytes and not the JSON meaning, so a caller has to
        // serialise once and pass on the result.
        const QByteArray signature = updatefixtures::sign(manifest, m_keyFolder);
        return !signature.isEmpty() && !writeFile(m_manifest, manifest).isEmpty() && !writeFile(m_signature, signature).isEmpty();
    }

    // Asks for the values manifestFor writes by default. The expected build is text here, while
    // the manifest holds a number.
    bool verify(const QString &archive)
    {
        return macupdate::verifyArchive(archive, m_manifest, m_signature, m_key, QStringLiteral("stable"),
                                        QStringLiteral("1.4.0"), QStringLiteral("210"));
    }

private slots:
    void initTestCase()
    {
        macupdate::setClockForTesting(&fixedNow);
        m_key = updatefixtures::publicKeyBase64(m_keyFolder);
        QVERIFY(!m_key.isEmpty());
        m_manifest = m_dir.filePath(QStringLiteral("manifest.json"));
        m_signature = m_dir.filePath(QStringLiteral("manifest.json.sig"));
        zipwriter::Archive good;
        // The archive is named download.part, so acceptance of the good row also shows that no
        // .zip ending is required.
        good.entries = {entry("Orvex.app/", QByteArray(), S_IFDIR | 0755),
                        entry("Orvex.app/Contents/Info.plist", "<plist/>", S_IFREG | 0644)};
        m_archive = m_dir.filePath(QStringLiteral("download.part"));
        QVERIFY(zipwriter::writeFile(m_archive, good));
        zipwriter::Archive bad = good;
        // Two steps up from Contents lead past Orvex.app, so the name resolves to "escape" beside
        // the bundle.
        bad.entries << entry("Orvex.app/Contents/../../escape", "x", S_IFREG | 0644);
        m_badArchive = m_dir.filePath(QStringLiteral("bad.zip"));
        QVERIFY(zipwriter::writeFile(m_badArchive, bad));
    }
    // The clock override is global to the process, so it is taken back once the tests are done.
    void cleanupTestCase() { macupdate::setClockForTesting(nullptr); }

    void manifestRules_data()
    {
        QTest::addColumn<ManifestEdit>("edit");
        QTest::addColumn<bool>("accepted");
        // Leaves the top-level version and build as the sole source of these values.
        const auto onlyTopLevel = [](QJsonObject &, QJsonObject &asset) {
            asset.remove(QStringLiteral("version"));
            asset.remove(QStringLiteral("build"));
        };
        QTest::newRow("good") << ManifestEdit() << true;
        // The type counts: text is refused even though its digits are the expected ones. In the
        // next row 210.0 is the same JSON number as 210.
        QTest::newRow("build as a string") << setAsset("build", "210") << false;
        QTest::newRow("build 210.0") << setAsset("build", 210.0) << true;
        QTest::newRow("schemaVersion 2") << setRoot("schemaVersion", 2) << false;
        QTest::newRow("other product") << setRoot("product", "orvex-pro") << false;
        QTest::newRow("other channel") << setRoot("channel", "beta") << false;
        QTest::newRow("no asset for this platform")
            << setRoot("assets", QJsonObject{{QStringLiteral("macos-sparc-direct"), QJsonObject()}}) << false;
        QTest::newRow("version and build only at the top") << ManifestEdit(onlyTopLevel) << true;
        // With the asset's values gone, the top-level 211 is compared with the requested 210 and
        // fails.
        QTest::newRow("only at the top, other build")
            << ManifestEdit([onlyTopLevel](QJsonObject &r, QJsonObject &a) {
                   onlyTopLevel(r, a);
                   r.insert(QStringLiteral("build"), 211);
               })
            << false;
        // The asset still says 1.4.0 and 210, so 9.9.9 and 999 above it must not matter. The row
        // after this one is the reverse: a wrong asset version fails although the top level is
        // right.
        QTest::newRow("asset values win over the top level")
            << ManifestEdit([](QJsonObject &r, QJsonObject &) {
                   r.insert(QStringLiteral("version"), QStringLiteral("9.9.9"));
                   r.insert(QStringLiteral("build"), 999);
               })
            << true;
        QTest::newRow("asset version differs") << setAsset("version", "1.4.1") << false;
        // A publication time slightly ahead of the clock is tolerated. This row and the next place
        // the limit between 23 and 25 hours.
        QTest::newRow("publishedAt 23 h ahead") << setRoot("publishedAt", at(23 * 3600)) << true;
        QTest::newRow("publishedAt 25 h ahead") << setRoot("publishedAt", at(25 * 3600)) << false;
        QTest::newRow("publishedAt without fractional seconds") << setRoot("publishedAt", at(-60, false)) << true;
        // 13:00 at +02:00 is 11:00 UTC, an hour before kNow. The next row names the same instant,
        // so its refusal is due to the missing colon alone.
        QTest::newRow("publishedAt with an offset") << setRoot("publishedAt", "2030-06-01T13:00:00+02:00") << true;
        QTest::newRow("publishedAt offset without colon") << setRoot("publishedAt", "2030-06-01T13:00:00+0200") << false;
        QTest::newRow("publishedAt without zone") << setRoot("publishedAt", "2030-06-01T11:00:00") << false;
        QTest::newRow("publishedAt missing") << removeRoot("publishedAt") << false;
        // As Unix time this number falls in March 2030, before kNow, so the row does not fail for
        // lying in the future but for being a number.
        QTest::newRow("publishedAt as a number") << setRoot("publishedAt", 1900000000) << false;
        QTest::newRow("expiresAt past") << setRoot("expiresAt", at(-1)) << false;
        // Expiry is strict: a manifest that ends at this very second is already refused, and one
        // second more is enough to pass.
        QTest::newRow("expiresAt now") << setRoot("expiresAt", at(0)) << false;
        QTest::newRow("expiresAt a second ahead, no fraction") << setRoot("expiresAt", at(1, false)) << true;
        // Null is not the same as absent: the field may be left out, but if present it must hold a
        // time.
        QTest::newRow("expiresAt null") << setRoot("expiresAt", QJsonValue::Null) << false;
        QTest::newRow("expiresAt absent") << removeRoot("expiresAt") << true;
        QTest::newRow("size 0") << setAsset("size", 0) << false;
        QTest::newRow("size 1.5") << setAsset("size", 1.5) << false;
        // The value needs more than 32 bits, yet a double still holds it exactly.
        QTest::newRow("size 2^33 + 1") << setAsset("size", 8589934593.0) << false;
        QTest::newRow("kind other than app-zip") << setAsset("kind", "inno-setup") << false;
        // digestOf writes lower case, so this row shows that letter case is ignored. A SHA-256 has
        // 64 hex digits, hence the 63 in the row below.
        QTest::newRow("upper-case digest")
            << ManifestEdit([](QJsonObject &, QJsonObject &a) {
                   a.insert(QStringLiteral("sha256"), a.value(QStringLiteral("sha256")).toString().toUpper());
               })
            << true;
        QTest::newRow("digest of 63 characters")
            << ManifestEdit([](QJsonObject &, QJsonObject &a) {
                   a.insert(QStringLiteral("sha256"), a.value(QStringLiteral("sha256")).toString().left(63));
               })
            << false;
        QTest::newRow("size one byte off")
            << ManifestEdit([](QJsonObject &, QJsonObject &a) {
                   a.insert(QStringLiteral("size"), a.value(QStringLiteral("size")).toDouble() + 1);
               })
            << false;
    }
    void manifestRules()
    {
        QFETCH(ManifestEdit, edit);
        QFETCH(bool, accepted);
        QVERIFY(publish(QJsonDocument(manifestFor(m_archive, edit)).toJson(QJsonDocument::Compact)));
        QCOMPARE(verify(m_archive), accepted);
    }

    void fileRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("accepted");
        // 16,385 is 16 KiB plus one byte. The manifest rows below mark their limit from both
        // sides: 1,048,576 bytes pass, one more does not.
        QTest::newRow("signature file of 16,385 bytes") << QStringLiteral("signature 16385") << false;
        QTest::newRow("manifest of exactly 1 MiB") << QStringLiteral("manifest 1048576") << true;
        QTest::newRow("manifest of 1 MiB + 1") << QStringLiteral("manifest 1048577") << false;
        QTest::newRow("manifest reformatted after signing") << QStringLiteral("reformatted") << false;
        QTest::newRow("empty signature") << QStringLiteral("empty signature") << false;
        QTest::newRow("key with a line break") << QStringLiteral("wrapped key") << false;
        QTest::newRow("archive is a link") << QStringLiteral("archive link") << false;
        QTest::newRow("manifest is a link") << QStringLiteral("manifest link") << false;
        QTest::newRow("archive missing") << QStringLiteral("archive missing") << false;
        QTest::newRow("signed manifest, archive fails the audit") << QStringLiteral("bad archive") << false;
    }
    void fileRules()
    {
        QFETCH(QString, rule);
        QFETCH(bool, accepted);
        QString archive = m_archive;
        // Chosen before the manifest is built, so size and digest describe the bad archive
        // correctly and the refusal is left to the audit.
        if (rule == QLatin1String("bad archive"))
            archive = m_badArchive;
        QByteArray manifest = QJsonDocument(manifestFor(archive, ManifestEdit())).toJson(QJsonDocument::Compact);
        // "manifest link" has this prefix as well: mid(9) is then "link", toInt gives 0, and
        // leftJustified never shortens, so the manifest stays as it is.
        if (rule.startsWith(QLatin1String("manifest ")))
            manifest = manifest.leftJustified(rule.mid(9).toInt(), ' '); // JSON allows trailing blanks
        // From a valid pair on disk, the branches below each disturb one thing.
        QVERIFY(publish(manifest));
        QByteArray key = m_key;

        // The padding follows a genuine signature, bringing the file to the length named in the
        // rule.
        if (rule.startsWith(QLatin1String("signature "))) {
            QByteArray signature = updatefixtures::sign(manifest, m_keyFolder);
            writeFile(m_signature, signature.leftJustified(rule.mid(10).toInt(), '\0'));
        } else if (rule == QLatin1String("reformatted")) {
            // Same JSON values, different white space, and the signature still belongs to the
            // compact bytes.
            writeFile(m_manifest, QJsonDocument::fromJson(manifest).toJson(QJsonDocument::Indented));
        } else if (rule == QLatin1String("empty signature")) {
            writeFile(m_signature, QByteArray());
        } else if (rule == QLatin1String("wrapped key")) {
            // Breaks the Base64 text after 64 characters, as PEM files do.
            key = key.left(64) + '\n' + key.mid(64);
        } else if (rule == QLatin1String("archive link")) {
            // The link leads to the good archive the manifest describes, so being a link is the
            // one thing out of order.
            archive = m_dir.filePath(QStringLiteral("link.zip"));
            QFile::remove(archive);
            QVERIFY(QFile::link(m_archive, archive));
        } else if (rule == QLatin1String("manifest link")) {
            const QString real = m_dir.filePath(QStringLiteral("real-manifest.json"));
            // QFile::rename does not overwrite, so a leftover from before has to go first.
            QFile::remove(real);
            QVERIFY(QFile::rename(m_manifest, real));
            QVERIFY(QFile::link(real, m_manifest));
        } else if (rule == QLatin1String("archive missing")) {
            archive = m_dir.filePath(QStringLiteral("absent.zip"));
        }
        // Called directly and not through verify, because the key may have been altered.
        QCOMPARE(macupdate::verifyArchive(archive, m_manifest, m_signature, key, QStringLiteral("stable"),
                                          QStringLiteral("1.4.0"), QStringLiteral("210")),
                 accepted);
        // After the "manifest link" row this path is a symbolic link. If it stayed, the next
        // publish would write through it and the following rows would again see a linked manifest.
        QFile::remove(m_manifest);
    }
};

QTEST_GUILESS_MAIN(ArchiveVerifyTest)
#include "tst_archiveverify.moc"
