// The translation catalogues must cover every user-visible text of the source: the texts are extracted
// afresh with the project's own script and looked up in each catalogue. A failure names the texts to
// translate; scripts/update-translations.sh adds them to the catalogues.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message
{
    QString context;
    QString source;
    QString comment;
    QStringList translations;   // one entry, or the numerus forms
    QString type;               // "", "unfinished", "vanished" or "obsolete"
};

struct Catalogue
{
    QString language;
    QVector<Message> messages;
    QString error;
};

QString key(const Message &message)
{
    return message.context + QChar(0x1f) + message.source + QChar(0x1f) + message.comment;
}

Catalogue readCatalogue(const QString &path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        catalogue.error = QStringLiteral("cannot open ") + path;
        return catalogue;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("TS")) {
                catalogue.language = xml.attributes().value(QLatin1String("language")).toString();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                message = Message();
                message.context = context;
            } else if (name == QLatin1String("source")) {
                message.source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                message.comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                message.type = xml.attributes().value(QLatin1String("type")).toString();
                // Either plain text or numerus forms.
                QString text;
                while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isCharacters())
                        text += xml.text();
                    else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                        message.translations << xml.readElementText();
                }
                if (message.translations.isEmpty())
                    message.translations << text;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            catalogue.messages << message;
        }
    }
    if (xml.hasError())
        catalogue.error = path + QStringLiteral(": ") + xml.errorString();
    return catalogue;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%L?(\\d+|n)"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured().remove(QLatin1Char('L'));
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

class TestCatalogues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void complete_data();
    void complete();
    void linuxTextsNameNoMacPrograms();
    void frenchGuillemetsHoldTheirWords();

private:
    QVector<Message> m_sourceTexts;
};

void TestCatalogues::initTestCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString extracted = dir.filePath(QStringLiteral("source.ts"));
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(ORVEX_SOURCE_DIR "/scripts/update-translations.sh"),
                                          QStringLiteral("--extract"), extracted});
    QVERIFY(script.waitForFinished(120000));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0, script.readAll().constData());
    const Catalogue source = readCatalogue(extracted);
    QVERIFY2(source.error.isEmpty(), qPrintable(source.error));
    m_sourceTexts = source.messages;
    QVERIFY2(!m_sourceTexts.isEmpty(), "the source has translatable texts");
}

void TestCatalogues::complete_data()
{
    QTest::addColumn<QString>("code");
    for (const char *code : {"zh_CN", "zh_TW", "ja_JP", "ko_KR", "de_DE", "fr_FR", "es_ES", "pt_PT"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

void TestCatalogues::complete()
{
    QFETCH(QString, code);
    const Catalogue catalogue = readCatalogue(QStringLiteral(ORVEX_SOURCE_DIR "/resources/i18n/orvex_%1.ts").arg(code));
    QVERIFY2(catalogue.error.isEmpty(), qPrintable(catalogue.error));
    QCOMPARE(catalogue.language, code);

    QHash<QString, Message> byKey;
    for (const Message &message : catalogue.messages)
        byKey.insert(key(message), message);

    QStringList problems;
    for (const Message &wanted : qAsConst(m_sourceTexts)) {
        const QString where = wanted.context + QStringLiteral(" \"") + wanted.source + QLatin1Char('"');
        const auto it = byKey.constFind(key(wanted));
        if (it == byKey.constEnd()) {
            problems << QStringLiteral("missing: ") + where;
            continue;
        }
        const Message &found = it.value();
        if (!found.type.isEmpty()) {
            problems << found.type + QStringLiteral(": ") + where;
            continue;
        }
        for (const QString &translation : found.translations) {
            if (translation.trimmed().isEmpty())
                problems << QStringLiteral("empty: ") + where;
            else if (placeholders(translation) != placeholders(wanted.source))
                problems << QStringLiteral("placeholders differ: ") + where + QStringLiteral(" -> ") + translation;
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// No text of the Linux program names macOS or its programs: a text written only for macOS sits in a branch
// the Linux build does not compile, so the texts that count are exactly those whose source string is in the
// built program. Their translations must not name them either. ("the Applications folder of your home folder"
// is a folder of this platform that the program itself checks for.)
void TestCatalogues::linuxTextsNameNoMacPrograms()
{
#ifdef Q_OS_MACOS
    QSKIP("The macOS program names its own platform");
#endif
    QFile program(QStringLiteral(ORVEX_PROGRAM));
    QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.fileName()));
    QByteArray binary = program.readAll();
    // The compiled catalogues ride along as resources and hold every source text, the macOS-only ones too;
    // only the program's own code counts.
    const QDir catalogues(QStringLiteral(ORVEX_QM_DIR));
    const QStringList compiledCatalogues = catalogues.entryList({QStringLiteral("*.qm")}, QDir::Files);
    QCOMPARE(compiledCatalogues.size(), 8);
    for (const QString &name : compiledCatalogues) {
        QFile qm(catalogues.filePath(name));
        QVERIFY(qm.open(QIODevice::ReadOnly));
        binary.replace(qm.readAll(), QByteArray());
    }
    // The check reads the program's texts at all: a plain text of the window is in it.
    QVERIFY(binary.contains(QByteArrayLiteral("Unable to open the containing folder")));

    static const QRegularExpression sourceNames(QStringLiteral(
        "macOS|Mac OS|Finder|\\bPreview\\b|/Applications|(?<!the )\\bApplications\\b|LaunchServices|Launch Services"));
    static const QRegularExpression translatedNames(
        QStringLiteral("macOS|Mac OS|Finder|/Applications|LaunchServices|Launch Services|\\x{8bbf}\\x{8fbe}"));
    QSet<QString> compiled;
    QStringList problems;
    for (const Message &text : qAsConst(m_sourceTexts)) {
        if (!binary.contains(text.source.toUtf8()))
            continue;
        compiled.insert(key(text));
        if (sourceNames.match(text.source).hasMatch())
            problems << text.context + QStringLiteral(": \"") + text.source + QLatin1Char('"');
    }
    for (const char *code : {"zh_CN", "zh_TW", "ja_JP", "ko_KR", "de_DE", "fr_FR", "es_ES", "pt_PT"}) {
        const Catalogue catalogue =
            readCatalogue(QStringLiteral(ORVEX_SOURCE_DIR "/resources/i18n/orvex_%1.ts").arg(QLatin1String(code)));
        for (const Message &message : catalogue.messages) {
            if (!compiled.contains(key(message)))
                continue;
            for (const QString &translation : message.translations) {
                if (translatedNames.match(translation).hasMatch())
                    problems << QLatin1String(code) + QStringLiteral(" ") + message.context + QStringLiteral(": \"")
                            + translation + QLatin1Char('"');
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// French sets guillemets apart from the words they quote with a no-break space: an ordinary space lets a
// line break between them, so a wrapped label can start with "»" or end with "«".
void TestCatalogues::frenchGuillemetsHoldTheirWords()
{
    const Catalogue catalogue = readCatalogue(QStringLiteral(ORVEX_SOURCE_DIR "/resources/i18n/orvex_fr_FR.ts"));
    QVERIFY2(catalogue.error.isEmpty(), qPrintable(catalogue.error));
    // Any space that may break: everything but the no-break space and the narrow no-break space.
    static const QRegularExpression loose(QStringLiteral("\\x{ab}(?![\\x{a0}\\x{202f}])|(?<![\\x{a0}\\x{202f}])\\x{bb}"));
    QStringList problems;
    for (const Message &message : catalogue.messages) {
        for (const QString &translation : message.translations) {
            if (loose.match(translation).hasMatch())
                problems << message.context + QStringLiteral(": \"") + translation + QLatin1Char('"');
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
