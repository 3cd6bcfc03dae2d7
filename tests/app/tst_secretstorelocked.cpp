#include "app/secretstore.h"
#include "support/helperprocess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// A keyring that stays locked, against a real Secret Service: this test starts a session bus and a
// gnome-keyring of its own, so that it can lock the keyring without disturbing the keyring the other tests
// share. With no display the unlock prompt cannot open and counts as cancelled, as when the user dismisses
// it.
class SecretStoreLockedTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_scratch;
    helper_process::Process m_bus;
    helper_process::Process m_keyring;

    static QDBusMessage serviceCall(const QString &method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                              QStringLiteral("/org/freedesktop/secrets"),
                                              QStringLiteral("org.freedesktop.Secret.Service"), method);
    }

    // Locks the keyring's default collection, as the desktop does when the screen locks.
    static bool lockKeyring()
    {
        QDBusMessage call = serviceCall(QStringLiteral("Lock"));
        call << QVariant::fromValue(
            QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("Lock failed: %s", qPrintable(reply.errorMessage()));
        return reply.type() == QDBusMessage::ReplyMessage;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("ORVEX_TEST_KEYRING"))
            QSKIP("needs the keyring programs that ./test.sh provides (ORVEX_TEST_KEYRING)");
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        QVERIFY2(!daemon.isEmpty() && !keyring.isEmpty(), "dbus-daemon and gnome-keyring-daemon are needed");
        QVERIFY(m_scratch.isValid());
        QVERIFY(QDir().mkpath(m_scratch.filePath(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(m_scratch.filePath(QStringLiteral("run"))));
        QFile::setPermissions(m_scratch.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // No display for anything the bus starts: the unlock prompt must fail rather than wait for a user.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_scratch.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_scratch.filePath(QStringLiteral("run")));
        const QString address = QStringLiteral("unix:path=") + m_scratch.filePath(QStringLiteral("bus"));
        m_bus.setProcessEnvironment(environment);
        m_bus.start(daemon, {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                             QStringLiteral("--address=") + address, QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
        QVERIFY2(m_bus.waitForStarted(10000), qPrintable(m_bus.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 20000);

        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_keyring.setProcessEnvironment(environment);
        m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_keyring.start(keyring, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                  QStringLiteral("--components=secrets")});
        QVERIFY2(m_keyring.waitForStarted(10000), qPrintable(m_keyring.errorString()));
        m_keyring.write("orvex-locked-test");
        m_keyring.closeWriteChannel();

        // This process talks to that bus only.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
            30000);
    }

    void cleanupTestCase()
    {
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // A key kept in the locked keyring is not "missing": reading it tells that the keyring stayed locked,
    // waiting or not, and so does writing it.
    void lockedKeyringSaysSo()
    {
        const QString service = QStringLiteral("OrvexTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString name = QStringLiteral("ai/apiKey");
        QString error;
        QVERIFY2(SecretStore(service, QString()).write(name, QStringLiteral("sk-behind-the-lock"), &error),
                 qPrintable(error));
        QVERIFY(lockKeyring());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Secret ai/apiKey not read: ")));
        SecretStore store(service, QString());
        QString value;
        QVERIFY(!store.read(name, &value, &error));
        QCOMPARE(error, QStringLiteral("The key could not be read: the system keyring stayed locked."));
        QVERIFY(value.isEmpty());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Secret ai/apiKey not read: ")));
        bool answered = false;
        SecretStore::Problem problem = SecretStore::Problem::None;
        store.readLater(name, [&](bool found, const QString &, SecretStore::Problem why) {
            answered = !found;
            problem = why;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        QVERIFY(problem == SecretStore::Problem::Locked);

        // An entry the keyring does not hold is still only missing.
        QVERIFY(!SecretStore(QStringLiteral("OrvexTest-none"), QString()).read(name, &value, &error));
        QCOMPARE(error, QString());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Secret ai/apiKey not saved: ")));
        QVERIFY(!store.write(name, QStringLiteral("sk-new"), &error));
        QCOMPARE(error, QStringLiteral("The key could not be saved: the system keyring stayed locked. It is kept only "
                                       "until Orvex quits."));
    }
};

QTEST_GUILESS_MAIN(SecretStoreLockedTest)
#include "tst_secretstorelocked.moc"
