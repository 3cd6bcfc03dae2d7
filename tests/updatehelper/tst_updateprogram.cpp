// The update program end to end: command line and install transaction.
#include "updateprogramfixture.h"

// Each test runs the real update program as a child process and judges it by its exit code, the
// state in the result file and the build sealed into the target. Exit code 0 means done, 1 refused
// or undone, 2 wrong usage. An install of build 210 over build 186 goes through "prepared" and
// reaches "awaitingLaunch" in quit mode, then "completed" once the new version has confirmed
// itself. Otherwise it ends as "cancelled", "rolledBack" or "recoveryRequired".
class UpdateProgramTest : public UpdateProgramFixture {
    Q_OBJECT

private slots:
    void initTestCase() { setUpHome(); }
    // Qt Test calls this before each test and each data row, so a test may change or replace the
    // installed bundle without putting it back. Folders that tests make under m_dir under fixed
    // names need their own care.
    void init() { freshInstall(); }
    void cleanupTestCase() { tearDownHome(); }

    void publicKeyPrintsTheTestKey()
    {
        QByteArray output;
        QCOMPARE(run({QStringLiteral("--public-key")}, {}, &output), 0);
        // The key is trimmed before one newline is added, so the program must print exactly one
        // line, however the key file ends.
        QCOMPARE(output, updatefixtures::publicKeyBase64(kKeyFolder).trimmed() + '\n');
    }

    // The rows come close to valid calls: "--audit" and "--complete" are beginnings of real
    // commands, and must not be taken for them. The plain words cover argument counts around the
    // seven or eight of an install; the nine-argument row has a valid mode in eighth place, so its
    // count alone is wrong.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown word") << QStringList{"--install"};
        QTest::newRow("public key with an argument") << QStringList{"--public-key", "x"};
        QTest::newRow("audit without archive") << QStringList{"--audit-zip"};
        QTest::newRow("unknown word with two") << QStringList{"--audit", "x"};
        QTest::newRow("unknown word with three") << QStringList{"--complete", "x", "1"};
        QTest::newRow("unknown word with five") << QStringList{"--verify", "a", "b", "c", "d"};
        QTest::newRow("four arguments") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("six arguments") << QStringList{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("nine arguments") << QStringList{"a", "b", "c", "d", "e", "f", "g", "relaunch", "i"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        // Code 2 keeps a wrong call apart from a refused update, which ends with 1.
        QCOMPARE(run(arguments), 2);
    }

    void eighthWordOtherThanTheModes()
    {
        const QString transaction = newTransaction();
        // All other arguments describe an install that could go ahead, with a running application,
        // so the refusal can come from the mode word alone.
        QCOMPARE(run(installArguments(transaction, startApplication(), QStringLiteral("later"))), 2);
        // An empty folder shows that the words are checked before the program writes anything,
        // even a failure record.
        QVERIFY(QDir(transaction).isEmpty());
    }

    void verifyCommands()
    {
        QCOMPARE(run({QStringLiteral("--audit-zip"), m_cache + QStringLiteral("/download.part")}), 0);
        // The staged bundle holds version 1.4.0, build 210. The same call with 211 must fail, so
        // the build has to match exactly; a staged build that is merely close is not enough.
        QCOMPARE(run({QStringLiteral("--verify-bundle"), m_staged, QString(), QStringLiteral("1.4.0"), QStringLiteral("210")}), 0);
        QCOMPARE(run({QStringLiteral("--verify-bundle"), m_staged, QString(), QStringLiteral("1.4.0"), QStringLiteral("211")}), 1);
        const QStringList verify{QStringLiteral("--verify-update"), m_cache + QStringLiteral("/download.part"),
                                 m_cache + QStringLiteral("/manifest.json"), m_cache + QStringLiteral("/manifest.json.sig"),
                                 kKeyFolder + QStringLiteral("/public.b64"), QStringLiteral("1.4.0"), QStringLiteral("210")};
        QCOMPARE(run(verify), 0);
        QStringList missingKey = verify;
        // Index 4 is the public key file. With the command word at 0, the list goes on with
        // archive, manifest, signature, key file, version and build.
        missingKey[4] = m_home + QStringLiteral("/no-key");
        QCOMPARE(run(missingKey), 1);
    }

    // Run by hand while a release is prepared, a refused verification says why on the error output.
    void verifyUpdateSaysWhy_data()
    {
        QTest::addColumn<int>("argument");  // which one to change
        QTest::addColumn<QString>("value"); // %1 the home folder, %2 the key folder
        QTest::addColumn<QString>("reason");
        // Each row replaces one argument of a command that would otherwise pass, by its index in
        // the list below, so the reason printed must belong to that argument. For example, index 6
        // turns build 210 into 211.
        QTest::newRow("wrong build") << 6 << "211" << "the manifest's build is 210, not 211";
        QTest::newRow("wrong version") << 5 << "1.4.1" << "the manifest's version is 1.4.0, not 1.4.1";
        QTest::newRow("private key as the key file") << 4 << "%2/private.pem" << "the key file holds a private key";
        QTest::newRow("key file missing") << 4 << "%1/no-key" << "cannot be read";
        QTest::newRow("archive missing") << 1 << "%1/no-archive.zip" << "no-archive.zip is missing";
        QTest::newRow("manifest signed by another key") << 3 << "%1/other.sig" << "the signature does not match";
    }
    void verifyUpdateSaysWhy()
    {
        QFETCH(int, argument);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        QStringList verify{QStringLiteral("--verify-update"), m_cache + QStringLiteral("/download.part"),
                           m_cache + QStringLiteral("/manifest.json"), m_cache + QStringLiteral("/manifest.json.sig"),
                           kKeyFolder + QStringLiteral("/public.b64"), QStringLiteral("1.4.0"), QStringLiteral("210")};
        QVERIFY(writeAll(m_home + QStringLiteral("/other.sig"), QByteArray(384, 'x')));
        // "%1/no-key" becomes the home folder followed by "/no-key", while a value without a
        // marker, such as "211", passes through unchanged.
        verify[argument] = value.replace(QStringLiteral("%1"), m_home).replace(QStringLiteral("%2"), kKeyFolder);
        QByteArray output;
        QByteArray errors;
        QCOMPARE(run(verify, {}, &output, &errors), 1);
        // The reason goes to the error output and standard output stays empty, so a script reading
        // the latter cannot mistake a refusal for a result.
        QVERIFY(output.isEmpty());
        QVERIFY2(errors.startsWith("OrvexUpdateHelper: not verified: "), errors.constData());
        QVERIFY2(QString::fromUtf8(errors).contains(reason), errors.constData());
        QVERIFY(errors.endsWith('\n'));
    }

    // A correctly signed manifest over an archive whose application is not the release: refused as every
    // installed copy refuses it, with the reason.
    void verifyUpdateChecksTheBundleInside_data()
    {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("previous version's bundle") << "previous" << "is version 0.1.24, not 1.4.0";
        QTest::newRow("a file added after sealing") << "added" << "does not match its seal";
    }
    void verifyUpdateChecksTheBundleInside()
    {
        QFETCH(QString, bundle);
        QFETCH(QString, reason);
        // Source and release folders carry the row's name, so the two rows do not share files.
        const QString source = m_dir.filePath(QStringLiteral("wrong-") + bundle + QStringLiteral("/Orvex.app"));
        const QString folder = m_dir.filePath(QStringLiteral("wrong-") + bundle + QStringLiteral("-release"));
        // Both folders lie under m_dir, which outlives a single row, so anything left there is
        // removed before the bundle is made again.
        macupdate::removeTree(QFileInfo(source).path());
        macupdate::removeTree(folder);
        if (bundle == QLatin1String("previous")) {
            // This bundle is intact and properly sealed, but it is published below as 1.4.0, build
            // 210. Signature and archive therefore agree with the manifest, and the version inside
            // the bundle is what gives it away.
            QVERIFY(makeSealed(source, QStringLiteral("0.1.24"), QStringLiteral("186")));
        } else {
            // The order matters: the file is added after sealing. Written before, it would be part
            // of the seal and the bundle would pass.
            QVERIFY(makeSealed(source, QStringLiteral("1.4.0"), QStringLiteral("210")));
            QVERIFY(writeAll(source + QStringLiteral("/Contents/Resources-extra.txt"), "added"));
        }
        QVERIFY(updatefixtures::publishRelease(source, folder, QStringLiteral("1.4.0"), 210, macupdate::platformKey(),
                                               kKeyFolder));
        const QStringList verify{QStringLiteral("--verify-update"), folder + QStringLiteral("/download.part"),
                                 folder + QStringLiteral("/manifest.json"), folder + QStringLiteral("/manifest.json.sig"),
                                 kKeyFolder + QStringLiteral("/public.b64"), QStringLiteral("1.4.0"), QStringLiteral("210")};
        // The check unpacks into a temporary folder, which is gone again afterwards.
        const QString temporary = m_dir.filePath(QStringLiteral("tmp-") + bundle);
        QVERIFY(QDir().mkpath(temporary));
        // A temporary folder of its own makes leftovers visible: it starts empty, so whatever is
        // found in it after the run was left by the check.
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("TMPDIR"), temporary);
        QByteArray errors;
        QCOMPARE(run(verify, extra, nullptr, &errors), 1);
        QVERIFY2(errors.startsWith("OrvexUpdateHelper: not verified: "), errors.constData());
        QVERIFY2(QString::fromUtf8(errors).contains(reason), errors.constData());
        QVERIFY(QDir(temporary).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // The bundle must not have been unpacked beside the archive either.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Orvex.app")));
    }

    // A correctly signed release whose archive cannot be installed as it is: the refusal says what is wrong and
    // names the entry.
    void verifyUpdateNamesWhatIsWrongWithTheArchive_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short") << "truncated" << "the archive is damaged or incomplete";
        QTest::newRow("entry climbing out")
            << "climbing" << "the entry \"Orvex.app/../escaped.txt\" has a \".\" or \"..\" component";
        QTest::newRow("link pointing outside")
            << "link" << "the link \"Orvex.app/Contents/outside\" points outside Orvex.app (to \"../../..\")";
        QTest::newRow("extra top-level entry") << "extra" << "the archive holds \"README.txt\" beside Orvex.app";
    }
    void verifyUpdateNamesWhatIsWrongWithTheArchive()
    {
        QFETCH(QString, shape);
        QFETCH(QString, reason);
        zipwriter::Archive zip;
        // The archive starts from the entries of a good bundle, and each row spoils one thing, so
        // the reason printed must name that entry or damage.
        zip.entries = updatefixtures::zipEntriesOf(m_dir.filePath(QStringLiteral("source/Orvex.app")), "Orvex.app/");
        // The Unix mode goes into the entry's external attributes, where the file type bits decide
        // whether it unpacks as a regular file or as a link. For a link, the data is the path it
        // points to.
        const auto entry = [](const QByteArray &name, const QByteArray &data, quint32 mode) {
            zipwriter::Entry made = zipwriter::storedEntry(name, data);
            made.externalAttributes = updatefixtures::unixAttributes(mode);
            return made;
        };
        if (shape == QLatin1String("climbing"))
            zip.entries << entry("Orvex.app/../escaped.txt", "x", S_IFREG | 0644);
        else if (shape == QLatin1String("link"))
            zip.entries << entry("Orvex.app/Contents/outside", "../../..", S_IFLNK | 0777);
        else if (shape == QLatin1String("extra"))
            zip.entries << entry("README.txt", "read me", S_IFREG | 0644);
        QByteArray archive = zipwriter::build(zip);
        // A zip keeps its central directory at the end, so losing the last third removes it. The
        // cut is made before publishing, so manifest and signature cover the shortened bytes and
        // the damage shows only when the archive is read.
        if (shape == QLatin1String("truncated"))
            archive.chop(archive.size() / 3);
        const QString folder = m_dir.filePath(QStringLiteral("shaped-") + shape);
        QVERIFY(updatefixtures::publishArchive(archive, folder, QStringLiteral("1.4.0"), 210, macupdate::platformKey(),
                                               kKeyFolder));
        const QStringList verify{QStringLiteral("--verify-update"), folder + QStringLiteral("/download.part"),
                                 folder + QStringLiteral("/manifest.json"), folder + QStringLiteral("/manifest.json.sig"),
                                 kKeyFolder + QStringLiteral("/public.b64"), QStringLiteral("1.4.0"), QStringLiteral("210")};
        QByteArray errors;
        QCOMPARE(run(verify, {}, nullptr, &errors), 1);
        // The reason must follow the prefix directly, which is stricter than finding it somewhere
        // in the message.
        QVERIFY2(errors.startsWith("OrvexUpdateHelper: not verified: " + reason.toUtf8()), errors.constData());
    }

    // Each row names one change to an install that would otherwise go ahead, and the failure code
    // it must give. Several changes share a code: a team argument, a linked folder and a deeper
    // folder all count as a rejected transaction path.
    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("code");
        QTest::newRow("team argument") << "team" << "TransactionPathRejected";
        QTest::newRow("transaction folder through a link") << "linked folder" << "TransactionPathRejected";
        QTest::newRow("transaction folder deeper") << "deeper folder" << "TransactionPathRejected";
        QTest::newRow("untrusted target") << "target in Downloads" << "TargetNotWritableOrUntrusted";
        QTest::newRow("installed bundle changed") << "installed changed" << "InstalledBundleInvalid";
        QTest::newRow("staged version differs") << "other version" << "PreviewBundleInvalid";
        QTest::newRow("equal build") << "installed 210" << "DowngradeRejected";
        QTest::newRow("lock held") << "lock held" << "Busy";
        // These rows leave the result of an earlier install behind. One that still needs
        // attention, or whose state cannot be told, blocks a new install until it has been
        // recovered.
        QTest::newRow("result recoveryRequired") << "result recoveryRequired" << kRecoveryRequired;
        QTest::newRow("result awaitingLaunch") << "result awaitingLaunch" << kRecoveryRequired;
        QTest::newRow("result without state") << "result without state" << kRecoveryRequired;
        QTest::newRow("process outside the target") << "foreign process" << "ProcessIdentityMismatch";
        QTest::newRow("process of another user") << "other user" << "ProcessIdentityMismatch";
        QTest::newRow("two instances") << "two instances" << "ProcessIdentityMismatch";
        QTest::newRow("tampered archive") << "tampered archive" << "UpdateAuthenticationFailed";
    }
    // Starts from valid arguments and a running application, applies the row's change, runs the
    // program once and then checks the failure code and that nothing was installed. The argument
    // indices used are 0 for the target, 1 for the staged bundle, 2 for the process, 3 for the
    // version, 5 for the transaction folder and 6 for the team.
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, code);
        QString transaction = newTransaction();
        qint64 pid = startApplication();
        QVERIFY(pid > 0);
        QStringList arguments = installArguments(transaction, pid);
        // The folder in which the failure record is looked for. The deeper-folder row moves it,
        // because there the program is given the inner folder.
        QString failedIn = transaction;
        // Stays -1 unless the lock row opens the file, which tells the cleanup below whether there
        // is a descriptor to close.
        int lock = -1;
        std::unique_ptr<QProcess> stranger;
        if (change == QLatin1String("team")) {
            arguments[6] = QStringLiteral("TEAM123456");
        } else if (change == QLatin1String("linked folder")) {
            // The link leads to the real transaction folder, so the path is wrong only in how it
            // is reached. The failure record is still found in the real folder.
            arguments[5] = QDir(root()).filePath(QStringLiteral("linked"));
            QVERIFY(QFile::link(transaction, arguments[5]));
        } else if (change == QLatin1String("deeper folder")) {
            arguments[5] = transaction + QStringLiteral("/inner");
            QVERIFY(QDir().mkpath(arguments[5]));
            failedIn = arguments[5];
        } else if (change == QLatin1String("target in Downloads")) {
            // The bundle there is sealed like a proper install, so its place is the reason for the
            // refusal. It is made only if an earlier run has not left it.
            arguments[0] = m_home + QStringLiteral("/Downloads/Orvex.app");
            if (!QFileInfo::exists(arguments[0]))
                QVERIFY(makeSealed(arguments[0], QStringLiteral("0.1.24"), QStringLiteral("186")));
        } else if (change == QLatin1String("installed changed")) {
            // The bundle was sealed before this file was written, so its contents no longer agree
            // with the seal.
            QVERIFY(writeAll(m_target + QStringLiteral("/Contents/Resources/notes.txt"), "changed"));
        } else if (change == QLatin1String("other version")) {
            // The staged bundle is 1.4.0, so the version asked for and the version found differ.
            arguments[3] = QStringLiteral("1.4.1");
        } else if (change == QLatin1String("installed 210")) {
            // The application is stopped before its bundle is replaced, and started again
            // afterwards so that the process argument names a copy of the new bundle. Installed
            // and offered build are then both 210, and an equal build is refused just as a lower
            // one would be.
            stopApplications();
            QVERIFY(macupdate::removeTree(m_target));
            QVERIFY(makeSealed(m_target, QStringLiteral("1.4.0"), QStringLiteral("210")));
            arguments[2] = QString::number(startApplication());
        } else if (change == QLatin1String("lock held")) {
            // A flock belongs to the open file, so holding it here blocks the program, which opens
            // the file itself. The close-on-exec flag keeps the descriptor out of the child
            // processes, so closing it after the run really lets the lock go.
            lock = ::open(QFile::encodeName(m_home + QStringLiteral("/Applications/.orvex-update.lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        } else if (change.startsWith(QLatin1String("result "))) {
            QJsonObject result{{QStringLiteral("target"), m_target}};
            // The seven characters of "result " are cut off, so "result awaitingLaunch" gives the
            // state "awaitingLaunch". The row without a state is left out here, or it would store
            // "without state" as one.
            if (change != QLatin1String("result without state"))
                result.insert(QStringLiteral("state"), change.mid(7));
            QVERIFY(macupdate::writeJSON(resultFile(), result));
        } else if (change == QLatin1String("foreign process")) {
            // The test's own process exists and belongs to the same user, but its program does not
            // lie in the target.
            arguments[2] = QString::number(QCoreApplication::applicationPid());
        } else if (change == QLatin1String("other user")) {
            // A plain system program sealed into the bundle: the stand-in application needs libraries (ONNX
            // Runtime among them) from folders another user may not read.
            const QString sleeper = m_target + QStringLiteral("/Contents/MacOS/sleep");
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), sleeper));
            // Sealed again after the copy, so the added program belongs to the bundle and the
            // refusal is about the process, not about a changed bundle.
            QVERIFY(macupdate::writeSeal(m_target));
            // A temporary folder is open to its owner alone. Each folder from the program up to
            // m_dir gets search permission, or the other user could not reach the program.
            for (QString folder = QFileInfo(sleeper).path(); folder.startsWith(m_dir.path()); folder = QFileInfo(folder).path())
                ::chmod(QFile::encodeName(folder).constData(), 0755);
            ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
            stranger = std::make_unique<QProcess>();
            stranger->start(QStringLiteral("/usr/bin/setpriv"),
                            {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                             QStringLiteral("--clear-groups"), sleeper, QStringLiteral("60")});
            QVERIFY(stranger->waitForStarted());
            // The owner's copies end, which leaves the other user's process as the single one
            // running from the target. The wait is needed because the child begins as setpriv and
            // becomes the program inside the bundle only a moment later.
            stopApplications();
            QVERIFY(waitFor([&] { return macupdate::running(m_target).size() == 1; }, 5000));
            arguments[2] = QString::number(macupdate::running(m_target).first().processIdentifier);
        } else if (change == QLatin1String("two instances")) {
            // The process argument still names a genuine copy; the second one running from the
            // same target is what makes the program refuse.
            QVERIFY(startApplication() > 0);
        } else if (change == QLatin1String("tampered archive")) {
            // The tampering happens in a separate folder, so the shared cache stays intact for
            // other tests.
            const QString copy = m_home + QStringLiteral("/cache-tampered");
            QDir().mkpath(copy);
            for (const QString &name : {QStringLiteral("download.part"), QStringLiteral("manifest.json"),
                                        QStringLiteral("manifest.json.sig")}) {
                // QFile::copy does not overwrite, so a file left from before would make the copy
                // fail.
                QFile::remove(copy + QLatin1Char('/') + name);
                QVERIFY(QFile::copy(m_cache + QLatin1Char('/') + name, copy + QLatin1Char('/') + name));
            }
            QFile archive(copy + QStringLiteral("/download.part"));
            // One extra byte at the end is enough: the archive no longer agrees with its signed
            // manifest, although both manifest and signature are unchanged.
            QVERIFY(archive.open(QIODevice::Append));
            archive.write("x");
            archive.close();
            // The bundle is unpacked from the untouched archive, so it is valid itself. The
            // archive is not an argument of the program; passing this bundle is what leads it to
            // the changed archive lying beside it.
            if (!QFileInfo::exists(copy + QStringLiteral("/Orvex.app")))
                QVERIFY(macupdate::extractZip(m_cache + QStringLiteral("/download.part"), copy));
            arguments[1] = copy + QStringLiteral("/Orvex.app");
        }
        // Read after the change, since the equal-build row replaces the installed bundle. The
        // value to compare with is therefore 210 there and 186 where the usual install is kept.
        const QString before = sealedBuild(m_target);
        const int exitCode = run(arguments);
        // The lock and the other user's process are released before the checks, because a failing
        // check returns from the test at once.
        if (lock >= 0)
            ::close(lock);
        if (stranger) {
            stranger->kill();
            stranger->waitForFinished();
        }
        const QString failed = failure(failedIn);
        QVERIFY2(exitCode == 1 && failed == code,
                 qPrintable(QStringLiteral("exit %1, %2 instead of %3; %4").arg(exitCode).arg(failed, code, applicationsReport())));
        // Neither a journal nor the ready file may exist: the refusal has to come before the
        // program commits to an install or reports that it is ready.
        QVERIFY(!QFileInfo::exists(transaction + QStringLiteral("/transaction.json")));
        QCOMPARE(sealedBuild(m_target), before);
        QVERIFY(!QFileInfo::exists(transaction + QStringLiteral("/ready")));
    }

    void relaunchInstallCompletes()
    {
        const QString transaction = newTransaction();
        // The last argument says how the application behaves during the wait. Here it quits as
        // asked, the program swaps the bundles, starts the new version and waits for its
        // confirmation before it ends.
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), QStringLiteral("quit")), 0);
        // The result file and the transaction's own journal must agree on the final state.
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
        QCOMPARE(state(transaction + QStringLiteral("/transaction.json")), QStringLiteral("completed"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
        const auto journal = macupdate::readJSON(resultFile());
        // The journal still names the backup after completion, but the bundle at that path and the
        // transaction's copy of the archive have been removed.
        QVERIFY(!QFileInfo::exists(journal->value(QStringLiteral("backup")).toString()));
        QVERIFY(!QFileInfo::exists(transaction + QStringLiteral("/update.zip")));
        // The ready file and the journal carry the same identifier, which ties the signal to this
        // very transaction.
        QCOMPARE(macupdate::readJSON(transaction + QStringLiteral("/ready"))->value(QStringLiteral("id")).toString(),
                 journal->value(QStringLiteral("id")).toString());
        QCOMPARE(macupdate::running(m_target).size(), 1); // the new version runs
    }

    void helpPrintsTheUsage()
    {
        QByteArray output;
        // Asking for help is a valid call: it ends with 0 and prints to standard output, unlike
        // the wrong calls that end with 2.
        QCOMPARE(run({QStringLiteral("--help")}, {}, &output), 0);
        QVERIFY(output.startsWith("Usage: OrvexUpdateHelper"));
        QVERIFY(output.contains("--recover"));
    }

    // A home folder reached through a link (/home -> /var/home on image-based systems): install, recovery,
    // completion and cleanup all work on the paths as the application passes them.
    void linkedHomeFolder()
    {
        const QString linked = m_dir.filePath(QStringLiteral("linked-home"));
        QVERIFY(QFile::link(m_home, linked));
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        const QString savedTarget = m_target;
        const QProcessEnvironment savedEnvironment = m_environment;
        // Later tests use the same environment and target, so they are put back by a guard, which
        // also runs when a check fails halfway.
        auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            qputenv("XDG_DATA_HOME", savedData);
            m_target = savedTarget;
            m_environment = savedEnvironment;
            QFile::remove(linked);
        });
        // The home folder is changed in this process as well as in m_environment, so that helpers
        // called here and programs started from here see the same linked path.
        qputenv("HOME", QFile::encodeName(linked));
        qputenv("XDG_DATA_HOME", QFile::encodeName(linked + QStringLiteral("/.local/share")));
        m_environment.insert(QStringLiteral("HOME"), linked);
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), linked + QStringLiteral("/.local/share"));
        // The new version is kept from confirming itself, so both installs stop at
        // "awaitingLaunch" and the test can give the recover and complete commands itself.
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        m_target = linked + QStringLiteral("/Applications/Orvex.app");

        const QString first = newTransaction();
        QCOMPARE(install(first, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
        // Recovery of an install that was never confirmed puts build 186 back and reports success,
        // although the state it leaves is "rolledBack".
        QCOMPARE(run({QStringLiteral("--recover"), first}), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("rolledBack"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
        // The lookup of running copies compares plain strings, so the resolved path is passed
        // here; the linked spelling would not match.
        killApplicationsOf(QFileInfo(m_target).canonicalFilePath());

        const QString second = newTransaction();
        QCOMPARE(install(second, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")), 0);
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
        const qint64 pid = startApplication();
        const auto journal = *macupdate::readJSON(resultFile());
        // The test writes the record in place of the application: the transaction's identifier,
        // the new build and the process that runs it. The record and the command below name the
        // same process.
        QVERIFY(macupdate::writeJSON(second + QStringLiteral("/health.json"),
                                     {{QStringLiteral("id"), journal.value(QStringLiteral("id"))},
                                      {QStringLiteral("build"), QStringLiteral("210")}, {QStringLiteral("pid"), pid}}));
        QCOMPARE(run({QStringLiteral("--complete-install"), second, QString::number(pid)}), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
        QVERIFY(!QFileInfo::exists(journal.value(QStringLiteral("backup")).toString()));
        // The first transaction's folder and the bundle it moved aside went with the second install.
        QVERIFY(!QFileInfo::exists(first));
        // The bundle and the two lock files are all that may remain, with hidden entries included,
        // so a forgotten backup or stage would show up. The parentheses around the list keep its
        // commas from being read as separate macro arguments.
        QCOMPARE(QDir(m_home + QStringLiteral("/Applications")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral(".orvex-run-Orvex.app.lock"), QStringLiteral(".orvex-update.lock"),
                              QStringLiteral("Orvex.app")}));
    }

    void sevenArgumentsInstallInRelaunchMode()
    {
        const QString transaction = newTransaction();
        // The empty mode stands for a call without the eighth word. Ending in "completed" shows
        // that relaunching is the default, as the quit mode would stop at "awaitingLaunch".
        QCOMPARE(install(transaction, startApplication(), QString(), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
    }

    // A result that cannot be parsed counts as no result and does not block an install. This
    // differs from a readable result without a state, which is refused as needing recovery.
    void resultThatIsNotJsonAllowsAnInstall()
    {
        QVERIFY(writeAll(resultFile(), "not json"));
        const QString transaction = newTransaction();
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
    }

    void quitInstallCompletesAtTheNextStart()
    {
        const QString transaction = newTransaction();
        // With the mode "quit" the program ends after the swap without starting the new version,
        // so nobody has confirmed it yet.
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
        const QString backup = macupdate::readJSON(resultFile())->value(QStringLiteral("backup")).toString();
        // Until the new version has proved that it starts, the old one must stay whole, since it
        // is what a recovery would put back.
        QCOMPARE(sealedBuild(backup), QStringLiteral("186"));
        QVERIFY(macupdate::running(m_target).isEmpty());
        // The user starts the new version: it writes its record and starts "--complete-install" itself.
        startApplication();
        QVERIFY(waitFor([&] { return state(resultFile()) == QLatin1String("completed"); }, 15000));
        // Waited for separately, because the state may already read "completed" a moment before
        // the backup is gone.
        QVERIFY(waitFor([&] { return !QFileInfo::exists(backup); }, 5000));
    }

    void calledOff_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel during the wait") << "cancel";
        QTest::newRow("application never quits") << "stay";
    }
    void calledOff()
    {
        QFETCH(QString, how);
        const QString transaction = newTransaction();
        QProcessEnvironment extra;
        // Limits the wait for the application to 30 polls, so the row in which it stays open ends
        // soon.
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_EXIT_POLLS"), QStringLiteral("30"));
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), how, extra), 1);
        QCOMPARE(state(resultFile()), QStringLiteral("cancelled"));
        // Calling an install off is an outcome of its own: the exit code is 1, but no failure
        // record is written. The old build stays in place and the staged copy is cleared away.
        QVERIFY(failure(transaction).isEmpty());
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
        QVERIFY(!QFileInfo::exists(macupdate::readJSON(resultFile())->value(QStringLiteral("stage")).toString()));
    }

    void reusedProcessIdentifierCountsAsEnded()
    {
        // The application's identifier with another start time: the program must not wait for it.
        const QString transaction = newTransaction();
        const qint64 pid = startApplication();
        QProcess helper;
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_EXIT_POLLS"), QStringLiteral("600"));
        QVERIFY(startUntilReady(&helper, transaction, pid, extra));
        stopApplications();
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitCode(), 0);
    }

    // A second copy started from the target while the install waits: the swap waits for it to end as well, and
    // then goes on, whichever copy ends last.
    void secondCopyStartedDuringTheInstall()
    {
        const QString transaction = newTransaction();
        const qint64 pid = startApplication();
        QProcess helper;
        QVERIFY(startUntilReady(&helper, transaction, pid));
        QVERIFY(startApplication() > 0);
        // The first entry is the copy whose identifier the program was given. With it gone, only
        // the second copy can still hold the install up.
        m_applications.front()->kill();
        m_applications.front()->waitForFinished();
        // The wait is expected to time out: a program that watched just the given process would go
        // on to the swap within this second.
        QVERIFY(!helper.waitForFinished(1000));
        // Still "prepared" and still build 186 means that nothing has been moved yet, so the
        // second copy keeps running from an unchanged bundle.
        QCOMPARE(state(resultFile()), QStringLiteral("prepared"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
        stopApplications();
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
    }

    // A copy started while the update program makes its last checks before the swap (the program is held there):
    // it waits until the swap is done and then runs the new version from the target, which completes the
    // install. No copy ever runs from the backup folder.
    void copyStartedDuringTheLastChecks()
    {
        const QString transaction = newTransaction();
        const qint64 pid = startApplication();
        QProcess helper;
        QProcessEnvironment extra;
        // Makes the program stop itself once its checks are done and before the swap. The test
        // waits until the process is seen as stopped, and later lets it go on with SIGCONT, which
        // makes a very short moment long enough to start a copy in.
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_STOP_AT"), QStringLiteral("checked"));
        QVERIFY(startUntilReady(&helper, transaction, pid, extra));
        stopApplications(); // the application quits for the install
        QVERIFY2(waitFor([&] { return stopped(helper.processId()); }, 60000), qPrintable(applicationsReport()));

        // The copy has come as far as its bundle's run lock (holding it, or waiting for it) before the program
        // goes on.
        const qint64 copy = startApplication();
        QVERIFY(copy > 0);
        // Without this wait the program could finish the swap before the copy had reached the
        // lock, and the test would pass without having tried the overlap.
        QVERIFY(waitFor([&] { return waitsForRunLock(copy); }, 30000));
        ::kill(pid_t(helper.processId()), SIGCONT);
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
        const QString backup = macupdate::readJSON(resultFile())->value(QStringLiteral("backup")).toString();
        // Looks for the one process started above, not for just any copy, so another instance in
        // the same bundle cannot satisfy the check.
        const auto runsFrom = [copy](const QString &bundle) {
            for (const auto &application : macupdate::running(bundle)) {
                if (application.processIdentifier == copy)
                    return true;
            }
            return false;
        };
        // The identifier from before the swap must now be listed under the target, so the waiting
        // copy went on as the new version within the same process.
        QVERIFY2(waitFor([&] { return runsFrom(m_target); }, 10000), qPrintable(applicationsReport()));
        QVERIFY(!runsFrom(backup));
        // The copy is the new version: it confirms itself, which completes the install and removes the backup.
        QVERIFY(waitFor([&] { return state(resultFile()) == QLatin1String("completed"); }, 15000));
        QVERIFY(waitFor([&] { return !QFileInfo::exists(backup); }, 5000));
        QVERIFY(runsFrom(m_target));
    }

    // A shared install: another user, who can read the bundle but not write its folder, starts a copy. It holds
    // the run lock as the owner's copies do. Started while the update program makes its last checks, it waits
    // for the swap and then runs the new version, never the backup; started before, it holds the swap off
    // until it ends.
    void anotherUsersCopy_data()
    {
        QTest::addColumn<bool>("duringLastChecks");
        QTest::newRow("started during the last checks") << true;
        QTest::newRow("running before the swap") << false;
    }
    void anotherUsersCopy()
    {
        QFETCH(bool, duringLastChecks);
        const QString transaction = newTransaction();
        const qint64 pid = startApplication();
        QProcess helper;
        QProcessEnvironment extra;
        // Only this row holds the program before the swap; in the other one the running copy
        // itself is what delays it.
        if (duringLastChecks)
            extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_STOP_AT"), QStringLiteral("checked"));
        QVERIFY(startUntilReady(&helper, transaction, pid, extra));
        // The lock file that the owner's copy made can be opened by every user, and written by its owner alone.
        struct stat lockStatus;
        // The mask keeps the permission bits together with the set-id and sticky bits, so 0644 has
        // to match exactly, with none of them set.
        QCOMPARE(::stat(QFile::encodeName(macupdate::runLockPath(m_target)).constData(), &lockStatus), 0);
        QCOMPARE(int(lockStatus.st_mode & 07777), 0644);
        std::unique_ptr<QProcess> copy;
        // Ends the copy on each way out, including a failed check. The pointer may be empty,
        // either because no copy was started yet or because the second branch has already ended
        // and reset it.
        auto endCopy = qScopeGuard([&] {
            if (copy) {
                copy->kill();
                copy->waitForFinished();
            }
        });
        if (duringLastChecks) {
            stopApplications();
            QVERIFY2(waitFor([&] { return stopped(helper.processId()); }, 60000), qPrintable(applicationsReport()));
            copy = startSharedCopy();
            QVERIFY(copy);
            // The copy must be seen at the lock, with nothing printed so far, before the program
            // is let go on. Its first line appears only once it has entered.
            QVERIFY2(waitFor([&] { return waitsForRunLock(copy->processId()); }, 30000),
                     copy->readAllStandardOutput() + copy->readAllStandardError());
            QVERIFY(copy->readAllStandardOutput().isEmpty());
            ::kill(pid_t(helper.processId()), SIGCONT);
        } else {
            copy = startSharedCopy();
            QVERIFY(copy);
            QVERIFY(copy->waitForReadyRead(30000));
            // The copy prints the build it entered as: 186 here, before the swap, and 210 in the
            // other row, where it had to wait for the swap to finish.
            QCOMPARE(copy->readAllStandardOutput(), QByteArray("entered 186\n"));
            // The owner's application quits, so from here on the other user's copy alone holds the
            // swap off. The program must still be waiting after 1.5 seconds, with the old build in
            // place.
            stopApplications();
            QVERIFY(!helper.waitForFinished(1500));
            QCOMPARE(state(resultFile()), QStringLiteral("prepared"));
            QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
            copy->kill();
            copy->waitForFinished();
            copy.reset();
        }
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
        if (duringLastChecks) {
            // The copy went on only after the swap, as the new version at the path it was started by.
            QVERIFY(copy->waitForReadyRead(30000));
            // Build 210 in the first line means the copy did not carry on with the old program it
            // was started from.
            QCOMPARE(copy->readAllStandardOutput(), QByteArray("entered 210\n"));
            const auto runs = macupdate::running(m_target);
            // Exactly one process may run from the target, and it must be the copy with its
            // original identifier, not a second one started in its place.
            QVERIFY2(runs.size() == 1 && runs.first().processIdentifier == copy->processId(),
                     qPrintable(applicationsReport()));
            const QString backup = macupdate::readJSON(resultFile())->value(QStringLiteral("backup")).toString();
            QVERIFY(macupdate::running(backup).isEmpty());
        }
    }

    // What follows a missing confirmation depends on whether the new version still runs. Once it
    // has exited, the old bundle can be put back; while it runs, its bundle is left alone and the
    // decision is kept for a later recovery.
    void newVersionWithoutHealthRecord_data()
    {
        QTest::addColumn<bool>("keepsRunning");
        QTest::addColumn<QString>("finalState");
        QTest::newRow("exits: rolled back") << false << "rolledBack";
        QTest::newRow("keeps running: recovery required") << true << "recoveryRequired";
    }
    void newVersionWithoutHealthRecord()
    {
        QFETCH(bool, keepsRunning);
        QFETCH(QString, finalState);
        const QString transaction = newTransaction();
        QProcessEnvironment extra;
        // The first setting keeps the new version from writing its record, the second limits the
        // program's wait for it to 30 polls. With the third, set for one row, the new version
        // exits by itself.
        extra.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_HEALTH_POLLS"), QStringLiteral("30"));
        if (!keepsRunning)
            extra.insert(QStringLiteral("ORVEX_FIXTURE_APP_STAY"), QStringLiteral("0"));
        // Both rows end with 1, so the exit code does not tell them apart; the state in the result
        // file does.
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), QStringLiteral("quit"), extra), 1);
        QCOMPARE(state(resultFile()), finalState);
        const auto journal = *macupdate::readJSON(resultFile());
        const QString backup = journal.value(QStringLiteral("backup")).toString();
        // A bundle taken out of the target by a rollback lies beside the stage path, under the
        // same name with "-failed" added.
        const QString failedBundle = journal.value(QStringLiteral("stage")).toString() + QStringLiteral("-failed");
        // Nothing has been swapped back here: the target keeps build 210 and the backup still
        // holds 186, so a later recovery has what it needs.
        if (keepsRunning) {
            QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
            QCOMPARE(sealedBuild(backup), QStringLiteral("186"));
        } else {
            // The backup has moved back into the target, so nothing remains at its own path, and
            // the new bundle was set aside instead of being deleted.
            QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
            QCOMPARE(sealedBuild(failedBundle), QStringLiteral("210"));
            QVERIFY(!QFileInfo::exists(backup));
            // The previous version was started again.
            QVERIFY(waitFor([&] { return !macupdate::running(m_target).isEmpty(); }, 5000));
        }
    }
};

QTEST_GUILESS_MAIN(UpdateProgramTest)
#include "tst_updateprogram.moc"
