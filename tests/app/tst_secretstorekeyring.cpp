#include "app/secretstore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QTest>
#include <QUuid>

namespace {

// The items the Secret Service itself holds for a service name, asked over D-Bus without the store.
int secretServiceItems(const QString &service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                       QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("SearchItems"));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> attributes;
    attributes.insert(QStringLiteral("server"), service);
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        qWarning("SearchItems failed: %s", qPrintable(reply.errorMessage()));
        return -1;
    }
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    return unlocked.size() + locked.size();
}

} // namespace

// Against a real Secret Service: ./test.sh runs the tests in a private D-Bus session with an unlocked
// gnome-keyring, so nothing here touches the user's own keyring.
class SecretStoreKeyringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("ORVEX_TEST_KEYRING"))
            QSKIP("needs the private keyring session that ./test.sh starts (ORVEX_TEST_KEYRING)");
    }

    void roundTripThroughTheKeyring()
    {
        const QString service = QStringLiteral("OrvexTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        SecretStore store(service, QString());
        QVERIFY(store.usesSystemKeyring());
        QString value;
        QString error;
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QCOMPARE(secretServiceItems(service), 0);
        QVERIFY2(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-keyring ✓"), &error), qPrintable(error));
        QCOMPARE(secretServiceItems(service), 1);
        // A fresh store has no memory of the write: the value comes from the keyring.
        SecretStore again(service, QString());
        QVERIFY2(again.read(QStringLiteral("ai/apiKey"), &value, &error), qPrintable(error));
        QCOMPARE(value, QStringLiteral("sk-keyring ✓"));

        QVERIFY2(again.remove(QStringLiteral("ai/apiKey"), &error), qPrintable(error));
        QCOMPARE(secretServiceItems(service), 0);
        QVERIFY(!SecretStore(service, QString()).read(QStringLiteral("ai/apiKey"), &value, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A write that does not wait: the value reads back at once, several writes land newest last, and each
    // caller hears the outcome from the event loop.
    void writeLaterLandsNewestLast()
    {
        const QString service = QStringLiteral("OrvexTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        SecretStore store(service, QString());
        int answers = 0;
        bool allSaved = true;
        const auto done = [&](bool saved, SecretStore::Problem problem) {
            ++answers;
            allSaved = allSaved && saved && problem == SecretStore::Problem::None;
        };
        store.writeLater(QStringLiteral("ai/apiKey"), QStringLiteral("sk-A"), done);
        store.writeLater(QStringLiteral("ai/apiKey"), QStringLiteral("sk-AB"), done);
        store.writeLater(QStringLiteral("ai/apiKey"), QStringLiteral("sk-ABc"), done);
        QCOMPARE(answers, 0);
        QString value;
        QVERIFY(store.read(QStringLiteral("ai/apiKey"), &value));
        QCOMPARE(value, QStringLiteral("sk-ABc"));
        QTRY_COMPARE_WITH_TIMEOUT(answers, 3, 30000);
        QVERIFY(allSaved);
        QString error;
        QVERIFY2(SecretStore(service, QString()).read(QStringLiteral("ai/apiKey"), &value, &error), qPrintable(error));
        QCOMPARE(value, QStringLiteral("sk-ABc"));
        QVERIFY(store.remove(QStringLiteral("ai/apiKey"), &error));
        QCOMPARE(secretServiceItems(service), 0);
    }

    // A read that does not wait: the caller goes on, and the answer comes from the event loop with the value,
    // or with no error for an entry that does not exist.
    void readLaterAnswersFromTheEventLoop()
    {
        const QString service = QStringLiteral("OrvexTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString error;
        QVERIFY2(SecretStore(service, QString()).write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-read ✓"), &error),
                 qPrintable(error));
        SecretStore store(service, QString());
        struct Answer
        {
            int count = 0;
            bool found = false;
            QString value;
            SecretStore::Problem problem = SecretStore::Problem::Failed;
        };
        const auto into = [](Answer &answer) {
            return [&answer](bool found, const QString &value, SecretStore::Problem problem) {
                ++answer.count;
                answer.found = found;
                answer.value = value;
                answer.problem = problem;
            };
        };
        Answer stored;
        store.readLater(QStringLiteral("ai/apiKey"), into(stored));
        QCOMPARE(stored.count, 0);
        Answer missing;
        store.readLater(QStringLiteral("ai/other"), into(missing));
        QTRY_COMPARE_WITH_TIMEOUT(stored.count, 1, 30000);
        QVERIFY(stored.found);
        QCOMPARE(stored.value, QStringLiteral("sk-read ✓"));
        QVERIFY(stored.problem == SecretStore::Problem::None);
        QTRY_COMPARE_WITH_TIMEOUT(missing.count, 1, 30000);
        QVERIFY(!missing.found);
        QVERIFY(missing.problem == SecretStore::Problem::None);
        QVERIFY(store.remove(QStringLiteral("ai/apiKey"), &error));
        QCOMPARE(secretServiceItems(service), 0);
    }
};

QTEST_GUILESS_MAIN(SecretStoreKeyringTest)
#include "tst_secretstorekeyring.moc"
