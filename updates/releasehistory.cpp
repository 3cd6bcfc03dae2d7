/*
 * Turns raw changelog entries into the release notes people read. fullReleaseChangelog puts the
 * compiled-in entries behind the feed's and sends them one by one through latestReleaseChangelog,
 * which hands each language's groups to cleanGroups; titles and items there pass through
 * publicReleaseText. What is left without notes is dropped and the rest sorted. The only shared
 * state is constant after its first use: the compiled patterns and the table of default titles.
 */
#include "updates/releasehistory.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVersionNumber>

#include <algorithm>
#include <vector>

namespace updates {

namespace {

// Compiled once and shared between threads.
QRegularExpression compiled(const QString &pattern, QRegularExpression::PatternOptions options)
{
    // With this option \s and \d follow Unicode, so an ideographic space or full-width digits
    // match as well.
    QRegularExpression expression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    // Compiles the pattern now, within the initialisation of the caller's static, rather than at
    // the first match.
    expression.optimize();
    return expression;
}

// Capture 1 holds the digits. "Build 42" matches; "rebuild 42" and "build 42a" do not, for want of
// a word boundary.
const QRegularExpression &buildTag()
{
    static const QRegularExpression pattern =
        compiled(QStringLiteral("\\bbuild\\s*(\\d+)\\b"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QJsonArray builtInHistory()
{
    QFile file(QStringLiteral(":/updates/release-history.json"));
    // A resource that can't be opened or parsed gives an empty array, so the merge goes on with
    // the feed's entries alone.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(file.readAll()).array();
}

// The heading of a group whose title was only a build phrase, in the group's own language.
QString defaultGroupTitle(const QString &language)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("zh-TW"), QStringLiteral("更新內容")},
        {QStringLiteral("ja-JP"), QStringLiteral("新機能")},
        {QStringLiteral("ko-KR"), QStringLiteral("새로운 기능")},
        {QStringLiteral("de-DE"), QStringLiteral("Neuerungen")},
        {QStringLiteral("fr-FR"), QStringLiteral("Nouveautés")},
        {QStringLiteral("es-ES"), QStringLiteral("Novedades")},
        {QStringLiteral("pt-PT"), QStringLiteral("Novidades")},
    };
    const auto found = titles.constFind(language);
    if (found != titles.constEnd())
        return found.value();
    return language.startsWith(QLatin1String("zh")) ? QStringLiteral("更新内容") : QStringLiteral("What's new");
}

// Needs two passes, because one tagged title changes how all groups of the language are treated:
// from then on an untagged group is dropped too. With build 42 and the titles "Build 41", "Build
// 42" and "Fixes", only the second group stays, and its emptied title becomes the default heading.
QJsonArray cleanGroups(const QString &language, const QJsonArray &groups, qint64 build)
{
    bool tagged = false;
    for (const QJsonValue &group : groups) {
        if (buildTag().match(group.toObject().value(QLatin1String("title")).toString()).hasMatch())
            tagged = true;
    }
    const QString buildText = QString::number(build);
    QJsonArray cleaned;
    for (const QJsonValue &value : groups) {
        QJsonObject group = value.toObject();
        const QString title = group.value(QLatin1String("title")).toString();
        if (tagged) {
            const QRegularExpressionMatch match = buildTag().match(title);
            // The digits are compared as text, so "build 042" is not build 42.
            if (!match.hasMatch() || match.captured(1) != buildText)
                continue;
        }
        QString cleanTitle = publicReleaseText(title);
        if (cleanTitle.isEmpty())
            cleanTitle = defaultGroupTitle(language);
        QStringList items;
        for (const QJsonValue &item : group.value(QLatin1String("items")).toArray()) {
            const QString text = publicReleaseText(item.toString());
            // Duplicates are looked for after cleaning: "Fix (build 41)" and "Fix (build 42)" both
            // become "Fix", which is listed once.
            if (!text.isEmpty() && !items.contains(text))
                items << text;
        }
        if (items.isEmpty())
            continue;
        // Replaces two keys in a copy of the group, so its other keys survive.
        group.insert(QStringLiteral("title"), cleanTitle);
        group.insert(QStringLiteral("items"), QJsonArray::fromStringList(items));
        cleaned.append(group);
    }
    return cleaned;
}

// Cleaning keeps a language's key even when all its groups went, so the arrays have to be looked
// into; a non-empty sections object proves nothing.
bool hasNotes(const QJsonObject &entry)
{
    const QJsonObject sections = entry.value(QLatin1String("sections")).toObject();
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
        if (it.value().isArray() && !it.value().toArray().isEmpty())
            return true;
    }
    return false;
}

} // namespace

QString publicReleaseText(QString text)
{
    static const QRegularExpression bracketed = compiled(
        QStringLiteral("\\s*[（(]\\s*build\\s*\\d+\\s*[）)]"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression phrase =
        compiled(QStringLiteral("\\b(?:Mac\\s+)?build\\s*\\d+\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression chinese = compiled(QStringLiteral("构建号?\\s*\\d+"), QRegularExpression::NoPatternOption);
    // Brackets go first: removing the bare phrase before them would turn "Fix (build 42)" into
    // "Fix ()".
    text.remove(bracketed);
    text.remove(phrase);
    text.remove(chinese);
    return text.trimmed();
}

// The first entry with exactly this version text wins, and later ones are not looked at; "1.2"
// does not find "1.2.0".
QJsonArray latestReleaseChangelog(const QJsonArray &entries, const QString &version, qint64 build)
{
    for (const QJsonValue &value : entries) {
        QJsonObject entry = value.toObject();
        if (entry.value(QLatin1String("version")).toString() != version)
            continue;
        const QJsonObject sections = entry.value(QLatin1String("sections")).toObject();
        QJsonObject cleaned;
        for (auto it = sections.constBegin(); it != sections.constEnd(); ++it)
            cleaned.insert(it.key(), cleanGroups(it.key(), it.value().toArray(), build));
        entry.insert(QStringLiteral("sections"), cleaned);
        return QJsonArray{entry};
    }
    return QJsonArray();
}

QJsonArray fullReleaseChangelog(QJsonArray feedEntries, const QString &version, qint64 build)
{
    // The order decides who wins: for a version in both sources the feed's entry is met first and
    // the built-in one is skipped as taken.
    for (const QJsonValue &entry : builtInHistory())
        feedEntries.append(entry);
    QSet<QString> taken;
    std::vector<std::pair<QVersionNumber, QJsonObject>> kept;
    for (const QJsonValue &value : qAsConst(feedEntries)) {
        const QString entryVersion = value.toObject().value(QLatin1String("version")).toString();
        const QVersionNumber number = QVersionNumber::fromString(entryVersion);
        // A version that doesn't start with a number, such as an empty one, parses to null and is
        // left out.
        if (number.isNull() || taken.contains(entryVersion))
            continue;
        const QJsonArray cleaned =
            latestReleaseChangelog(QJsonArray{value}, entryVersion, entryVersion == version ? build : 0);
        // The version searched for was read from this same entry, so the result always has one
        // element.
        const QJsonObject entry = cleaned.first().toObject();
        if (!hasNotes(entry))
            continue;
        // Marked only once notes were found, so an empty feed entry leaves its version open to the
        // built-in one.
        taken.insert(entryVersion);
        kept.emplace_back(number, entry);
    }
    // Compares number by number, which puts 1.10 before 1.9.
    std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QJsonArray merged;
    for (const auto &entry : kept)
        merged.append(entry.second);
    return merged;
}

QStringList notesLanguages(const QString &language)
{
    QStringList keys{language};
    // The tests also keep a key from appearing twice: "en-US" gives en-US, zh-CN, while "de-DE"
    // gives de-DE, en-US, zh-CN.
    if (language != QLatin1String("en-US"))
        keys << QStringLiteral("en-US");
    // Traditional Chinese readers are not shown the Simplified notes.
    if (language != QLatin1String("zh-CN") && language != QLatin1String("zh-TW"))
        keys << QStringLiteral("zh-CN");
    return keys;
}

} // namespace updates
