#include "app/uilanguage.h"

#include "app/filedialoglocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include <vector>

namespace ui_language {
namespace {

struct Installed
{
    QTranslator *translator = nullptr;
    // Qt's own catalogues (its dialogs, standard buttons, network and file errors) for the same language.
    std::vector<QTranslator *> qtTranslators;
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

// The catalogues of Qt's own texts for a language, lowest priority first (a later one wins where both
// translate a text). Qt ships no European Portuguese "qtbase" catalogue: its older complete catalogue covers
// the dialogs, the Brazilian one the texts added since. Where the old one misspells a text of the file
// dialog or the Brazilian one words it as Brazil does, the program's own catalogue (looked up before all of
// these) carries the text again: see kMendedQtTexts.
QStringList qtCatalogues(const QString &code)
{
    if (code == QLatin1String("pt-PT"))
        return {QStringLiteral("qtbase_pt_BR"), QStringLiteral("qtmultimedia_pt_BR"), QStringLiteral("qt_pt_PT")};
    QString file = code;
    file.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString language = primarySubtag(code);
    // Chinese catalogues are by script and region; the others by language alone.
    const QString suffix = language == QLatin1String("zh") ? file : language;
    return {QStringLiteral("qtbase_") + suffix, QStringLiteral("qtmultimedia_") + suffix};
}

void removeQtTranslators(Installed &state)
{
    for (QTranslator *translator : state.qtTranslators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    state.qtTranslators.clear();
}

// Loads what there is of Qt's catalogues; a missing one leaves those texts in English.
void installQtTranslators(Installed &state, const QString &code)
{
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    for (const QString &name : qtCatalogues(code)) {
        auto *translator = new QTranslator;
        if (!translator->load(name, folder)) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        state.qtTranslators.push_back(translator);
    }
}

// Texts of Qt's file dialog that the program's catalogues translate again, so that a European Portuguese
// reader sees them as Portugal writes them ("Ficheiros do tipo:", not "FIcheiros"; "Guardar", not "Gravar"
// or "Salvar"). The other catalogues give Qt's own translation of each.
[[maybe_unused]] const char *const kMendedQtTexts[] = {
    QT_TRANSLATE_NOOP("QFileDialog", "Files of type:"),
    QT_TRANSLATE_NOOP("QFileDialog", "&Save"),
    QT_TRANSLATE_NOOP("QFileDialog", "Save As"),
    QT_TRANSLATE_NOOP("QFileDialog", "%1 File"),
    QT_TRANSLATE_NOOP("QFileDialog", "All files (*)"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
};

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
    removeQtTranslators(state);
    state.code.clear();
    if (wanted == QLatin1String("en-US")) {
        state.code = wanted;
        file_dialog_locale::follow(locale(wanted));
        return true;
    }
    QString file = wanted;
    file.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (!state.translator->load(QStringLiteral(":/i18n/orvex_%1.qm").arg(file))) {
        file_dialog_locale::follow(locale(QStringLiteral("en-US")));
        return false;
    }
    // Qt's catalogues first, so the program's own texts are looked up before them.
    installQtTranslators(state, wanted);
    QCoreApplication::installTranslator(state.translator);
    state.code = wanted;
    file_dialog_locale::follow(locale(wanted));
    return true;
}

QLocale locale(const QString &code)
{
    QString name = normalized(code);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QLocale(name);
}

QLocale installedLocale()
{
    const QString code = installed().code;
    return locale(code.isEmpty() ? QStringLiteral("en-US") : code);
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

QString joinedSentences(const QStringList &sentences)
{
    QString joined;
    for (const QString &sentence : sentences) {
        if (sentence.isEmpty())
            continue;
        if (!joined.isEmpty()) {
            const ushort last = joined.back().unicode();
            const bool wide = (last >= 0x3000 && last <= 0x30ff) || (last >= 0x3400 && last <= 0x9fff)
                || (last >= 0xff00 && last <= 0xffef);
            if (!wide)
                joined += QLatin1Char(' ');
        }
        joined += sentence;
    }
    return joined;
}

} // namespace ui_language
