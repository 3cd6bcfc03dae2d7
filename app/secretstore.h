#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QEventLoop;
namespace QKeychain {
class Job;
}

// Where the program keeps its secrets (the AI service key, proxy credentials): the system keyring through
// the Secret Service, never the settings file. Entries are named like the settings they replace
// ("ai/apiKey"). When the keyring cannot be reached a written value is kept in memory for the rest of the
// run and the caller gets an error text to show: a secret is never written anywhere in the clear.
//
// Runs with ORVEX_TEST_SETTINGS_DIR keep their secrets in a file inside that folder instead, so that tests
// never read or write the user's keyring.
//
// GUI thread only. read, write and remove wait for the keyring's answer in a local event loop that holds back
// user input; readLater and writeLater wait for nothing, for callers that run inside a key press (a nested
// loop there replays the held-back keys after the keyboard's state has moved on) or that must not hold up the
// window while the keyring waits for its unlock.
class SecretStore
{
    Q_DECLARE_TR_FUNCTIONS(SecretStore)

public:
    // The entry of the AI service key.
    static QString aiApiKeyName() { return QStringLiteral("ai/apiKey"); }

    // Why the store could not be used, as the user is told: the keyring cannot be reached (no session bus,
    // no Secret Service), it stayed locked (an unlock prompt cancelled or not possible), it refused access,
    // or it failed otherwise. The keyring's own words only go to the log: they are in English, or in the
    // system's language rather than the interface's.
    enum class Problem { None, Unreachable, Locked, Refused, Failed };
    // The sentence for a failed read or write of the key, in the installed translation; empty for None.
    static QString readProblemText(Problem problem);
    static QString writeProblemText(Problem problem);
    // The reason behind a keyring answer: keychainError is QtKeychain's error code, detail its error text
    // (D-Bus error names in it are the same in every language), serviceReachable whether the session bus
    // and a Secret Service on it can be reached. An entry that is not found is no problem here.
    static Problem problemOf(int keychainError, const QString &detail, bool serviceReachable);

    // The store of this run, chosen from ORVEX_TEST_SETTINGS_DIR on first use.
    static SecretStore &instance();

    // folder empty: the system keyring, entries filed under the service name; else the file
    // "test-keychain.json" in that folder.
    SecretStore(const QString &service, const QString &folder);

    bool usesSystemKeyring() const { return m_folder.isEmpty(); }
    // Points the store at the file in folder (empty: the system keyring) and forgets the values kept in memory;
    // returns the folder it used before. A run that must not see or change the user's secrets (the bundle
    // self-test) moves the store of the run into its own folder this way, and back when it ends.
    QString useFolder(const QString &folder);

    // True with the value when the entry exists. False with an empty error when there is no such entry,
    // false with an error text (readProblemText) and the problem when the store could not be read. An entry
    // kept in a keyring that stayed locked counts as not read (Locked), not as missing.
    bool read(const QString &name, QString *value, QString *error = nullptr, Problem *problem = nullptr);
    // Reads without waiting: done gets read's answer (found, the value, the problem) once the keyring has
    // given it, which may take as long as an unlock prompt stays open; the caller goes on meanwhile. A value
    // held in memory and the test file answer before readLater returns.
    using ReadDone = std::function<void(bool found, const QString &value, Problem problem)>;
    void readLater(const QString &name, ReadDone done);
    // True when the value was stored. False with the error text to show (writeProblemText) and the problem
    // when it could not be: the value is then still returned by read until the program ends.
    bool write(const QString &name, const QString &value, QString *error = nullptr, Problem *problem = nullptr);
    // Writes without waiting: read answers with the value at once, and done (when given) runs from the event
    // loop once the keyring has answered, with write's result and problem. Writes of one entry land in the
    // order they were asked for; when several wait, only the newest value is written.
    using WriteDone = std::function<void(bool saved, Problem problem)>;
    void writeLater(const QString &name, const QString &value, WriteDone done = {});
    // Waits, at most timeoutMs, until every write of writeLater has the keyring's answer, handling nothing
    // else that the user does meanwhile. Called at quit, so that a key typed just before is not lost with
    // the process.
    void finishWrites(int timeoutMs);
    // Removes the entry; an entry that does not exist counts as removed.
    bool remove(const QString &name, QString *error = nullptr);

private:
    bool fileRead(const QString &name, QString *value, QString *error) const;
    bool fileWrite(const QString &name, const QString *value, QString *error) const;
    // Names a job that answers from the event loop; the result tells whether the store still exists then.
    std::weak_ptr<char> answersLater(QKeychain::Job *job, const QString &name) const;
    void startKeyringWrite(const QString &name);
    void keyringWriteFinished(const QString &name, const QString &value, Problem problem);
    bool kept(const QString &name, Problem problem, const QString &value, QString *error);
    // Whether the keyring holds the entry in a locked collection: a read whose unlock prompt was cancelled
    // answers "not found". done runs from the event loop.
    void findLockedEntry(const QString &name, std::function<void(bool locked)> done) const;
    bool entryLocked(const QString &name) const;

    QString m_service;
    QString m_folder;
    QHash<QString, QString> m_unsaved; // values the keyring refused, kept for this run only
    QHash<QString, QString> m_pending; // values of writeLater the keyring has not confirmed yet
    QSet<QString> m_writing;           // entries with a keyring write under way
    QHash<QString, QVector<WriteDone>> m_waiting;
    QEventLoop *m_finishing = nullptr; // the wait of finishWrites, while it runs
    // Keyring answers arriving after the store is gone find this expired.
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};
