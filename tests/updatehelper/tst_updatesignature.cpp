/*
 * Table-driven checks of the update signature verifier, covering accepted input and ways it must
 * be refused. One key is made at startup and another comes from a folder fixed at build time. The
 * data function signs a small manifest, derives damaged variants and pairs each with the expected
 * verdict. The test slot then runs once per row and compares only the boolean result.
 */
#include "updatehelper/updatesignature.h"

#include "support/updatefixtures.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &key)
{
    const auto bytes = [](const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); };
    return updatesignature::verify(bytes(message), size_t(message.size()), bytes(signature), size_t(signature.size()),
                                   bytes(key), size_t(key.size()));
}

} // namespace

class UpdateSignatureTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_shortKey;
    const QString m_key = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);

private slots:
    // Qt Test runs this once before any data function, so the short key exists when the rows are
    // built.
    void initTestCase()
    {
        m_shortKey = m_dir.filePath(QStringLiteral("short"));
        QVERIFY(updatefixtures::generateKey(m_shortKey, 2048));
    }

    void verify_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("valid");

        const QByteArray manifest = "{\"schemaVersion\":1,\"product\":\"orvex\"}";
        const QByteArray signature = updatefixtures::sign(manifest, m_key);
        const QByteArray key = updatefixtures::publicKeyDer(m_key);
        // On failure this returns before any row is added, and before the indexing below touches
        // an empty array.
        QVERIFY(!signature.isEmpty() && !key.isEmpty());
        QByteArray flippedSignature = signature;
        flippedSignature[100] = char(flippedSignature.at(100) ^ 0x01);
        QByteArray flippedMessage = manifest;
        // Index 5 is the first 'e' of schemaVersion: 0x65 ^ 0x20 gives 0x45, 'E', so the length is
        // unchanged.
        flippedMessage[5] = char(flippedMessage.at(5) ^ 0x20);
        const QByteArray trailing = key + QByteArray(1, '\0');

        QTest::newRow("good") << manifest << signature << key << true;
        QTest::newRow("empty message signed") << QByteArray() << updatefixtures::sign(QByteArray(), m_key) << key << true;
        QTest::newRow("one flipped signature byte") << manifest << flippedSignature << key << false;
        QTest::newRow("one flipped message byte") << flippedMessage << signature << key << false;
        QTest::newRow("empty signature") << manifest << QByteArray() << key << false;
        QTest::newRow("empty key") << manifest << signature << QByteArray() << false;
        QTest::newRow("key not DER") << manifest << signature << QByteArray("not a key") << false;
        QTest::newRow("key with trailing byte") << manifest << signature << trailing << false;
        // Signature and key match here, so the expected refusal rests on the key alone.
        QTest::newRow("2048-bit key, correct signature")
            << manifest << updatefixtures::sign(manifest, m_shortKey) << updatefixtures::publicKeyDer(m_shortKey) << false;
        QTest::newRow("other key's signature")
            << manifest << updatefixtures::sign(manifest, m_shortKey) << key << false;
    }
    void verify()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);
        QFETCH(QByteArray, key);
        QFETCH(bool, valid);
        // The leading :: reaches the file-level helper; a bare name would find this slot, which
        // takes no arguments.
        QCOMPARE(::verify(message, signature, key), valid);
    }
};

QTEST_GUILESS_MAIN(UpdateSignatureTest)
#include "tst_updatesignature.moc"
