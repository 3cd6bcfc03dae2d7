/*
 * Checks the icons, application picture and translation catalogues compiled into the program as Qt
 * resources. The icon and catalogue tests are data-driven: the _data method builds a table, and Qt
 * Test calls the method of the same name once for each row. An icon row's name is also its file
 * name, and its single column is the ink that the raw SVG text must contain. Nothing is shared
 * between the tests, so a new icon or language needs only a new row.
 */
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QTranslator>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void icons_data();
    void icons();
    void appIcon();
    void catalogues_data();
    void catalogues();
};

void TestResources::icons_data()
{
    // ink: "neutral" (#aaaaaa, recoloured for the theme), "light" (#F0F0F0, also neutral), "accent"
    // (#4aa068), or a fixed colour that no consumer recolours.
    QTest::addColumn<QString>("ink");
    // Rows carry the ink spelled exactly as in the file, since icons() compares it with regard to
    // case.
    const char *neutral[] = {"mac_previous", "mac_next", "mac_grid", "mac_zoom_out", "mac_zoom_in", "mac_actual",
                             "mac_fit", "mac_rotate", "mac_edit", "mac_translate", "mac_ocr", "download", "trash",
                             "toolbar_overflow", "image_broken", "mac_more", "pin", "open_image", "feedback"};
    for (const char *name : neutral)
        QTest::newRow(name) << "#aaaaaa";
    for (const char *name : {"open_folder", "rotate_right", "copy_text", "settings", "arrow_left", "arrow_right"})
        QTest::newRow(name) << "#F0F0F0";
    QTest::newRow("mac_grid_active") << "#4aa068";
    for (const char *name : {"video_play", "video_pause", "frame_previous", "frame_next", "video_speed",
                             "video_volume", "video_muted", "video_fullscreen", "checkbox_check_light",
                             "checkbox_dash_light"})
        QTest::newRow(name) << "#ffffff";
    QTest::newRow("checkbox_check_dark") << "#151515";
    QTest::newRow("checkbox_dash_dark") << "#151515";
    QTest::newRow("chevron_down_dark") << "#bdbdbd";
    QTest::newRow("chevron_down_light") << "#666666";
}

void TestResources::icons()
{
    QFETCH(QString, ink);
    // The row name completes the path: row "pin" reads :/icons/pin.svg.
    const QString path = QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray svg = file.readAll();
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // One common 24 by 24 view box lets icons replace each other without a change of scale or
    // offset.
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
    QVERIFY(svg.contains(ink.toLatin1()));

    // Consumers recolour by plain replacement of the exact ink strings; any other spelling of an ink
    // would escape them, and an icon must not mix neutral ink into a fixed-colour drawing.
    const QByteArray lower = svg.toLower();
    const bool recoloured = ink == QLatin1String("#aaaaaa") || ink == QLatin1String("#F0F0F0");
    QCOMPARE(svg.contains("#aaaaaa") || svg.contains("#F0F0F0"), recoloured);
    // Comparing the count in the lower-cased text with the exact count finds other spellings: one
    // "#f0f0f0" in the file gives 1 against 0 and fails.
    QCOMPARE(lower.count("#f0f0f0"), svg.count("#F0F0F0"));
    QCOMPARE(lower.count("#aaaaaa"), svg.count("#aaaaaa"));
    // Either green marks an accent drawing, so both are kept out of the rows with another ink.
    QCOMPARE(svg.contains("#4aa068") || svg.contains("#429d69"), ink == QLatin1String("#4aa068"));
}

void TestResources::appIcon()
{
    const QImage icon(QStringLiteral(":/branding/app.png"));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.width(), icon.height());
    QVERIFY(icon.width() >= 128);
    QVERIFY(icon.hasAlphaChannel());
    // The corner must be fully transparent and a point near the top middle fully opaque; for a 128
    // pixel icon those are (0, 0) and (64, 16). A picture on a filled square or with a wide empty
    // margin fails.
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 8).alpha(), 255);
}

void TestResources::catalogues_data()
{
    QTest::addColumn<QString>("file");
    for (const char *code : {"zh_CN", "zh_TW", "ja_JP", "ko_KR", "de_DE", "fr_FR", "es_ES", "pt_PT"})
        QTest::newRow(code) << QStringLiteral(":/i18n/orvex_%1.qm").arg(QString::fromLatin1(code));
}

void TestResources::catalogues()
{
    QFETCH(QString, file);
    QVERIFY(QFile::exists(file));
    QTranslator translator;
    QVERIFY(translator.load(file));
    QVERIFY(!translator.isEmpty());
    // QTranslator returns an empty string for a text it does not hold, so this proves that the
    // catalogue has a real entry and not just a loadable file.
    QVERIFY(!translator.translate("MessageDialog", "OK").isEmpty());
    QVERIFY2(!QFile::exists(QStringLiteral(":/i18n/orvex_en_US.qm")), "English is the source language");
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
