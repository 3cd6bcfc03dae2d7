#include "media/decodegeometry.h"
#include "media/imagedecode.h"
#include "media/imagepixelcache.h"

#include "support/fixtureprogram.h"
#include "support/pngfixture.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

// Every kind of PNG the format allows, decoded by each of the viewer's paths (whole decode, Qt's reader,
// the streaming decoder whole, downscaled and for a region) and compared pixel by pixel with ImageMagick's
// decode of the same file. Which path reads a file depends on its kind and the byte budget; the user must
// never see a difference.
namespace {

enum Route { InBudget, Streamed, StreamedSmall, Region, Cached };

// The picture as the user sees it through one of the routes (Cached: a region read back from the tile file
// of a streamed decode).
QImage shownThrough(const QString &file, int route, const QRect &region)
{
    switch (route) {
    case InBudget:
        return loadViewerImage(file, 4096, 96 << 20, true, CancelFlag()).image;
    case Streamed:
        return loadViewerImage(file, 4096, 1, true, CancelFlag()).image;
    case Region:
        return loadViewerImageRegion(file, region, 4096, CancelFlag()).image;
    case Cached: {
        const LoadedImage streamed = loadViewerImage(file, 4096, 1, true, CancelFlag());
        if (!streamed.pixelCache)
            return QImage();
        return readCachedImageRegion(streamed.pixelCache, region, 4096, CancelFlag()).image;
    }
    default:
        return QImage();
    }
}

// A sample that differs between neighbours in every channel and covers the whole range of the depth.
quint32 sampleAt(int x, int y, int channel, int depth)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(channel + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & ((1u << depth) - 1);
}

struct Kind {
    int colorType = png_fixture::Rgb;
    int depth = 8;
    bool transparency = false;
};

// The samples of a pixel as the file stores them. With a tRNS key, every fifth pixel is the key itself and
// the next one differs from it in one channel by the smallest step of the depth, which at 16 bits leaves
// the same 8-bit value: only the key itself is transparent.
QVector<quint32> pixelSamples(const Kind &kind, int x, int y, const QVector<quint32> &key)
{
    const int channels = png_fixture::channels(kind.colorType);
    QVector<quint32> samples;
    for (int c = 0; c < channels; ++c)
        samples << sampleAt(x, y, c, kind.colorType == png_fixture::Palette ? 8 : kind.depth);
    if (kind.colorType == png_fixture::Palette) {
        samples[0] %= quint32(1 << kind.depth);
        return samples;
    }
    if (kind.transparency) {
        if ((x + 2 * y) % 5 == 0)
            samples = key;
        else if ((x + 2 * y) % 5 == 1) {
            samples = key;
            samples.last() ^= 1u;
        }
    }
    return samples;
}

png_fixture::Picture pictureOf(const Kind &kind, int width, int height, bool interlaced)
{
    png_fixture::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = kind.colorType;
    picture.bitDepth = kind.depth;
    picture.interlaced = interlaced;
    QVector<quint32> key;
    for (int c = 0; c < png_fixture::channels(kind.colorType); ++c)
        key << sampleAt(1, 0, c + 7, kind.depth);
    if (kind.colorType == png_fixture::Palette) {
        for (int i = 0; i < (1 << kind.depth); ++i) {
            const int alpha = kind.transparency ? (i * 37) % 256 : 255;
            picture.palette << qRgba((i * 53) % 256, (i * 101 + 7) % 256, (i * 29 + 200) % 256, alpha);
        }
    } else if (kind.transparency) {
        for (quint32 sample : key) {
            picture.transparency.append(char(sample >> 8));
            picture.transparency.append(char(sample & 0xff));
        }
    }
    picture.rows = [kind, width, key](int y, QByteArray &row) {
        row.fill('\0');
        const int channels = png_fixture::channels(kind.colorType);
        for (int x = 0; x < width; ++x) {
            const QVector<quint32> samples = pixelSamples(kind, x, y, key);
            for (int c = 0; c < channels; ++c)
                png_fixture::putSample(row, x * channels + c, kind.depth, int(samples.at(c)));
        }
    };
    return picture;
}

// ImageMagick's decode as straight RGBA, taken at 16 bits a sample and brought to 8 bits by rounding to
// the nearest value, as the viewer shows a 16-bit PNG on every path (ImageMagick's own 8-bit output cuts
// v / 257 down instead). Samples of 8 bits or fewer come out of it exactly.
QImage referenceDecodeUncached(const QString &file, const QSize &size, QString *error)
{
    QByteArray samples;
    if (!fixture_program::run(QStringLiteral("/usr/bin/convert"),
                              {file, QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-endian"),
                               QStringLiteral("MSB"), QStringLiteral("rgba:-")},
                              error, &samples))
        return QImage();
    if (samples.size() != size.width() * size.height() * 8) {
        *error = QStringLiteral("convert gave %1 bytes of samples for %2 x %3 pixels")
                     .arg(samples.size()).arg(size.width()).arg(size.height());
        return QImage();
    }
    const auto *p = reinterpret_cast<const uchar *>(samples.constData());
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int rgba[4];
            for (int &channel : rgba) {
                channel = ((p[0] << 8 | p[1]) * 255 + 32895) >> 16;
                p += 2;
            }
            image.setPixel(x, y, qRgba(rgba[0], rgba[1], rgba[2], rgba[3]));
        }
    }
    return image;
}

// The routes of one kind decode the same bytes: ImageMagick runs once for them.
QImage referenceDecode(const QString &file, const QSize &size, QString *error)
{
    static QHash<QByteArray, QImage> decoded;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return QImage();
    }
    const QByteArray key = QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256);
    auto found = decoded.constFind(key);
    if (found != decoded.constEnd())
        return *found;
    const QImage image = referenceDecodeUncached(file, size, error);
    if (!image.isNull())
        decoded.insert(key, image);
    return image;
}

// Transparent pixels compare by their alpha only: their colour is never seen.
QString firstDifference(const QImage &actual, const QImage &expected, const std::function<QPoint(int, int)> &source)
{
    if (actual.size().isEmpty())
        return QStringLiteral("no image");
    const QImage shown = actual.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint at = source(x, y);
            const QRgb got = shown.pixel(x, y);
            const QRgb want = expected.pixel(at);
            if (qAlpha(got) != qAlpha(want) || (qAlpha(want) != 0 && (got & 0xffffff) != (want & 0xffffff)))
                return QStringLiteral("pixel (%1, %2) from (%3, %4): %5, reference %6")
                    .arg(x).arg(y).arg(at.x()).arg(at.y()).arg(got, 8, 16, QLatin1Char('0')).arg(want, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

QString kindName(const Kind &kind)
{
    static const char *names[] = {"grey", "?", "rgb", "palette", "grey+alpha", "?", "rgba"};
    return QStringLiteral("%1 %2-bit%3").arg(QLatin1String(names[kind.colorType])).arg(kind.depth)
        .arg(kind.transparency ? QStringLiteral(" tRNS") : QString());
}

QVector<Kind> allKinds()
{
    QVector<Kind> kinds;
    for (int depth : {1, 2, 4, 8, 16})
        for (bool key : {false, true})
            kinds << Kind{png_fixture::Grey, depth, key};
    for (int depth : {1, 2, 4, 8})
        for (bool key : {false, true})
            kinds << Kind{png_fixture::Palette, depth, key};
    for (int depth : {8, 16}) {
        for (bool key : {false, true})
            kinds << Kind{png_fixture::Rgb, depth, key};
        kinds << Kind{png_fixture::GreyAlpha, depth, false} << Kind{png_fixture::Rgba, depth, false};
    }
    return kinds;
}

} // namespace

class TestPngDecoding : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    QString write(const png_fixture::Picture &picture)
    {
        const QString file = m_dir.filePath(QStringLiteral("f%1.png").arg(++m_files));
        return png_fixture::write(file, picture) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }

    void matchesTheReferenceDecoder_data()
    {
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("transparency");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("route");
        const QVector<QPair<int, const char *>> routes = {
            {InBudget, "in budget"}, {Streamed, "streamed"}, {StreamedSmall, "streamed small"}, {Region, "region"}};
        for (const Kind &kind : allKinds()) {
            for (bool interlaced : {false, true}) {
                for (const auto &route : routes) {
                    const QString name = QStringLiteral("%1%2, %3").arg(kindName(kind), interlaced ? QStringLiteral(" Adam7") : QString(),
                                                                       QLatin1String(route.second));
                    QTest::newRow(qPrintable(name)) << kind.colorType << kind.depth << kind.transparency << interlaced
                                                    << QSize(37, 29) << route.first;
                }
            }
        }
        // Images smaller than the interlacing grid, where some passes hold no pixel at all.
        for (const QSize &size : {QSize(1, 1), QSize(2, 1), QSize(1, 6), QSize(5, 3), QSize(9, 9)}) {
            for (int route : {InBudget, Streamed}) {
                const QString name = QStringLiteral("rgb 16-bit tRNS Adam7 %1x%2, %3").arg(size.width()).arg(size.height())
                                         .arg(QLatin1String(route == InBudget ? "in budget" : "streamed"));
                QTest::newRow(qPrintable(name)) << int(png_fixture::Rgb) << 16 << true << true << size << route;
            }
        }
    }

    void matchesTheReferenceDecoder()
    {
        QFETCH(int, colorType);
        QFETCH(int, depth);
        QFETCH(bool, transparency);
        QFETCH(bool, interlaced);
        QFETCH(QSize, size);
        QFETCH(int, route);
        const QString file = write(pictureOf(Kind{colorType, depth, transparency}, size.width(), size.height(), interlaced));
        QVERIFY(!file.isEmpty());
        QString error;
        const QImage reference = referenceDecode(file, size, &error);
        QVERIFY2(!reference.isNull(), qPrintable(error));

        LoadedImage result;
        std::function<QPoint(int, int)> source = [](int x, int y) { return QPoint(x, y); };
        switch (route) {
        case InBudget:
            result = loadViewerImage(file, 4096, 96 << 20, true, CancelFlag());
            break;
        case Streamed:
            result = loadViewerImage(file, 4096, 1, true, CancelFlag());
            break;
        case StreamedSmall: {
            // The preview samples the nearest source pixel.
            result = loadViewerImage(file, 16, 1, false, CancelFlag());
            const QSize shown = decode_geometry::shrinkToFit(size, 16);
            QCOMPARE(result.image.size(), shown);
            source = [size, shown](int x, int y) {
                return QPoint(int(qint64(size.width()) * x / shown.width()), int(qint64(size.height()) * y / shown.height()));
            };
            break;
        }
        case Region: {
            const QRect rect(5, 3, size.width() - 11, size.height() - 7);
            result = loadViewerImageRegion(file, rect, 4096, CancelFlag());
            QCOMPARE(result.image.size(), rect.size());
            source = [rect](int x, int y) { return rect.topLeft() + QPoint(x, y); };
            break;
        }
        }
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(!result.partial);
        QCOMPARE(result.sourceSize, size);
        const QString difference = firstDifference(result.image, reference, source);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A file cut off in its image data (a partial download): no crash, the picture marked incomplete, and
    // what is shown agrees with the full picture where it arrived: the rows above the cut, or for an
    // interlaced file the passes before it (the first pass holds the top-left pixel).
    void cutFileShowsWhatArrived_data()
    {
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("transparency");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("route");
        QTest::addColumn<double>("kept");
        for (const Kind &kind : {Kind{png_fixture::Rgb, 16, true}, Kind{png_fixture::Rgba, 8, false},
                                 Kind{png_fixture::Grey, 2, true}, Kind{png_fixture::Palette, 4, true}}) {
            for (bool interlaced : {false, true}) {
                for (int route : {InBudget, Streamed}) {
                    for (double kept : {0.0, 0.02, 0.5, 0.97}) {
                        const QString name = QStringLiteral("%1%2, %3, %4 %").arg(kindName(kind), interlaced ? QStringLiteral(" Adam7") : QString(),
                                                                                   QLatin1String(route == InBudget ? "in budget" : "streamed"))
                                                 .arg(kept * 100);
                        QTest::newRow(qPrintable(name)) << kind.colorType << kind.depth << kind.transparency << interlaced << route << kept;
                    }
                }
            }
        }
    }

    void cutFileShowsWhatArrived()
    {
        QFETCH(int, colorType);
        QFETCH(int, depth);
        QFETCH(bool, transparency);
        QFETCH(bool, interlaced);
        QFETCH(int, route);
        QFETCH(double, kept);
        const QSize size(64, 40);
        png_fixture::Picture picture = pictureOf(Kind{colorType, depth, transparency}, size.width(), size.height(), interlaced);
        QString error;
        const QImage reference = referenceDecode(write(picture), size, &error);
        QVERIFY2(!reference.isNull(), qPrintable(error));
        // Stored, not deflated, so that the bytes kept say how many rows arrive.
        picture.compressionLevel = 0;
        const qint64 rawBytes = qint64(png_fixture::rowBytes(picture) + 1) * size.height();
        picture.truncateImageDataAfter = qint64(rawBytes * kept);
        const QString file = write(picture);

        const LoadedImage result = loadViewerImage(file, 4096, route == InBudget ? 96 << 20 : 1, true, CancelFlag());
        QVERIFY(!result.error.isEmpty());
        if (result.image.isNull())
            return; // nothing arrived to show
        QVERIFY(result.partial);
        QCOMPARE(result.image.size(), size);
        const QImage shown = result.image.convertToFormat(QImage::Format_ARGB32);
        const auto same = [&](int x, int y) {
            const QRgb got = shown.pixel(x, y), want = reference.pixel(x, y);
            return qAlpha(got) == qAlpha(want) && (qAlpha(want) == 0 || (got & 0xffffff) == (want & 0xffffff));
        };
        if (interlaced) {
            QVERIFY(same(0, 0));
            return;
        }
        // The rows wholly inside the kept bytes (each stored block adds a few bytes of its own).
        const int rows = int(picture.truncateImageDataAfter * 0.95 / (png_fixture::rowBytes(picture) + 1)) - 1;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < size.width(); ++x)
                QVERIFY2(same(x, y), qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
    }

    // A cICP chunk (here Display P3 primaries with the sRGB transfer) decides the colours over an iCCP
    // profile, on every route a PNG can take: the whole decode (8-bit), Qt's reader (16-bit, interlaced),
    // the streaming decoder and the tile file it leaves.
    void cicpDecidesTheColours_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("route");
        QTest::newRow("8-bit, whole decode") << 8 << false << int(InBudget);
        QTest::newRow("8-bit Adam7, Qt's reader") << 8 << true << int(InBudget);
        QTest::newRow("16-bit, Qt's reader") << 16 << false << int(InBudget);
        QTest::newRow("8-bit, streamed") << 8 << false << int(Streamed);
        QTest::newRow("16-bit Adam7, streamed") << 16 << true << int(Streamed);
        QTest::newRow("8-bit, region") << 8 << false << int(Region);
        QTest::newRow("8-bit, tile file") << 8 << false << int(Cached);
    }

    void cicpDecidesTheColours()
    {
        QFETCH(int, depth);
        QFETCH(bool, interlaced);
        QFETCH(int, route);
        png_fixture::Picture picture;
        picture.width = 24;
        picture.height = 16;
        picture.colorType = png_fixture::Rgb;
        picture.bitDepth = depth;
        picture.interlaced = interlaced;
        picture.iccProfile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
        picture.chunksAfterHeader = png_fixture::chunk("cICP", QByteArray("\x0c\x0d\x00\x01", 4));
        picture.rows = [depth](int, QByteArray &row) {
            const int scale = depth == 16 ? 257 : 1;
            for (int x = 0; x < row.size() / (3 * depth / 8); ++x) {
                png_fixture::putSample(row, 3 * x, depth, 51 * scale);
                png_fixture::putSample(row, 3 * x + 1, depth, 102 * scale);
                png_fixture::putSample(row, 3 * x + 2, depth, 153 * scale);
            }
        };
        const QString file = write(picture);
        QVERIFY(!file.isEmpty());
        const QImage shown = shownThrough(file, route, QRect(4, 3, 12, 8));
        QVERIFY(!shown.isNull());
        const QColor colour = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        const QColor expected(27, 104, 157);
        QVERIFY2(qAbs(colour.red() - expected.red()) <= 1 && qAbs(colour.green() - expected.green()) <= 1
                     && qAbs(colour.blue() - expected.blue()) <= 1,
                 qPrintable(QStringLiteral("shown as %1, %2, %3").arg(colour.red()).arg(colour.green()).arg(colour.blue())));
    }

    // Indices past the end of a short palette show opaque black at every bit depth and on every route, as
    // libpng shows them.
    void shortPaletteShowsBlack_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("route");
        for (int depth : {1, 2, 4, 8}) {
            for (bool interlaced : {false, true}) {
                for (int route : {InBudget, Streamed, Region}) {
                    const char *names[] = {"in budget", "streamed", "", "region"};
                    QTest::newRow(qPrintable(QStringLiteral("%1-bit%2, %3").arg(depth).arg(interlaced ? " Adam7" : "")
                                                 .arg(QLatin1String(names[route]))))
                        << depth << interlaced << route;
                }
            }
        }
    }

    void shortPaletteShowsBlack()
    {
        QFETCH(int, depth);
        QFETCH(bool, interlaced);
        QFETCH(int, route);
        png_fixture::Picture picture;
        picture.width = 16;
        picture.height = 12;
        picture.colorType = png_fixture::Palette;
        picture.bitDepth = depth;
        picture.interlaced = interlaced;
        picture.palette = {qRgb(200, 30, 40)};
        // Even columns take the one entry there is, odd ones the last index the depth can hold.
        picture.rows = [depth](int, QByteArray &row) {
            row.fill('\0');
            for (int x = 0; x < 16; ++x)
                png_fixture::putSample(row, x, depth, x % 2 == 0 ? 0 : (1 << depth) - 1);
        };
        const QString file = write(picture);
        QVERIFY(!file.isEmpty());
        const QImage shown = shownThrough(file, route, QRect(2, 2, 12, 8)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.pixel(0, 1), qRgb(200, 30, 40));
        QCOMPARE(shown.pixel(1, 1), qRgb(0, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestPngDecoding)
#include "tst_pngdecoding.moc"
