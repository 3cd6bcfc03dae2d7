#include "app/secretstore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <qt5keychain/keychain.h>

#include <memory>

namespace {

const char *const kService = "Quorvelind";
const char *const kTestFileName = "test-keychain.json";
// A locked keyring may ask the user to unlock it; give them time, but never wait forever.
const int kKeyringTimeoutMs = 120000;

struct KeyringAnswer
{
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString value;
};

// Runs one keyring job to its end in a local event loop. The job deletes itself once it has finished, also
// when the wait gave up on it.
KeyringAnswer runKeyringJob(QKeychain::Job *job, bool readsValue)
{
    auto answer = std::make_shared<KeyringAnswer>();
    if (!QCoreApplication::instance()) {
        delete job;
        answer->errorText = QStringLiteral("no application object");
        return *answer;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, guard, readsValue](QKeychain::Job *done) {
        answer->finished = true;
        answer->error = done->error();
        answer->errorText = done->errorString();
        if (readsValue && done->error() == QKeychain::NoError)
            answer->value = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        if (guard)
            guard->quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!answer->finished) {
        timeout.start(kKeyringTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->finished) {
        answer->error = QKeychain::OtherError;
        answer->errorText = QStringLiteral("the keyring did not answer");
    }
    return *answer;
}

QJsonObject readJsonFile(const QString &path, bool *ok, QString *error)
{
    *ok = true;
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        *error = file.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *ok = false;
        *error = QStringLiteral("damaged secret file %1").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return document.object();
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

SecretStore &SecretStore::instance()
{
    static SecretStore store(QString::fromLatin1(kService), qEnvironmentVariable("ORVEX_TEST_SETTINGS_DIR"));
    return store;
}

SecretStore::SecretStore(const QString &service, const QString &folder)
    : m_service(service)
    , m_folder(folder)
{
}

QString SecretStore::useFolder(const QString &folder)
{
    const QString previous = m_folder;
    m_folder = folder;
    m_unsaved.clear();
    m_pending.clear();
    return previous;
}

bool SecretStore::read(const QString &name, QString *value, QString *error)
{
    setError(error, QString());
    const auto pending = m_pending.constFind(name);
    if (pending != m_pending.constEnd()) {
        *value = pending.value();
        return true;
    }
    const auto unsaved = m_unsaved.constFind(name);
    if (unsaved != m_unsaved.constEnd()) {
        *value = unsaved.value();
        return true;
    }
    if (!m_folder.isEmpty())
        return fileRead(name, value, error);

    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    const KeyringAnswer answer = runKeyringJob(job, true);
    if (answer.error == QKeychain::NoError) {
        *value = answer.value;
        return true;
    }
    if (answer.error != QKeychain::EntryNotFound)
        setError(error, answer.errorText);
    return false;
}

std::weak_ptr<char> SecretStore::answersLater(QKeychain::Job *job, const QString &name) const
{
    // The job deletes itself once it has finished; an answer that finds the store gone is dropped.
    job->setKey(name);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    return m_alive;
}

void SecretStore::readLater(const QString &name, ReadDone done)
{
    const bool inMemory = m_pending.contains(name) || m_unsaved.contains(name);
    if (inMemory || !m_folder.isEmpty() || !QCoreApplication::instance()) {
        QString value;
        QString error;
        const bool found = read(name, &value, &error);
        done(found, value, error);
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    const std::weak_ptr<char> alive = answersLater(job, name);
    QObject::connect(job, &QKeychain::Job::finished, job, [this, alive, name, done](QKeychain::Job *answered) {
        if (alive.expired())
            return;
        // A write asked for meanwhile is newer than what the keyring held.
        const auto pending = m_pending.constFind(name);
        if (pending != m_pending.constEnd()) {
            done(true, pending.value(), QString());
            return;
        }
        const QKeychain::Error error = answered->error();
        if (error == QKeychain::NoError)
            done(true, static_cast<QKeychain::ReadPasswordJob *>(answered)->textData(), QString());
        else
            done(false, QString(), error == QKeychain::EntryNotFound ? QString() : answered->errorString());
    });
    job->start();
}

bool SecretStore::write(const QString &name, const QString &value, QString *error)
{
    setError(error, QString());
    // A write of the same entry still under way would land after this one: it writes this value instead.
    if (m_writing.contains(name))
        m_pending.insert(name, value);
    QString detail;
    bool saved;
    if (!m_folder.isEmpty()) {
        saved = fileWrite(name, &value, &detail);
    } else {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(name);
        job->setTextData(value);
        const KeyringAnswer answer = runKeyringJob(job, false);
        saved = answer.error == QKeychain::NoError;
        detail = answer.errorText;
    }
    return kept(name, saved, value, detail, error);
}

bool SecretStore::kept(const QString &name, bool saved, const QString &value, const QString &detail, QString *error)
{
    if (saved) {
        m_unsaved.remove(name);
        return true;
    }
    m_unsaved.insert(name, value);
    qWarning("Secret %s not saved: %s", qUtf8Printable(name), qUtf8Printable(detail));
    setError(error, tr("The key could not be saved in the system keyring. It is kept only until Orvex quits."));
    return false;
}

void SecretStore::writeLater(const QString &name, const QString &value, WriteDone done)
{
    if (!m_folder.isEmpty() || !QCoreApplication::instance()) {
        // The test file (or no event loop to wait in): written at once, answered from the event loop all the same.
        QString error;
        const bool saved = write(name, value, &error);
        if (done && QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), [done, saved, error] { done(saved, error); });
        else if (done)
            done(saved, error);
        return;
    }
    m_pending.insert(name, value);
    if (done)
        m_waiting[name].append(std::move(done));
    if (!m_writing.contains(name))
        startKeyringWrite(name);
}

void SecretStore::startKeyringWrite(const QString &name)
{
    const QString value = m_pending.value(name);
    m_writing.insert(name);
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(value);
    const std::weak_ptr<char> alive = answersLater(job, name);
    QObject::connect(job, &QKeychain::Job::finished, job, [this, alive, name, value](QKeychain::Job *done) {
        if (alive.expired())
            return;
        keyringWriteFinished(name, value, done->error() == QKeychain::NoError, done->errorString());
    });
    job->start();
}

void SecretStore::keyringWriteFinished(const QString &name, const QString &value, bool saved, const QString &detail)
{
    m_writing.remove(name);
    const auto pending = m_pending.constFind(name);
    if (pending != m_pending.constEnd() && pending.value() != value) {
        startKeyringWrite(name); // a newer value arrived meanwhile: it is the one that must land last
        return;
    }
    m_pending.remove(name);
    QString error;
    const bool ok = kept(name, saved, value, detail, &error);
    const QVector<WriteDone> waiting = m_waiting.take(name);
    for (const WriteDone &done : waiting)
        done(ok, error);
    if (m_finishing && m_writing.isEmpty())
        m_finishing->quit();
}

void SecretStore::finishWrites(int timeoutMs)
{
    if (m_writing.isEmpty() || m_finishing || !QCoreApplication::instance())
        return;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    m_finishing = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_finishing = nullptr;
}

bool SecretStore::remove(const QString &name, QString *error)
{
    setError(error, QString());
    m_unsaved.remove(name);
    m_pending.remove(name);
    if (!m_folder.isEmpty())
        return fileWrite(name, nullptr, error);
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    const KeyringAnswer answer = runKeyringJob(job, false);
    if (answer.error == QKeychain::NoError || answer.error == QKeychain::EntryNotFound)
        return true;
    setError(error, answer.errorText);
    return false;
}

bool SecretStore::fileRead(const QString &name, QString *value, QString *error) const
{
    bool ok;
    QString problem;
    const QJsonObject entries = readJsonFile(QDir(m_folder).filePath(QLatin1String(kTestFileName)), &ok, &problem);
    if (!ok) {
        setError(error, problem);
        return false;
    }
    const QJsonValue entry = entries.value(name);
    if (!entry.isString())
        return false;
    *value = entry.toString();
    return true;
}

bool SecretStore::fileWrite(const QString &name, const QString *value, QString *error) const
{
    const QString path = QDir(m_folder).filePath(QLatin1String(kTestFileName));
    bool ok;
    QString problem;
    QJsonObject entries = readJsonFile(path, &ok, &problem);
    if (!ok) {
        setError(error, problem);
        return false;
    }
    if (value)
        entries.insert(name, *value);
    else if (!entries.contains(name))
        return true;
    else
        entries.remove(name);
    if (!QDir().mkpath(m_folder)) {
        setError(error, QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}
