#include "app/uilanguage.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

namespace ui_language {
namespace {

struct Installed
{
    QTranslator *translator = nullptr;
    QString code;
};

// Created on first use and kept until the process ends.
Installed &installed()
{
    static Installed state;
    if (!state.translator)
        state.translator = new QTranslator;
    return state;
}

QString primarySubtag(const QString &tag)
{
    return tag.section(QLatin1Char('-'), 0, 0);
}

} // namespace

const QVector<Language> &supported()
{
    static const QVector<Language> languages = {
        {QStringLiteral("zh-CN"), QStringLiteral("简体中文"), QStringLiteral("Simplified Chinese")},
        {QStringLiteral("zh-TW"), QStringLiteral("繁體中文"), QStringLiteral("Traditional Chinese")},
        {QStringLiteral("en-US"), QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("ja-JP"), QStringLiteral("日本語"), QStringLiteral("Japanese")},
        {QStringLiteral("ko-KR"), QStringLiteral("한국어"), QStringLiteral("Korean")},
        {QStringLiteral("de-DE"), QStringLiteral("Deutsch"), QStringLiteral("German")},
        {QStringLiteral("fr-FR"), QStringLiteral("Français"), QStringLiteral("French")},
        {QStringLiteral("es-ES"), QStringLiteral("Español"), QStringLiteral("Spanish")},
        {QStringLiteral("pt-PT"), QStringLiteral("Português"), QStringLiteral("Portuguese")},
    };
    return languages;
}

QString matched(QString tag)
{
    tag = tag.trimmed().replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString primary = primarySubtag(tag);
    if (primary.compare(QLatin1String("zh"), Qt::CaseInsensitive) != 0) {
        for (const Language &language : supported()) {
            if (primarySubtag(language.code).compare(primary, Qt::CaseInsensitive) == 0)
                return language.code;
        }
        return QString();
    }
    // Chinese: the script decides before the region, so zh-Hans-TW is Simplified.
    if (tag.contains(QLatin1String("Hans"), Qt::CaseInsensitive))
        return QStringLiteral("zh-CN");
    for (const char *traditional : {"TW", "HK", "MO", "Hant"}) {
        if (tag.contains(QLatin1String(traditional), Qt::CaseInsensitive))
            return QStringLiteral("zh-TW");
    }
    return QStringLiteral("zh-CN");
}

QString systemLanguage(const QStringList &tags)
{
    for (const QString &tag : tags) {
        const QString code = matched(tag);
        if (!code.isEmpty())
            return code;
    }
    return QStringLiteral("en-US");
}

QString normalized(const QString &code)
{
    const QString match = matched(code);
    return match.isEmpty() ? QStringLiteral("zh-CN") : match;
}

QString preferred(QSettings &settings, const QStringList &systemTags)
{
    const QString stored = matched(settings.value(QStringLiteral("app/language")).toString());
    return stored.isEmpty() ? systemLanguage(systemTags) : stored;
}

bool install(const QString &code)
{
    const QString wanted = normalized(code);
    Installed &state = installed();
    if (wanted == state.code)
        return true;
    QCoreApplication::removeTranslator(state.translator);
    state.code.clear();
    if (wanted == QLatin1String("en-US")) {
        state.code = wanted;
        return true;
    }
    QString file = wanted;
    file.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (!state.translator->load(QStringLiteral(":/i18n/orvex_%1.qm").arg(file)))
        return false;
    QCoreApplication::installTranslator(state.translator);
    state.code = wanted;
    return true;
}

QString englishName(const QString &code)
{
    const QString wanted = normalized(code);
    for (const Language &language : supported()) {
        if (language.code == wanted)
            return language.englishName;
    }
    return QStringLiteral("English");
}

} // namespace ui_language
