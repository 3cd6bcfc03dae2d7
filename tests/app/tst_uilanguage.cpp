/*
 * Checks the ui_language functions in two ways: the lookups are fed tables of tags and compared
 * with an exact code or name, while install() is judged by its effect on the running application.
 * Each _data slot supplies the rows for the slot of the same base name. The install slots change
 * the translators of the one QCoreApplication, so each ends by installing en-US again. The
 * counting slot also needs to start with no catalogue in place, which holds because slots run in
 * declaration order and none before it calls install().
 */
#include "app/uilanguage.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Counts the language changes the application object is told about: one per translator added or removed.
class LanguageChangeCounter : public QObject
{
public:
    int count = 0;

protected:
    // Only observes: the events reach this filter because it is installed on the application
    // object, and they go on to that object unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++count;
        // Returning true here would swallow every event sent to the application while the counter
        // is installed.
        return false;
    }
};

} // namespace

class TestUiLanguage : public QObject
{
    Q_OBJECT
private slots:
    void supportedTable();
    void matched_data();
    void matched();
    void systemLanguage_data();
    void systemLanguage();
    void normalized_data();
    void normalized();
    void preferred_data();
    void preferred();
    void englishName_data();
    void englishName();
    void installLoadsOnceAndEnglishRemoves();
    void everyCatalogueInstalls();
};

void TestUiLanguage::supportedTable()
{
    const auto &table = ui_language::supported();
    QStringList codes;
    for (const auto &language : table)
        codes << language.code;
    // The whole order is compared, not just the set of codes, because the checks below index the
    // table by position: 0 is zh-CN, 4 is ko-KR and 8 is pt-PT.
    QCOMPARE(codes, QStringList({"zh-CN", "zh-TW", "en-US", "ja-JP", "ko-KR", "de-DE", "fr-FR", "es-ES", "pt-PT"}));
    QCOMPARE(table.at(0).nativeName, QStringLiteral("简体中文"));
    QCOMPARE(table.at(1).nativeName, QStringLiteral("繁體中文"));
    QCOMPARE(table.at(4).nativeName, QStringLiteral("한국어"));
    QCOMPARE(table.at(6).nativeName, QStringLiteral("Français"));
    QCOMPARE(table.at(8).englishName, QStringLiteral("Portuguese"));
}

void TestUiLanguage::matched_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("code");
    // For Chinese the script or region picks between two codes: Hant, TW, HK and MO lead to zh-TW,
    // the other rows to zh-CN. For the other languages the region is ignored, so pt-BR gives
    // pt-PT.
    QTest::newRow("zh_Hant_TW") << "zh_Hant_TW" << "zh-TW";
    QTest::newRow("zh-HK") << "zh-HK" << "zh-TW";
    QTest::newRow("ZH-mo") << "ZH-mo" << "zh-TW";
    QTest::newRow("zh-Hant") << "zh-Hant" << "zh-TW";
    // An explicit script outranks the region: Hans wins although TW alone would point to zh-TW.
    QTest::newRow("script before region") << "zh-Hans-TW" << "zh-CN";
    QTest::newRow("zh-hans-hk lower case") << "zh-hans-hk" << "zh-CN";
    QTest::newRow("bare zh") << "zh" << "zh-CN";
    QTest::newRow("zh-SG") << "zh-SG" << "zh-CN";
    QTest::newRow("en_GB") << "en_GB" << "en-US";
    QTest::newRow("pt-BR") << "pt-BR" << "pt-PT";
    QTest::newRow("upper-case DE") << "DE" << "de-DE";
    QTest::newRow("padded fr") << "  fr-CA \n" << "fr-FR";
    QTest::newRow("ja") << "ja" << "ja-JP";
    QTest::newRow("ko_KR") << "ko_KR" << "ko-KR";
    QTest::newRow("es-419") << "es-419" << "es-ES";
    // No match is reported as an empty string, not as a default. The callers choose their own
    // fallback: systemLanguage() gives en-US, normalized() gives zh-CN.
    QTest::newRow("it-IT") << "it-IT" << "";
    QTest::newRow("empty") << "" << "";
    // A region without a language in front of it is not enough to match.
    QTest::newRow("region only") << "-TW" << "";
}

void TestUiLanguage::matched()
{
    QFETCH(QString, tag);
    QFETCH(QString, code);
    QCOMPARE(ui_language::matched(tag), code);
}

void TestUiLanguage::systemLanguage_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("code");
    QTest::newRow("first that matches") << QStringList({"it-IT", "fr-CA"}) << "fr-FR";
    // The order of the list is the user's preference, so ja-JP wins although de-DE also matches.
    QTest::newRow("first of two matches") << QStringList({"ja-JP", "de-DE"}) << "ja-JP";
    QTest::newRow("none matches") << QStringList({"it-IT", "nl"}) << "en-US";
    QTest::newRow("empty list") << QStringList() << "en-US";
}

void TestUiLanguage::systemLanguage()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, code);
    QCOMPARE(ui_language::systemLanguage(tags), code);
}

void TestUiLanguage::normalized_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty gives Simplified Chinese") << "" << "zh-CN";
    QTest::newRow("unknown gives Simplified Chinese") << "it" << "zh-CN";
    QTest::newRow("known") << "es_MX" << "es-ES";
}

void TestUiLanguage::normalized()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(ui_language::normalized(code), expected);
}

void TestUiLanguage::preferred_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("code");
    QTest::newRow("stored short code") << QVariant("ko") << QStringList({"ja-JP"}) << "ko-KR";
    QTest::newRow("unset uses the system") << QVariant() << QStringList({"ja-JP"}) << "ja-JP";
    // An unknown stored value must not go through the zh-CN fallback of normalized(); it counts as
    // unset, and de-AT from the system list decides.
    QTest::newRow("unknown stored uses the system") << QVariant("it-IT") << QStringList({"de-AT"}) << "de-DE";
    QTest::newRow("nothing matches") << QVariant("it-IT") << QStringList({"nl-NL"}) << "en-US";
}

void TestUiLanguage::preferred()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, system);
    QFETCH(QString, code);
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // An invalid QVariant stands for a key that was never written, so the settings file stays
    // empty in that row.
    if (stored.isValid())
        settings.setValue(QStringLiteral("app/language"), stored);
    QCOMPARE(ui_language::preferred(settings, system), code);
}

void TestUiLanguage::englishName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("pt_PT") << "pt_PT" << "Portuguese";
    QTest::newRow("zh-Hant") << "zh-Hant" << "Traditional Chinese";
    QTest::newRow("en-AU") << "en-AU" << "English";
    QTest::newRow("unknown normalises to Chinese") << "xx" << "Simplified Chinese";
}

void TestUiLanguage::englishName()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(ui_language::englishName(code), name);
}

void TestUiLanguage::installLoadsOnceAndEnglishRemoves()
{
    LanguageChangeCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const auto cancel = [] { return QCoreApplication::translate("MacWindowChrome", "Cancel"); };

    // One change per catalogue: the program's own and those of Qt's texts found for the language.
    const auto qtCancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    QVERIFY(ui_language::install(QStringLiteral("de-DE")));
    // The number depends on how many Qt catalogues are found, so it is measured here and later
    // checks are relative to it.
    const int installed = counter.count;
    QVERIFY(installed >= 1);
    QCOMPARE(cancel(), QStringLiteral("Abbrechen"));
    QCOMPARE(qtCancel(), QStringLiteral("Abbrechen"));

    // The same language again, in another spelling: nothing is loaded or installed.
    QVERIFY(ui_language::install(QStringLiteral("de_AT")));
    QCOMPARE(counter.count, installed);
    QCOMPARE(cancel(), QStringLiteral("Abbrechen"));

    QVERIFY(ui_language::install(QStringLiteral("en-US")));
    // Going to English removes each translator again, one event apiece: if German brought 2
    // events, the total is now 4.
    QCOMPARE(counter.count, 2 * installed);
    // Without a translator, translate() returns its source text, which is the English wording.
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
    QCOMPARE(qtCancel(), QStringLiteral("Cancel"));

    QVERIFY(ui_language::install(QStringLiteral("en-GB")));
    // English is already active, so a second English tag has nothing to remove and sends no event.
    QCOMPARE(counter.count, 2 * installed);
    QCoreApplication::instance()->removeEventFilter(&counter);
}

void TestUiLanguage::everyCatalogueInstalls()
{
    // en-US is absent because it has no catalogue to show; its texts are the source strings.
    const QMap<QString, QString> cancelIn = {
        {"zh-CN", "取消"}, {"zh-TW", "取消"}, {"ja-JP", "キャンセル"}, {"ko-KR", "취소"},
        {"de-DE", "Abbrechen"}, {"fr-FR", "Annuler"}, {"es-ES", "Cancelar"}, {"pt-PT", "Cancelar"},
    };
    for (auto it = cancelIn.cbegin(); it != cancelIn.cend(); ++it) {
        // There are no data rows here, so the code is passed as the message to tell which language
        // failed.
        QVERIFY2(ui_language::install(it.key()), qPrintable(it.key()));
        QCOMPARE(QCoreApplication::translate("MacWindowChrome", "Cancel"), it.value());
    }
    // An unknown code installs the Simplified Chinese catalogue.
    QVERIFY(ui_language::install(QStringLiteral("it-IT")));
    // QMap iterates in key order, so the loop ended on zh-TW; the simplified spelling shows that
    // the unknown code really switched the catalogue.
    QCOMPARE(QCoreApplication::translate("MacWindowChrome", "Open"), QStringLiteral("打开"));
    QVERIFY(ui_language::install(QStringLiteral("en-US")));
    QCOMPARE(QCoreApplication::translate("MacWindowChrome", "Open"), QStringLiteral("Open"));
}

// Creates a QCoreApplication only, which is enough for translators and settings and needs no
// display.
QTEST_GUILESS_MAIN(TestUiLanguage)
#include "tst_uilanguage.moc"
