/*
 * Checks how stored release notes are turned into what users see: build numbers are stripped from
 * text, groups tagged for another build are dropped, and the feed's entries are merged with the
 * history compiled into the program. The tests build their input and expected output with the same
 * two helpers, group and entry, and compare JSON values. The later steps depend on the text
 * cleaning: an item such as "build 12" is empty, and "A. (build 3)" a duplicate, only once the
 * build phrase is gone.
 */
#include "updates/releasehistory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>
#include <QVersionNumber>
#include <QtTest>

namespace {

QJsonObject group(const QString &title, const QStringList &items)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("items"), QJsonArray::fromStringList(items)}};
}

// The date is the same for all entries made here, so an order seen among them in a merged list
// cannot come from it. latestReleaseChangelog also checks that it passes through unchanged.
QJsonObject entry(const QString &version, const QJsonObject &sections)
{
    return {{QStringLiteral("version"), version}, {QStringLiteral("date"), QStringLiteral("2030-01-01")},
            {QStringLiteral("sections"), sections}};
}

// An unreadable resource gives an empty array and not an error; the size check in
// builtInHistoryIsInTheProgram is where that shows.
QJsonArray builtIn()
{
    QFile file(QStringLiteral(":/updates/release-history.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

// Keeps one string per entry, empty where the version is missing, so an index into this list is
// also an index into entries. fullReleaseChangelog relies on both points.
QStringList versionsOf(const QJsonArray &entries)
{
    QStringList versions;
    for (const QJsonValue &value : entries)
        versions << value.toObject().value(QStringLiteral("version")).toString();
    return versions;
}

} // namespace

class ReleaseHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void publicReleaseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("build in parentheses") << QStringLiteral("Faster start (build 186)") << QStringLiteral("Faster start");
        QTest::newRow("build in full-width parentheses") << QStringLiteral("启动更快（Build 186）") << QStringLiteral("启动更快");
        QTest::newRow("Mac build phrase") << QStringLiteral("Mac build 186: faster") << QStringLiteral(": faster");
        QTest::newRow("build without a blank") << QStringLiteral("BUILD186 notes") << QStringLiteral("notes");
        QTest::newRow("Chinese build number") << QStringLiteral("构建号 186 修复崩溃") << QStringLiteral("修复崩溃");
        QTest::newRow("Chinese build without 号") << QStringLiteral("构建186") << QString();
        QTest::newRow("only a build phrase") << QStringLiteral("  Mac build 12  ") << QString();
        // The phrase has to start at a word: the "build 5" inside "rebuild 5" is left alone.
        QTest::newRow("word that merely ends in build") << QStringLiteral("rebuild 5 caches") << QStringLiteral("rebuild 5 caches");
        QTest::newRow("untouched text") << QStringLiteral(" Plain note. ") << QStringLiteral("Plain note.");
    }
    void publicReleaseText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(updates::publicReleaseText(text), cleaned);
    }

    void latestReleaseChangelog_data()
    {
        QTest::addColumn<QJsonObject>("sections");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QJsonObject>("cleaned");
        // Both titles clean to "Improvements", so the item text is what shows which group was
        // kept: "New note." for build 210.
        const QJsonArray tagged{group(QStringLiteral("Improvements (build 209)"), {QStringLiteral("Old note.")}),
                                group(QStringLiteral("Improvements (build 210)"), {QStringLiteral("New note.")})};
        QTest::newRow("groups of another build dropped")
            << QJsonObject{{QStringLiteral("en-US"), tagged}} << qint64(210)
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Improvements"), {QStringLiteral("New note.")})}}};
        // Build 0 matches neither tag. The language stays in the result with an empty array and is
        // not removed.
        QTest::newRow("older release shows no tagged group")
            << QJsonObject{{QStringLiteral("en-US"), tagged}} << qint64(0)
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray()}};
        // A tag is not compared by numeric value alone: 0186 would equal 186, yet the group is
        // dropped.
        QTest::newRow("tag with a leading zero")
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Fixes build 0186"), {QStringLiteral("A.")})}}}
            << qint64(186) << QJsonObject{{QStringLiteral("en-US"), QJsonArray()}};
        // Filtering works per language. The tags in en-US cost it the 209 group, while zh-CN has
        // no tag and keeps what it has.
        QTest::newRow("untagged language keeps every group")
            << QJsonObject{{QStringLiteral("en-US"), tagged},
                           {QStringLiteral("zh-CN"), QJsonArray{group(QStringLiteral("改进"), {QStringLiteral("新。")})}}}
            << qint64(210)
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Improvements"), {QStringLiteral("New note.")})}},
                           {QStringLiteral("zh-CN"), QJsonArray{group(QStringLiteral("改进"), {QStringLiteral("新。")})}}};
        QTest::newRow("items that are only build phrases")
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Internal"),
                                                                      {QStringLiteral("Mac build 186"), QStringLiteral("build 12")})}}}
            << qint64(186) << QJsonObject{{QStringLiteral("en-US"), QJsonArray()}};
        // The tag still has to be read from the title before it is stripped: build 210 selects the
        // group, and the emptied title is then replaced by a heading in the group's language. A
        // title that was empty from the start, as in zh-TW, gets one too.
        QTest::newRow("titles that are only build phrases")
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("build 210"), {QStringLiteral("A.")})}},
                           {QStringLiteral("zh-CN"), QJsonArray{group(QStringLiteral("（build 210）"), {QStringLiteral("甲。")})}},
                           {QStringLiteral("zh-TW"), QJsonArray{group(QString(), {QStringLiteral("乙。")})}}}
            << qint64(210)
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("What's new"), {QStringLiteral("A.")})}},
                           {QStringLiteral("zh-CN"), QJsonArray{group(QStringLiteral("更新内容"), {QStringLiteral("甲。")})}},
                           // In the group's own script: Traditional Chinese is not given the Simplified heading.
                           {QStringLiteral("zh-TW"), QJsonArray{group(QStringLiteral("更新內容"), {QStringLiteral("乙。")})}}};
        // Duplicates are found after cleaning: "A. (build 3)" turns into "A." and is then the
        // second of its kind. The first occurrence keeps its place, giving A., B.
        QTest::newRow("duplicate items once")
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Fixes"),
                                                                      {QStringLiteral("A."), QStringLiteral("B."),
                                                                       QStringLiteral("A. (build 3)")})}}}
            << qint64(3)
            << QJsonObject{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Fixes"), {QStringLiteral("A."), QStringLiteral("B.")})}}};
    }
    void latestReleaseChangelog()
    {
        QFETCH(QJsonObject, sections);
        QFETCH(qint64, build);
        QFETCH(QJsonObject, cleaned);
        // The entry for 1.3.0 comes first as a decoy, so taking the first element instead of
        // matching the version would fail.
        const QJsonArray entries{entry(QStringLiteral("1.3.0"), QJsonObject()), entry(QStringLiteral("1.4.0"), sections)};
        const QJsonArray result = updates::latestReleaseChangelog(entries, QStringLiteral("1.4.0"), build);
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first().toObject().value(QStringLiteral("sections")).toObject(), cleaned);
        QCOMPARE(result.first().toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2030-01-01"));
        // A version without an entry gives an empty array, not the nearest release.
        QVERIFY(updates::latestReleaseChangelog(entries, QStringLiteral("1.5.0"), build).isEmpty());
    }

    void builtInHistoryIsInTheProgram()
    {
        const QResource resource(QStringLiteral(":/updates/release-history.json"));
        QVERIFY(resource.isValid());
        // QFile unpacks a compressed resource unnoticed, so reading the file in builtIn could not
        // show this; QResource is asked directly how the bytes are stored.
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        const QJsonArray history = builtIn();
        QVERIFY(history.size() >= 6);
        for (const QJsonValue &value : history) {
            const QJsonObject sections = value.toObject().value(QStringLiteral("sections")).toObject();
            // Notes in every interface language.
            for (const char *language : {"zh-CN", "zh-TW", "en-US", "ja-JP", "ko-KR", "de-DE", "fr-FR", "es-ES", "pt-PT"})
                QVERIFY2(!sections.value(QLatin1String(language)).toArray().isEmpty(), language);
        }
    }

    void fullReleaseChangelog_data()
    {
        QTest::addColumn<QJsonArray>("feed");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("firstTitle");  // en-US title of the first entry of that version
        QTest::addColumn<QStringList>("absent");  // versions that must not appear

        // Read from the history itself so that these rows follow when a release is added. The
        // second row also expects the first en-US heading of this entry to come out as "What's
        // new"; a first entry with another heading there makes it fail.
        const QString shipped = builtIn().first().toObject().value(QStringLiteral("version")).toString();
        const QJsonObject feedNotes{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("From the feed"), {QStringLiteral("X.")})}}};
        // A group that is present but cleans to nothing, since its one item is a build phrase. The
        // entry thus counts as having no content.
        const QJsonObject emptyNotes{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Internal"), {QStringLiteral("build 7")})}}};
        QTest::newRow("feed entry wins for its version")
            << QJsonArray{entry(shipped, feedNotes)} << shipped << QStringLiteral("From the feed") << QStringList();
        QTest::newRow("feed entry without content gives way to the built-in one")
            << QJsonArray{entry(shipped, emptyNotes)} << shipped << QStringLiteral("What's new") << QStringList();
        // Out of three feed entries just 9.1.0 may remain. The empty string in the absent list
        // stands for the entry without a version, which versionsOf would report that way.
        QTest::newRow("leading v and missing version left out")
            << QJsonArray{entry(QStringLiteral("v9.0.0"), feedNotes), QJsonObject{{QStringLiteral("sections"), feedNotes}},
                          entry(QStringLiteral("9.1.0"), feedNotes)}
            << QStringLiteral("9.1.0") << QStringLiteral("From the feed") << QStringList{QStringLiteral("v9.0.0"), QString()};
        QTest::newRow("duplicate feed versions once")
            << QJsonArray{entry(QStringLiteral("9.2.0"), feedNotes),
                          entry(QStringLiteral("9.2.0"), QJsonObject{{QStringLiteral("en-US"),
                                                                     QJsonArray{group(QStringLiteral("Second"), {QStringLiteral("Y.")})}}})}
            << QStringLiteral("9.2.0") << QStringLiteral("From the feed") << QStringList();
    }
    void fullReleaseChangelog()
    {
        QFETCH(QJsonArray, feed);
        QFETCH(QString, version);
        QFETCH(QString, firstTitle);
        QFETCH(QStringList, absent);
        const QJsonArray merged = updates::fullReleaseChangelog(feed, QStringLiteral("9.9.9"), 999);
        const QStringList versions = versionsOf(merged);
        // One occurrence exactly: none would make the indexOf below give -1, two would mean that
        // feed and built-in entry were both kept.
        QCOMPARE(versions.count(version), 1);
        const QJsonObject found = merged.at(versions.indexOf(version)).toObject();
        const QJsonArray groups =
            found.value(QStringLiteral("sections")).toObject().value(QStringLiteral("en-US")).toArray();
        QCOMPARE(groups.first().toObject().value(QStringLiteral("title")).toString(), firstTitle);
        for (const QString &missing : absent)
            QVERIFY2(!versions.contains(missing), qPrintable(missing));
        for (const QJsonValue &value : builtIn())
            QVERIFY(versions.contains(value.toObject().value(QStringLiteral("version")).toString()));
        // Newest first, by number.
        for (int i = 0; i + 1 < versions.size(); ++i)
            QVERIFY(QVersionNumber::fromString(versions.at(i)) >= QVersionNumber::fromString(versions.at(i + 1)));
    }

    void numericOrderAndOfferedBuild()
    {
        const QJsonObject notes{{QStringLiteral("en-US"),
                                 QJsonArray{group(QStringLiteral("Notes (build 210)"), {QStringLiteral("Offered.")}),
                                            group(QStringLiteral("Notes (build 209)"), {QStringLiteral("Earlier.")})}}};
        const QJsonObject plain{{QStringLiteral("en-US"), QJsonArray{group(QStringLiteral("Notes"), {QStringLiteral("N.")})}}};
        const QJsonArray merged = updates::fullReleaseChangelog(
            QJsonArray{entry(QStringLiteral("0.9.3"), plain), entry(QStringLiteral("0.10.0"), notes)},
            QStringLiteral("0.10.0"), 210);
        const QStringList versions = versionsOf(merged);
        // By number 10 is above 9, whereas a text comparison would rank 0.9.3 higher. Being first
        // in the merged list also means that no built-in version may be higher than 0.10.0.
        QCOMPARE(versions.first(), QStringLiteral("0.10.0"));
        QVERIFY(versions.indexOf(QStringLiteral("0.10.0")) < versions.indexOf(QStringLiteral("0.9.3")));
        const QJsonArray offered =
            merged.first().toObject().value(QStringLiteral("sections")).toObject().value(QStringLiteral("en-US")).toArray();
        QCOMPARE(offered, QJsonArray{group(QStringLiteral("Notes"), {QStringLiteral("Offered.")})});
        // An older release with tagged groups has nothing left to show and is left out.
        const QJsonArray older = updates::fullReleaseChangelog(QJsonArray{entry(QStringLiteral("0.10.0"), notes)},
                                                               QStringLiteral("0.11.0"), 300);
        // Offering 0.11.0 with build 300 makes 0.10.0 a past release, so its 210 group, shown
        // above, is no longer accepted either.
        QVERIFY(!versionsOf(older).contains(QStringLiteral("0.10.0")));
    }
};

QTEST_GUILESS_MAIN(ReleaseHistoryTest)
#include "tst_releasehistory.moc"
