/*
 * Keeps named secrets in the system keyring through QtKeychain or, when a folder is set, in a JSON
 * file there, and sorts keyring failures into a few problems with translated texts. Against the
 * keyring, read, write and remove wait in a local event loop, while readLater and writeLater
 * answer through callbacks. Two maps hold values in memory: m_pending those still on their way to
 * the keyring, m_unsaved those whose write failed; read looks in them, in that order, before the
 * store. For one name at most one writeLater job runs at a time, and newer values wait in
 * m_pending for it to end.
 */
#include "app/secretstore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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

// Part of the identity of each keyring entry: with another value here, entries saved earlier are
// no longer found.
const char *const kService = "Quorvelind";
const char *const kTestFileName = "test-keychain.json";
// A locked keyring may ask the user to unlock it; give them time, but never wait forever.
const int kKeyringTimeoutMs = 120000;

// The outcome of one job. It starts out as an error, so a job that never reports cannot be taken
// for a success with an empty value.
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
    // Shared with the finished handler, because after a timeout the job lives on and may still
    // write its answer when this function has long returned.
    auto answer = std::make_shared<KeyringAnswer>();
    if (!QCoreApplication::instance()) {
        delete job;
        answer->errorText = QStringLiteral("no application object");
        return *answer;
    }
    job->setAutoDelete(true);
    // Without a keyring the job must fail rather than let QtKeychain store the secret unencrypted.
    job->setInsecureFallback(false);
    QEventLoop loop;
    // Becomes null when the loop goes out of scope, so a late answer does not call quit on a dead
    // object.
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
    // The job may already have finished inside start(). The quit() it sent then came before exec()
    // and has no effect, so entering the loop would wait out the whole timeout.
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

// Returns the object in the file. A missing file is an empty object with *ok true, which lets the
// first write create it; an unreadable file, bad JSON or a top level that is not an object sets
// *ok to false and fills *error. Both pointers must be valid.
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

void setProblem(SecretStore::Problem *problem, SecretStore::Problem value)
{
    if (problem)
        *problem = value;
}

const char *const kSecretServiceName = "org.freedesktop.secrets";

// Whether a Secret Service can be reached: the session bus answers, and the service is running or can be
// started on it. Asked only after a failure, to tell "cannot be reached" from other failures without reading
// the keyring's own (possibly translated) words.
bool secretServiceReachable()
{
    if (!QCoreApplication::instance())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString service = QString::fromLatin1(kSecretServiceName);
    if (bus.interface()->isServiceRegistered(service).value())
        return true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("ListActivatableNames"));
    // Asks the bus for the names it could start instead of calling the service, so the question
    // itself launches nothing. It blocks for at most five seconds, and no reply counts as not
    // reachable.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toStringList().contains(service);
}

// Adds the reachability check to problemOf. The two access errors skip it, since a keyring that
// denies access has evidently answered, and this saves a blocking bus call. A missing entry is no
// problem here; callers that need to tell it from a locked one ask separately.
SecretStore::Problem problemOfJob(QKeychain::Error error, const QString &detail)
{
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        return SecretStore::Problem::None;
    const bool direct = error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
    return SecretStore::problemOf(error, detail, direct || secretServiceReachable());
}

} // namespace

// Text for the user after a failed read, empty for None. Failed leaves the switch for the general
// sentence at the end.
QString SecretStore::readProblemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::Unreachable:
        return tr("The key could not be read: the system keyring cannot be reached.");
    case Problem::Locked:
        return tr("The key could not be read: the system keyring stayed locked.");
    case Problem::Refused:
        return tr("The key could not be read: the system keyring refused access.");
    case Problem::Failed:
        break;
    }
    return tr("The key could not be read from the system keyring.");
}

// The counterpart for writes. Its promise that the key is kept until the program quits rests on
// kept(), which puts the value in m_unsaved.
QString SecretStore::writeProblemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::Unreachable:
        return tr("The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex "
                  "quits.");
    case Problem::Locked:
        return tr("The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.");
    case Problem::Refused:
        return tr("The key could not be saved: the system keyring refused access. It is kept only until Orvex "
                  "quits.");
    case Problem::Failed:
        break;
    }
    return tr("The key could not be saved in the system keyring. It is kept only until Orvex quits.");
}

// Classifies by error code first, then by D-Bus error names in the text, and only then by
// reachability. The order matters: a text with Secret.Error.IsLocked gives Locked even when
// serviceReachable is false, while an unspecific error with an unspecific text gives Unreachable
// or Failed depending on that flag alone.
SecretStore::Problem SecretStore::problemOf(int keychainError, const QString &detail, bool serviceReachable)
{
    switch (keychainError) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        return Problem::None;
    case QKeychain::AccessDeniedByUser:
        return Problem::Refused;
    case QKeychain::AccessDenied:
        // The Secret Service's answer for a collection that is locked (its unlock declined or impossible).
        return Problem::Locked;
    case QKeychain::NoBackendAvailable:
        return Problem::Unreachable;
    default:
        break;
    }
    // D-Bus error names, which the keyring's text carries unchanged in every language.
    if (detail.contains(QLatin1String("org.freedesktop.Secret.Error.IsLocked")))
        return Problem::Locked;
    if (detail.contains(QLatin1String("org.freedesktop.DBus.Error.AccessDenied")))
        return Problem::Refused;
    if (!serviceReachable || detail.contains(QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        || detail.contains(QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        || detail.contains(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return Problem::Unreachable;
    return Problem::Failed;
}

// Asks the Secret Service whether an entry of this name exists behind a lock. The search shows no
// unlock prompt. Without a session bus or application object, done(false) runs before this
// function returns; otherwise it runs later from the event loop, so callers must cope with both.
void SecretStore::findLockedEntry(const QString &name, std::function<void(bool locked)> done) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !QCoreApplication::instance()) {
        done(false);
        return;
    }
    // The attributes QtKeychain files an entry under: the service as "server", the name as "user".
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> attributes;
    attributes.insert(QStringLiteral("server"), m_service);
    attributes.insert(QStringLiteral("user"), name);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kSecretServiceName),
                                                       QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("SearchItems"));
    // The string map can only be sent because its type was registered above.
    call << QVariant::fromValue(attributes);
    // Has no parent and deletes itself once answered. After ten seconds without a reply the call
    // ends as an error, so done is still called.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *answered;
        // SearchItems returns two lists, unlocked items first and locked ones second; only the
        // second matters here. An error counts as not locked.
        done(!reply.isError() && !reply.argumentAt<1>().isEmpty());
    });
}

bool SecretStore::entryLocked(const QString &name) const
{
    // The callback shares these flags, so they stay valid whenever the answer comes.
    auto locked = std::make_shared<bool>(false);
    auto answered = std::make_shared<bool>(false);
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    findLockedEntry(name, [locked, answered, guard](bool found) {
        *locked = found;
        *answered = true;
        if (guard)
            guard->quit();
    });
    // findLockedEntry may have answered at once. The loop would then have no later quit() to end
    // it.
    if (!*answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *locked;
}

SecretStore &SecretStore::instance()
{
    // Built on the first call, so the environment variable is read once; a later change of it has
    // no effect and useFolder is the way to switch.
    static SecretStore store(QString::fromLatin1(kService), qEnvironmentVariable("ORVEX_TEST_SETTINGS_DIR"));
    return store;
}

SecretStore::SecretStore(const QString &service, const QString &folder)
    : m_service(service)
    , m_folder(folder)
{
}

// Switches between the keyring (empty folder) and the file. The values in memory belong to the
// store being left and are dropped, or read would return them as if they came from the new one.
// The old folder is returned so that a caller can put it back.
QString SecretStore::useFolder(const QString &folder)
{
    const QString previous = m_folder;
    m_folder = folder;
    m_unsaved.clear();
    m_pending.clear();
    return previous;
}

// Returns true with *value set, or false with *value untouched. False with Problem::None means
// that there is no such entry; any other problem means that the store could not tell or would not
// give it.
bool SecretStore::read(const QString &name, QString *value, QString *error, Problem *problem)
{
    setError(error, QString());
    setProblem(problem, Problem::None);
    const auto pending = m_pending.constFind(name);
    // The pending value is the newest, so it goes before an unsaved one left by an earlier failed
    // write.
    if (pending != m_pending.constEnd()) {
        *value = pending.value();
        return true;
    }
    const auto unsaved = m_unsaved.constFind(name);
    if (unsaved != m_unsaved.constEnd()) {
        *value = unsaved.value();
        return true;
    }
    if (!m_folder.isEmpty()) {
        QString detail;
        if (fileRead(name, value, &detail))
            return true;
        // fileRead leaves the detail empty when the entry is merely absent, which is not reported
        // as a problem.
        if (!detail.isEmpty()) {
            qWarning("Secret %s not read: %s", qUtf8Printable(name), qUtf8Printable(detail));
            setError(error, readProblemText(Problem::Failed));
            setProblem(problem, Problem::Failed);
        }
        return false;
    }

    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    const KeyringAnswer answer = runKeyringJob(job, true);
    if (answer.error == QKeychain::NoError) {
        *value = answer.value;
        return true;
    }
    Problem found = problemOfJob(answer.error, answer.errorText);
    // A cancelled unlock also comes back as "not found". Without this second question a locked key
    // would look like one that was never saved.
    if (answer.error == QKeychain::EntryNotFound && entryLocked(name))
        found = Problem::Locked;
    if (found != Problem::None) {
        qWarning("Secret %s not read: %s", qUtf8Printable(name), qUtf8Printable(answer.errorText));
        setError(error, readProblemText(found));
        setProblem(problem, found);
    }
    return false;
}

// The common setup of the two asynchronous jobs. The returned weak pointer expires with the store,
// and handlers must test it before they touch any member. The caller still has to connect and
// start the job.
std::weak_ptr<char> SecretStore::answersLater(QKeychain::Job *job, const QString &name) const
{
    // The job deletes itself once it has finished; an answer that finds the store gone is dropped.
    job->setKey(name);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    return m_alive;
}

// Reads without blocking on the keyring. A value in memory, a folder or a missing application
// object is answered through read() before this function returns, so done must not rely on running
// later. It is called unchecked and must hold a function.
void SecretStore::readLater(const QString &name, ReadDone done)
{
    const bool inMemory = m_pending.contains(name) || m_unsaved.contains(name);
    if (inMemory || !m_folder.isEmpty() || !QCoreApplication::instance()) {
        QString value;
        Problem problem = Problem::None;
        const bool found = read(name, &value, nullptr, &problem);
        done(found, value, problem);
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
            done(true, pending.value(), Problem::None);
            return;
        }
        const QKeychain::Error error = answered->error();
        if (error == QKeychain::NoError) {
            done(true, static_cast<QKeychain::ReadPasswordJob *>(answered)->textData(), Problem::None);
            return;
        }
        const QString detail = answered->errorString();
        if (error != QKeychain::EntryNotFound) {
            qWarning("Secret %s not read: %s", qUtf8Printable(name), qUtf8Printable(detail));
            done(false, QString(), problemOfJob(error, detail));
            return;
        }
        // "Not found" is also the answer when the unlock prompt was cancelled: the keyring says whether the
        // entry is there behind the lock.
        findLockedEntry(name, [this, alive, name, detail, done](bool locked) {
            // Time has passed again during the search, so both the store's lifetime and a newer
            // write are checked a second time.
            if (alive.expired())
                return;
            const auto written = m_pending.constFind(name);
            if (written != m_pending.constEnd()) {
                done(true, written.value(), Problem::None);
                return;
            }
            if (locked)
                qWarning("Secret %s not read: %s", qUtf8Printable(name), qUtf8Printable(detail));
            // Not locked means that the entry does not exist, which is reported as not found
            // without a problem.
            done(false, QString(), locked ? Problem::Locked : Problem::None);
        });
    });
    job->start();
}

// Saves and waits for the result. On failure it returns false, but the value stays readable from
// memory through kept().
bool SecretStore::write(const QString &name, const QString &value, QString *error, Problem *problem)
{
    setError(error, QString());
    setProblem(problem, Problem::None);
    // A write of the same entry still under way would land after this one: it writes this value instead.
    if (m_writing.contains(name))
        m_pending.insert(name, value);
    QString detail;
    Problem found = Problem::None;
    if (!m_folder.isEmpty()) {
        if (!fileWrite(name, &value, &detail))
            found = Problem::Failed;
    } else {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(name);
        job->setTextData(value);
        const KeyringAnswer answer = runKeyringJob(job, false);
        detail = answer.errorText;
        // problemOf maps EntryNotFound to None, which is right for a read but would make this
        // failed write count as saved.
        if (answer.error != QKeychain::NoError)
            found = answer.error == QKeychain::EntryNotFound ? Problem::Failed : problemOfJob(answer.error, detail);
    }
    if (found != Problem::None)
        qWarning("Secret %s not saved: %s", qUtf8Printable(name), qUtf8Printable(detail));
    setProblem(problem, found);
    return kept(name, found, value, error);
}

// Records the outcome of a write. Success drops an older unsaved copy, which read would otherwise
// prefer to the stored value; failure keeps the new value in m_unsaved. Returns whether the value
// was saved.
bool SecretStore::kept(const QString &name, Problem problem, const QString &value, QString *error)
{
    if (problem == Problem::None) {
        m_unsaved.remove(name);
        return true;
    }
    m_unsaved.insert(name, value);
    setError(error, writeProblemText(problem));
    return false;
}

// Queues a write and returns at once; done may be empty. Writes to one name are merged: if A is
// under way when B and then C arrive, B is never sent, C follows A, and all three callbacks run
// after C with C's result.
void SecretStore::writeLater(const QString &name, const QString &value, WriteDone done)
{
    if (!m_folder.isEmpty() || !QCoreApplication::instance()) {
        // The test file (or no event loop to wait in): written at once, answered from the event loop all the same.
        Problem problem = Problem::None;
        const bool saved = write(name, value, nullptr, &problem);
        if (done && QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), [done, saved, problem] { done(saved, problem); });
        else if (done)
            done(saved, problem);
        return;
    }
    m_pending.insert(name, value);
    if (done)
        m_waiting[name].append(std::move(done));
    // With a job already running for this name, the new pending value is enough:
    // keyringWriteFinished finds it and sends it.
    if (!m_writing.contains(name))
        startKeyringWrite(name);
}

// Sends the value in m_pending, which must be there already. The handler captures the value that
// was sent, so that it can be compared with whatever is pending when the job ends.
void SecretStore::startKeyringWrite(const QString &name)
{
    const QString value = m_pending.value(name);
    // Marked before the job starts, so that a second write of the name queues behind it.
    m_writing.insert(name);
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(value);
    const std::weak_ptr<char> alive = answersLater(job, name);
    QObject::connect(job, &QKeychain::Job::finished, job, [this, alive, name, value](QKeychain::Job *done) {
        if (alive.expired())
            return;
        const QKeychain::Error error = done->error();
        const QString detail = done->errorString();
        Problem problem = Problem::None;
        if (error != QKeychain::NoError) {
            qWarning("Secret %s not saved: %s", qUtf8Printable(name), qUtf8Printable(detail));
            problem = error == QKeychain::EntryNotFound ? Problem::Failed : problemOfJob(error, detail);
        }
        keyringWriteFinished(name, value, problem);
    });
    job->start();
}

// Ends one job and either sends a newer pending value or settles the entry. While a newer value
// goes out, the callbacks stay in m_waiting and the result of the older write is not passed on.
void SecretStore::keyringWriteFinished(const QString &name, const QString &value, Problem problem)
{
    m_writing.remove(name);
    const auto pending = m_pending.constFind(name);
    if (pending != m_pending.constEnd() && pending.value() != value) {
        startKeyringWrite(name); // a newer value arrived meanwhile: it is the one that must land last
        return;
    }
    m_pending.remove(name);
    const bool ok = kept(name, problem, value, nullptr);
    // Taken out of the map before the calls, so a callback may itself call writeLater for this
    // name without changing the list being walked.
    const QVector<WriteDone> waiting = m_waiting.take(name);
    for (const WriteDone &done : waiting)
        done(ok, problem);
    // Checked after the callbacks, since a write one of them started must be waited for as well.
    if (m_finishing && m_writing.isEmpty())
        m_finishing->quit();
}

// Lets the writes under way finish, for at most timeoutMs. It returns at once when there are none
// or when an outer call is already waiting. On a timeout the jobs are not cancelled and their
// values stay pending.
void SecretStore::finishWrites(int timeoutMs)
{
    if (m_writing.isEmpty() || m_finishing || !QCoreApplication::instance())
        return;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    // Points to a local loop, so it must be cleared before this function returns. While set, it
    // also keeps a nested call from replacing it.
    m_finishing = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_finishing = nullptr;
}

// Deletes the entry and waits for the result. An entry that does not exist counts as removed.
bool SecretStore::remove(const QString &name, QString *error)
{
    setError(error, QString());
    // The copies in memory go first, because read would otherwise keep returning them after the
    // entry is gone.
    m_unsaved.remove(name);
    m_pending.remove(name);
    if (!m_folder.isEmpty())
        return fileWrite(name, nullptr, error);
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    const KeyringAnswer answer = runKeyringJob(job, false);
    if (answer.error == QKeychain::NoError || answer.error == QKeychain::EntryNotFound)
        return true;
    qWarning("Secret %s not removed: %s", qUtf8Printable(name), qUtf8Printable(answer.errorText));
    setError(error, answer.errorText);
    return false;
}

// False with *error left alone means that the entry is missing or not a string; false with a text
// means that the file could not be read. read() tells the two apart by this.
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

// Changes one entry and writes the whole file back; a null value removes the entry. A file that
// cannot be read or parsed is left as it is, so the other entries in it are not overwritten.
// Removing an absent entry succeeds without creating a folder or file.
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
    // Writes to a temporary file that replaces the real one only in commit(), so a failure midway
    // leaves the old entries intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // Set before the content is written, so that the secrets are not readable by other users even
    // for a moment.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    // Also reports an error from the write above, which QSaveFile remembers until here.
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}
