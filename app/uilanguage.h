#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

class QSettings;

// The nine user-interface languages, the rules that map any locale tag onto one of them, and the one
// installed translation catalogue. English is the source language and has no catalogue.
// GUI thread only: the translator is installed into the application object.
namespace ui_language {

struct Language
{
    QString code;
    QString nativeName;
    QString englishName;
};

const QVector<Language> &supported();
// A supported code for a locale tag ("en_GB" gives "en-US"), or an empty string.
QString matched(QString tag);
// The first tag that matches, else "en-US".
QString systemLanguage(const QStringList &tags);
// matched(code), else "zh-CN".
QString normalized(const QString &code);
// The matched value of "app/language" when it matches, else systemLanguage(systemTags).
QString preferred(QSettings &settings, const QStringList &systemTags);
// Installs the catalogue of normalized(code) together with Qt's own catalogues of that language (from Qt's
// translations folder, where installed); "en-US" only removes the installed ones.
// False when the catalogue could not be loaded: the interface then shows the English texts.
bool install(const QString &code);
// The locale of an interface language, for numbers and dates shown in that language.
QLocale locale(const QString &code);
// The locale of the installed language ("en-US" before any was installed), for numbers written into its texts.
QLocale installedLocale();
QString englishName(const QString &code);
// Sentences joined as the language of each writes them: Chinese and Japanese put no space after their full
// stop (or any other ideograph, kana or full-width sign), the others one.
QString joinedSentences(const QStringList &sentences);

} // namespace ui_language
