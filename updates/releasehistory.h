#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// Release notes for people: the feed's changelog merged with the history compiled into the program, cleaned of
// internal build numbers. Pure functions, callable on any thread.
namespace updates {

// The cleaned entry of version as a one-element array; empty when no entry has that version. Where a
// language tags its groups with "build N", only the groups of build are kept.
QJsonArray latestReleaseChangelog(const QJsonArray &entries, const QString &version, qint64 build);

// The feed's entries merged with ":/updates/release-history.json", cleaned, without empty or repeated
// releases, newest first. Only the entry of version is filtered by build.
QJsonArray fullReleaseChangelog(QJsonArray feedEntries, const QString &version, qint64 build);

// The language keys of the notes to show for an interface language (a ui_language code), in the order to try
// them: its own, then English, then Simplified Chinese, which a Traditional Chinese interface never falls to.
QStringList notesLanguages(const QString &language);

// The text without build-number phrases, trimmed.
QString publicReleaseText(QString text);

} // namespace updates
