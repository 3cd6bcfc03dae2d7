/*
 * Each test puts a mimeapps.list, or something else in its place, into a throw-away home, calls
 * the code under test and compares the resulting bytes or the default handler found. The tests
 * share one sandbox, whose constructor points the process's XDG variables into it, so it has to
 * exist before the first call. It is emptied before each test and each data row, so none of them
 * sees an earlier one's list.
 */
#include "associations/launchservices.h"
#include "associations/xdgmimeapps.h"
#include "xdgsandbox.h"

#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

// Changing the user's mimeapps.list: one edit for many types that keeps everything else byte for byte,
// writers that do not lose each other's entries, and files that are not regular files.
class XdgMimeAppsTest : public QObject
{
    Q_OBJECT

private:
    // Empty until initTestCase() fills it; list() and init() dereference it without a check.
    std::optional<XdgSandbox> m_sandbox;

    QString list() const { return m_sandbox->configHome() + QStringLiteral("/mimeapps.list"); }

private slots:
    void initTestCase() { m_sandbox.emplace(); }
    void init() { m_sandbox->reset(); }

    void edit_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // edit() writes no file for this row, so writeDefaults() also has to create the list.
        QTest::newRow("empty") << QByteArray() << QByteArray("[Default Applications]\nimage/png=v.desktop;\nimage/gif=v.desktop;\n");
        // The image/gif line goes before the blank line that ends the group, not after it, and the
        // same key under Added Associations keeps its value.
        QTest::newRow("carriage returns kept, new lines take them")
            << QByteArray("# kept\r\n[Default Applications]\r\ntext/plain=t.desktop;\r\nimage/png=old.desktop;\r\n\r\n"
                          "[Added Associations]\r\nimage/png=a.desktop;\r\n")
            << QByteArray("# kept\r\n[Default Applications]\r\ntext/plain=t.desktop;\r\nimage/png=v.desktop;\r\n"
                          "image/gif=v.desktop;\r\n\r\n[Added Associations]\r\nimage/png=a.desktop;\r\n");
        // a.desktop becomes v.desktop and the b.desktop line goes. image/gif is changed where it
        // stands, in the second group, rather than added to the first.
        QTest::newRow("repeated group and key: the first line takes the value, the others go")
            << QByteArray("[Default Applications]\nimage/png=a.desktop;\n# note\nimage/png=b.desktop;\n[Removed Associations]\n"
                          "image/png=c.desktop;\n[Default Applications]\nimage/gif=d.desktop;\ntext/plain=t.desktop;\n")
            << QByteArray("[Default Applications]\nimage/png=v.desktop;\n# note\n[Removed Associations]\n"
                          "image/png=c.desktop;\n[Default Applications]\nimage/gif=v.desktop;\ntext/plain=t.desktop;\n");
        // The header needs a line break before the entries, or the first would run into it.
        QTest::newRow("group without entries, last line without line break")
            << QByteArray("[Default Applications]") << QByteArray("[Default Applications]\nimage/png=v.desktop;\nimage/gif=v.desktop;\n");
        QTest::newRow("other groups only") << QByteArray("[Added Associations]\nimage/png=a.desktop;")
                                           << QByteArray("[Added Associations]\nimage/png=a.desktop;\n[Default Applications]\n"
                                                         "image/png=v.desktop;\nimage/gif=v.desktop;\n");
    }

    void edit()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // The order matters: types not yet in the list are added in this order, image/png first.
        const QVector<QPair<QString, QString>> change{{"image/png", "v.desktop"}, {"image/gif", "v.desktop"}};
        QCOMPARE(xdg::withDefaults(before, change), after);
        // Written as edited, and a second identical change leaves the file alone.
        if (!before.isEmpty())
            XdgSandbox::write(list(), before);
        QVERIFY(xdg::writeDefaults(change));
        QCOMPARE(XdgSandbox::read(list()), after);
        QVERIFY(xdg::writeDefaults(change));
        QCOMPARE(XdgSandbox::read(list()), after);
    }

    // Many writers at once (threads here; other copies of the program take the same lock file): every entry
    // each of them set is in the file afterwards, and no temporary file is left.
    void concurrentWritersKeepEveryEntry()
    {
        XdgSandbox::write(list(), "# mine\n[Default Applications]\ntext/plain=t.desktop;\n");
        QStringList types;
        for (int i = 0; i < 32; ++i)
            types << QStringLiteral("application/x-test-%1").arg(i);
        // The threads only count failures, and the check waits until they have been joined.
        std::atomic<int> failures{0};
        std::vector<std::thread> writers;
        for (const QString &type : qAsConst(types)) {
            writers.emplace_back([type, &failures] {
                if (!xdg::writeDefaults({{type, QStringLiteral("v.desktop")}}))
                    ++failures;
            });
        }
        // Nothing between starting and joining may return early: destroying a joinable std::thread
        // ends the program.
        for (std::thread &writer : writers)
            writer.join();
        QCOMPARE(failures.load(), 0);
        const QByteArray content = XdgSandbox::read(list());
        QVERIFY(content.startsWith("# mine\n[Default Applications]\ntext/plain=t.desktop;\n"));
        // The leading line break and the "=" make this a whole-line match, so x-test-1 is not
        // found in the line of x-test-11.
        for (const QString &type : qAsConst(types))
            QVERIFY2(content.contains('\n' + type.toUtf8() + "=v.desktop;\n"), qPrintable(type));
        // Hidden files count too, so a leftover with a leading dot fails this; the one file
        // allowed is the list itself.
        QCOMPARE(QDir(m_sandbox->configHome()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A link to the list (kept elsewhere, say in a dotfiles folder) is written through, not replaced.
    void linkedListIsWrittenThrough()
    {
        const QString target = m_sandbox->path() + QStringLiteral("/dotfiles/mimeapps.list");
        XdgSandbox::write(target, "[Default Applications]\n");
        QVERIFY(QFile::link(target, list()));
        QVERIFY(xdg::writeDefaults({{"image/png", "v.desktop"}}));
        // Renaming a new file over the list would leave a regular file here and the target
        // unchanged.
        QVERIFY(QFileInfo(list()).isSymLink());
        QCOMPARE(XdgSandbox::read(target), QByteArray("[Default Applications]\nimage/png=v.desktop;\n"));
    }

    // A FIFO where a configuration file belongs is neither waited on nor read, nor replaced.
    void fifoInsteadOfAFile_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("user list") << "home/.config/mimeapps.list";
        QTest::newRow("system list") << "etc/xdg/mimeapps.list";
        QTest::newRow("cache") << "usr/share/applications/mimeinfo.cache";
        QTest::newRow("desktop entry") << "usr/share/applications/fifo.desktop";
    }

    void fifoInsteadOfAFile()
    {
        QFETCH(QString, where);
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("beta"), QStringLiteral("Beta"),
                                   {"image/png"});
        // fifo.desktop comes first, so the lookup has to get past it to reach beta.desktop.
        XdgSandbox::write(m_sandbox->systemConfig() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/png=fifo.desktop;beta.desktop;\n");
        const QString path = m_sandbox->path() + QLatin1Char('/') + where;
        // mkfifo() fails on an existing path, and in the "system list" row the list was written
        // there just above.
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // With the system list itself a FIFO, nothing names a default, and beta declaring
        // image/png in its entry is not enough to make it one.
        const QString expected = where.startsWith(QLatin1String("etc")) ? QString() : QStringLiteral("beta");
        // Opening a FIFO for reading normally blocks until a writer appears, so a lookup that did
        // so would hang here.
        QCOMPARE(launch_services::defaultHandlerForMimeType(QStringLiteral("image/png")), expected);
        if (where.startsWith(QLatin1String("home"))) {
            QVERIFY(!xdg::writeDefaults({{"image/png", "beta.desktop"}}));
            QVERIFY(!QFileInfo(path).isFile());
        }
    }
};

QTEST_MAIN(XdgMimeAppsTest)
#include "tst_xdgmimeapps.moc"
