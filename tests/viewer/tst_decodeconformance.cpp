// Decode conformance: every encoding the viewer opens, compared with an independent reference decode at the
// places a user sees it. Fixtures are made once at test time (our own PNG writer for every colour type and bit
// depth, ImageMagick, heif-enc); the reference is ImageMagick's decode of the same file as 16-bit RGBA,
// brought from the colour space the file declares to sRGB with Qt's colour transform.
//
// Each row checks the canvas at 1:1, the canvas fitted into a smaller widget (the background downscale), and
// the thumbnail strip's tile; where the format has them, also the streamed PNG decode and its tile cache, the
// detail region decode, the reduced first paint of a JPEG and the frames of an animation. The canvas places
// compare two canvases of the same size, one given the decode as the main window gives it and one given the
// reference, so that both are scaled by the same filter and only the decoded pixels can differ. Grabs of a
// failing place are saved under build/screens as conformance-<row>-<place>-{shown,reference}.png.

#include "canvastesthelpers.h"

#include "media/imagedecode.h"
#include "media/imagepixelcache.h"
#include "media/mediarecords.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillisttiles.h"

#include "support/cmykprofile.h"
#include "support/fixtureprogram.h"
#include "support/heiffixture.h"
#include "support/jpegsegments.h"
#include "support/pngfixture.h"
#include "support/tiffwriter.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QMovie>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

using namespace canvas_test;

namespace {

const QString kConvert = QStringLiteral("/usr/bin/convert");
const QSize kSize(240, 160);

// How a format's decode may differ from the reference.
enum class Kind {
    Lossless,   // the same samples: exact, or within 1 where a colour transform rounds
    Lossy,      // another decoder of the same lossy data (IDCT, chroma upsampling, YCbCr matrix)
    Vector,     // a rendering of shapes: edges are antialiased by another renderer
};

struct Fixture {
    QString name;
    QString file;
    Kind kind = Kind::Lossless;
    QColorSpace declared;        // the colour space the file declares; invalid for sRGB or none
    bool alpha = false;
    bool sixteenBit = false;     // the reference keeps 16 bits until the colour transform
    int frames = 1;              // an animation with this many frames
    QString referenceSource;     // the file ImageMagick decodes for the reference; the fixture itself when empty
    QString error;               // making the fixture or its reference failed
    QImage wide;                 // the reference's first frame as decoded: 16-bit RGBA in the declared space
    QImage reference;            // display format, sRGB
    QVector<QImage> referenceFrames;
};

// ----- pictures ----------------------------------------------------------------------------------------------

// A photo-like picture with the details decoding errors show: gradients, a sun, hills, one-pixel lines in
// several directions and colours, a fine checker, a hue ramp and a grey ramp.
QImage masterPicture(bool withAlpha)
{
    QImage image = canvas_test::photo(kSize.width(), kSize.height()).convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int i = 0; i < 12; ++i) {
        painter.setPen(QPen(QColor::fromHsv(i * 30, 220, 230), 1));
        painter.drawLine(QPointF(8 + i * 6, 6), QPointF(20 + i * 14, 70));
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(150 + x, 100 + y, ((x / 2 + y / 2) % 2) ? qRgb(250, 250, 250) : qRgb(10, 20, 40));
    for (int x = 0; x < kSize.width(); ++x) {
        for (int y = 140; y < 150; ++y)
            image.setPixel(x, y, QColor::fromHsv(x * 359 / kSize.width(), 255, 255).rgb());
        for (int y = 150; y < kSize.height(); ++y)
            image.setPixel(x, y, qRgb(x * 255 / (kSize.width() - 1), x * 255 / (kSize.width() - 1), x * 255 / (kSize.width() - 1)));
    }
    painter.end();
    if (!withAlpha)
        return image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double dx = (x - 60) / 30.0, dy = (y - 100) / 22.0;
            int alpha = 255 - x * 200 / kSize.width();
            if (dx * dx + dy * dy < 1)
                alpha = 0;
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return image;
}

// The low byte of a 16-bit sample: varies from pixel to pixel, so that a swapped or dropped byte shows.
int lowByte(int x, int y, int channel)
{
    return (x * 37 + y * 11 + channel * 73) & 0xff;
}

QVector<QRgb> paletteOf(int depth, bool translucent)
{
    QVector<QRgb> palette;
    if (depth == 1) {
        palette = {qRgb(30, 58, 138), qRgb(245, 158, 11)}; // a two-colour diagram
    } else if (depth == 2) {
        palette = {qRgb(20, 30, 60), qRgb(90, 150, 80), qRgb(200, 220, 240), qRgb(250, 190, 60)};
    } else if (depth == 4) {
        for (int i = 0; i < 16; ++i)
            palette.append(QColor::fromHsv(i * 22, 80 + (i % 4) * 50, 60 + (i % 3) * 90).rgb());
    } else {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.append(qRgb(r * 51, g * 51, b * 51));
        for (int i = 0; i < 40; ++i)
            palette.append(qRgb(i * 6 + 8, i * 6 + 8, i * 6 + 8));
    }
    if (translucent) {
        palette[0] = qRgba(qRed(palette[0]), qGreen(palette[0]), qBlue(palette[0]), 0);
        for (int i = 1; i < palette.size(); i += 3)
            palette[i] = qRgba(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]), 128);
    }
    return palette;
}

int nearestIndex(const QVector<QRgb> &palette, QRgb colour)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(colour), dg = qGreen(palette[i]) - qGreen(colour),
                  db = qBlue(palette[i]) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

struct PngSpec {
    int colorType = png_fixture::Rgb;
    int depth = 8;
    bool gamma = false;       // gAMA and cHRM as ImageMagick writes them
    bool icc = false;         // an Adobe RGB iCCP profile
    bool interlaced = false;
    bool transparency = false; // a tRNS chunk
};

// gAMA 0.45455 and the sRGB chromaticities: what ImageMagick puts into every PNG it writes.
QByteArray gammaChunks()
{
    QByteArray gama(4, '\0');
    tiffwriter::put32(gama, 0, 45455, tiffwriter::BigEndian);
    QByteArray chrm(32, '\0');
    const quint32 values[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    for (int i = 0; i < 8; ++i)
        tiffwriter::put32(chrm, i * 4, values[i], tiffwriter::BigEndian);
    return png_fixture::chunk("gAMA", gama) + png_fixture::chunk("cHRM", chrm);
}

// The colour space Qt's PNG reader builds from those chunks, made here from the numbers written.
QColorSpace gammaSpace()
{
    return QColorSpace(QPointF(0.3127, 0.329), QPointF(0.64, 0.33), QPointF(0.3, 0.6), QPointF(0.15, 0.06),
                       QColorSpace::TransferFunction::Gamma, 1.0f / 0.45455f);
}

bool writePng(const QString &file, const PngSpec &spec, const QImage &master, QString *error)
{
    png_fixture::Picture picture;
    picture.width = master.width();
    picture.height = master.height();
    picture.bitDepth = spec.depth;
    picture.colorType = spec.colorType;
    picture.interlaced = spec.interlaced;
    if (spec.gamma)
        picture.chunksAfterHeader = gammaChunks();
    if (spec.icc)
        picture.iccProfile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const int depth = spec.depth;
    const int top = (1 << std::min(depth, 8)) - 1;
    if (spec.colorType == png_fixture::Palette)
        picture.palette = paletteOf(depth, spec.transparency);
    const QVector<QRgb> palette = picture.palette;
    const QRgb key = master.pixel(0, 0); // the colour a grey or RGB tRNS makes transparent
    if (spec.transparency && spec.colorType == png_fixture::Grey) {
        QByteArray value(2, '\0');
        tiffwriter::put16(value, 0, quint16(depth == 16 ? (qGray(key) << 8) | lowByte(0, 0, 0) : qGray(key) * top / 255),
                          tiffwriter::BigEndian);
        picture.transparency = value;
    } else if (spec.transparency && spec.colorType == png_fixture::Rgb) {
        QByteArray value(6, '\0');
        const int channelsOfKey[3] = {qRed(key), qGreen(key), qBlue(key)};
        for (int c = 0; c < 3; ++c)
            tiffwriter::put16(value, c * 2, quint16(depth == 16 ? (channelsOfKey[c] << 8) | lowByte(0, 0, c) : channelsOfKey[c]),
                              tiffwriter::BigEndian);
        picture.transparency = value;
    }
    const int channels = png_fixture::channels(spec.colorType);
    picture.rows = [=](int y, QByteArray &row) {
        for (int x = 0; x < master.width(); ++x) {
            const QRgb p = master.pixel(x, y);
            auto sample = [&](int value8, int channel) {
                return depth == 16 ? (value8 << 8) | lowByte(x, y, channel) : value8;
            };
            switch (spec.colorType) {
            case png_fixture::Grey:
                png_fixture::putSample(row, x, depth, depth >= 8 ? sample(qGray(p), 0) : qGray(p) * top / 255);
                break;
            case png_fixture::Palette:
                png_fixture::putSample(row, x, depth, nearestIndex(palette, p));
                break;
            case png_fixture::GreyAlpha:
                png_fixture::putSample(row, x * channels, depth, sample(qGray(p), 0));
                png_fixture::putSample(row, x * channels + 1, depth, sample(qAlpha(p), 3));
                break;
            default: {
                const int values[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                for (int c = 0; c < channels; ++c)
                    png_fixture::putSample(row, x * channels + c, depth, sample(values[c], c));
            }
            }
        }
    };
    return png_fixture::write(file, picture, error);
}

QString pngName(const PngSpec &spec)
{
    static const QMap<int, QString> types{{png_fixture::Grey, QStringLiteral("grey")},
                                          {png_fixture::Rgb, QStringLiteral("rgb")},
                                          {png_fixture::Palette, QStringLiteral("palette")},
                                          {png_fixture::GreyAlpha, QStringLiteral("grey+alpha")},
                                          {png_fixture::Rgba, QStringLiteral("rgba")}};
    QString name = QStringLiteral("png %1 %2-bit").arg(types.value(spec.colorType)).arg(spec.depth);
    if (spec.gamma)
        name += QStringLiteral(" gAMA+cHRM");
    if (spec.icc)
        name += QStringLiteral(" iCCP");
    if (spec.transparency)
        name += QStringLiteral(" tRNS");
    if (spec.interlaced)
        name += QStringLiteral(" interlaced");
    return name;
}

QString fileName(const QString &rowName, const QString &suffix)
{
    QString base = rowName;
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return base + QLatin1Char('.') + suffix;
}

// ----- tools ---------------------------------------------------------------------------------------------------

bool run(const QString &program, const QStringList &arguments, QString *error, QByteArray *output = nullptr)
{
    return fixture_program::run(program, arguments, error, output);
}

// ImageMagick's decode of one frame, oriented by its Exif tag, as 16-bit RGBA in the colour space the file
// declares (tagged with it).
QImage referenceFrame(const Fixture &fixture, int frame, QString *error)
{
    const QString source = fixture.referenceSource.isEmpty() ? fixture.file : fixture.referenceSource;
    QByteArray raw;
    if (!run(kConvert,
             {QStringLiteral("%1[%2]").arg(source).arg(frame), QStringLiteral("-auto-orient"),
              QStringLiteral("-print"), QStringLiteral("%w %h\\n"), QStringLiteral("-depth"), QStringLiteral("16"),
              QStringLiteral("-endian"), QStringLiteral("LSB"), QStringLiteral("rgba:-")},
             error, &raw))
        return QImage();
    const int newline = raw.indexOf('\n');
    const QList<QByteArray> size = raw.left(newline).split(' ');
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    raw = raw.mid(newline + 1);
    if (width < 1 || height < 1 || raw.size() != width * height * 8) {
        *error = QStringLiteral("unexpected reference output for %1").arg(source);
        return QImage();
    }
    // QRgba64 keeps red in its low 16 bits: little-endian RGBA samples are its memory layout.
    QImage wide(width, height, QImage::Format_RGBA64);
    for (int y = 0; y < height; ++y)
        std::memcpy(wide.scanLine(y), raw.constData() + qint64(y) * width * 8, size_t(width) * 8);
    wide.setColorSpace(fixture.declared);
    return wide;
}

// A reference decode brought to sRGB and the display format, independently of the program's conversion: each
// 16-bit pixel mapped by Qt's colour transform, then rounded to 8 bits.
QImage toDisplay(const Fixture &fixture, QImage wide)
{
    if (fixture.declared.isValid() && fixture.declared != QColorSpace(QColorSpace::SRgb)) {
        const QColorTransform transform = fixture.declared.transformationToColorSpace(QColorSpace::SRgb);
        for (int y = 0; y < wide.height(); ++y) {
            QRgba64 *line = reinterpret_cast<QRgba64 *>(wide.scanLine(y));
            for (int x = 0; x < wide.width(); ++x)
                line[x] = transform.map(line[x]);
        }
    }
    QImage display = wide.convertToFormat(fixture.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    display.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return display;
}

// ----- comparison ---------------------------------------------------------------------------------------------

struct Difference {
    int maximum = 0;
    double mean = 0;
    QPoint worst;
    QString sizeMismatch;
};

// Premultiplied, so that the colour of a fully transparent pixel does not count.
Difference compareImages(const QImage &shown, const QImage &reference)
{
    Difference d;
    if (shown.size() != reference.size()) {
        d.maximum = 255;
        d.mean = 255;
        d.sizeMismatch = QStringLiteral("size %1x%2, reference %3x%4")
                             .arg(shown.width())
                             .arg(shown.height())
                             .arg(reference.width())
                             .arg(reference.height());
        return d;
    }
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diffs[4] = {qAbs(qRed(p[x]) - qRed(q[x])), qAbs(qGreen(p[x]) - qGreen(q[x])),
                                  qAbs(qBlue(p[x]) - qBlue(q[x])), qAbs(qAlpha(p[x]) - qAlpha(q[x]))};
            for (int v : diffs) {
                total += v;
                if (v > d.maximum) {
                    d.maximum = v;
                    d.worst = QPoint(x, y);
                }
            }
        }
    }
    d.mean = a.isNull() ? 0 : double(total) / (qint64(a.width()) * a.height() * 4);
    return d;
}

struct Tolerance {
    int maximum = 0;
    double mean = 0;
};

// Why each bound is what it is:
//  - lossless, unscaled: the same samples, so exact; where the file declares another colour space, Qt's
//    transform of 8-bit pixels (the decode) and of 16-bit ones (the reference) may round one level apart;
//  - with alpha, a reader that delivers premultiplied pixels (Qt's TIFF reader) has rounded them once more
//    than the straight reference: one level;
//  - the streamed PNG, its tile file and its detail regions hold 8-bit samples (the tile file's format), so a
//    16-bit PNG in another colour space is rounded before the transform, not after it: where the transform is
//    steep (saturated colours of a wide-gamut profile) one input level spans several output levels;
//  - lossless fitted: the same pixels through the same filter, plus the rounding of a smooth scale;
//  - lossless in the strip: the reader scales the samples in their own format (8-bit, grey or indexed) and
//    before the colour transform, the reference at 16 bits;
//  - lossy: ImageMagick or heif-dec and the program decode the same data with other IDCT, upsampling and
//    YCbCr rounding, and the HEIF path has its own colour pipeline: a few levels on average, more on the
//    one-pixel lines; the strip and the reduced first paint of a JPEG are scaled by the DCT, not by a smooth
//    filter, so their bounds are looser, and looser still where a wide-gamut profile stretches the colours;
//  - vector: two renderers antialias the same edges differently.
Tolerance toleranceFor(const Fixture &fixture, const QString &place)
{
    const bool converted = fixture.declared.isValid() && fixture.declared != QColorSpace(QColorSpace::SRgb);
    const bool png = fixture.file.endsWith(QLatin1String(".png"));
    const bool streamed = place == QLatin1String("streamed") || place == QLatin1String("cache")
        || (png && place == QLatin1String("region"));
    switch (fixture.kind) {
    case Kind::Lossless: {
        if (place == QLatin1String("thumbnail"))
            return {24, 1.5};
        if (place == QLatin1String("fitted"))
            return {3, 0.5};
        int maximum = converted ? 1 : 0;
        if (fixture.alpha)
            maximum = std::max(maximum, 1);
        if (streamed && converted && fixture.sixteenBit)
            maximum = 10;
        return {maximum, maximum > 0 ? 0.5 : 0.0};
    }
    case Kind::Lossy:
        // A wide-gamut profile stretches saturated colours on the way to sRGB, and with them the difference
        // between a DCT-scaled and a smoothly scaled one-pixel line.
        if (place == QLatin1String("thumbnail") || place == QLatin1String("reduced"))
            return {converted ? 96 : 64, 4.0};
        return {48, 2.5};
    case Kind::Vector:
        return {255, 4.0};
    }
    return {};
}

QImage cropped(const QImage &grab, const QRectF &area)
{
    return grab.copy(area.toAlignedRect().intersected(grab.rect()));
}

QImage grabOf(ImagePreviewLabel &label)
{
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A canvas given a decoded record as the main window gives it.
void showRecord(ImagePreviewLabel &label, const LoadedImage &record)
{
    label.setImage(record.image);
    label.setSvgData(record.svgData);
    label.setScalingSource(record.scalingSource);
    label.setActualSizeScale(record.image.width() < 1
                                 ? 1.0
                                 : std::max(double(record.sourceSize.width()) / record.image.width(), 1.0));
}

} // namespace

class TestDecodeConformance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QVector<Fixture> m_fixtures;
    QStringList m_failures; // places of the current row that failed

    QString path(const QString &name) const { return m_dir.filePath(name); }

    const Fixture *fixture(const QString &name) const
    {
        for (const Fixture &f : m_fixtures)
            if (f.name == name)
                return &f;
        return nullptr;
    }

    void add(const QString &name, const QString &suffix, Kind kind, const std::function<bool(const QString &, QString *)> &make,
             const QColorSpace &declared = QColorSpace(), bool alpha = false, bool sixteenBit = false, int frames = 1)
    {
        Fixture f;
        f.name = name;
        f.file = path(fileName(name, suffix));
        f.kind = kind;
        f.declared = declared;
        f.alpha = alpha;
        f.sixteenBit = sixteenBit;
        f.frames = frames;
        m_makers.append(make);
        m_fixtures.append(f);
    }
    QVector<std::function<bool(const QString &, QString *)>> m_makers;

    // ImageMagick converting a source picture with options.
    std::function<bool(const QString &, QString *)> magick(const QString &source, const QStringList &options)
    {
        return [source, options](const QString &out, QString *error) {
            return run(kConvert, QStringList{source} + options + QStringList{out}, error);
        };
    }

    // Checks one place: the shown pixels against the reference, within the row's tolerance.
    void check(const Fixture &f, const QString &place, const QImage &shown, const QImage &reference)
    {
        const Difference d = compareImages(shown, reference);
        const Tolerance t = toleranceFor(f, place);
        const bool passed = d.sizeMismatch.isEmpty() && d.maximum <= t.maximum && d.mean <= t.mean + 1e-9;
        const QString base = QStringLiteral("conformance-%1-%2").arg(fileName(f.name, QString()).chopped(1), place);
        // The two-colour diagrams of the original report are kept for a reviewer to look at, passing or not.
        if (passed && !f.name.contains(QLatin1String("1-bit palette")) && !f.name.contains(QLatin1String("palette 1-bit gAMA")))
            return;
        QVERIFY(saveScreen(shown, base + QStringLiteral("-shown")));
        QVERIFY(saveScreen(reference, base + QStringLiteral("-reference")));
        if (passed)
            return;
        m_failures << QStringLiteral("%1: %2 max %3 at (%4, %5), mean %6 (allowed %7, %8)")
                          .arg(place, d.sizeMismatch)
                          .arg(d.maximum)
                          .arg(d.worst.x())
                          .arg(d.worst.y())
                          .arg(d.mean, 0, 'f', 3)
                          .arg(t.maximum)
                          .arg(t.mean);
    }

    void makeFixtures();

private slots:
    void initTestCase();
    void conformance_data();
    void conformance();
};

void TestDecodeConformance::makeFixtures()
{
    const QImage opaque = masterPicture(false);
    const QImage translucent = masterPicture(true);
    const QString master = path(QStringLiteral("master.png"));
    const QString masterAlpha = path(QStringLiteral("master-alpha.png"));
    const QString master16 = path(QStringLiteral("master-16.png"));
    QVERIFY(opaque.save(master));
    QVERIFY(translucent.save(masterAlpha));
    QString error;
    // 16-bit samples that are not 8-bit ones widened: a light blur in ImageMagick's 16-bit pipeline.
    QVERIFY2(run(kConvert, {master, QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-blur"),
                            QStringLiteral("0x0.6"), QStringLiteral("-evaluate"), QStringLiteral("multiply"),
                            QStringLiteral("0.97"), master16},
                 &error),
             qPrintable(error));

    // PNG: every colour type and bit depth, without and with gAMA + cHRM.
    const QVector<QPair<int, QVector<int>>> types{{png_fixture::Grey, {1, 2, 4, 8, 16}},
                                                  {png_fixture::Rgb, {8, 16}},
                                                  {png_fixture::Palette, {1, 2, 4, 8}},
                                                  {png_fixture::GreyAlpha, {8, 16}},
                                                  {png_fixture::Rgba, {8, 16}}};
    QVector<PngSpec> pngs;
    for (bool gamma : {false, true})
        for (const auto &type : types)
            for (int depth : type.second) {
                PngSpec spec;
                spec.colorType = type.first;
                spec.depth = depth;
                spec.gamma = gamma;
                pngs.append(spec);
            }
    auto variant = [](int type, int depth, std::function<void(PngSpec &)> set) {
        PngSpec spec;
        spec.colorType = type;
        spec.depth = depth;
        set(spec);
        return spec;
    };
    pngs << variant(png_fixture::Rgb, 8, [](PngSpec &s) { s.icc = true; })
         << variant(png_fixture::Rgba, 16, [](PngSpec &s) { s.icc = true; })
         << variant(png_fixture::Palette, 4, [](PngSpec &s) { s.icc = true; })
         << variant(png_fixture::Grey, 1, [](PngSpec &s) { s.interlaced = true; })
         << variant(png_fixture::Palette, 2, [](PngSpec &s) { s.interlaced = true; s.gamma = true; })
         << variant(png_fixture::Rgb, 8, [](PngSpec &s) { s.interlaced = true; })
         << variant(png_fixture::Rgba, 16, [](PngSpec &s) { s.interlaced = true; })
         << variant(png_fixture::Grey, 8, [](PngSpec &s) { s.transparency = true; })
         << variant(png_fixture::Grey, 2, [](PngSpec &s) { s.transparency = true; s.gamma = true; })
         << variant(png_fixture::Rgb, 16, [](PngSpec &s) { s.transparency = true; })
         << variant(png_fixture::Rgb, 16, [](PngSpec &s) { s.transparency = true; s.interlaced = true; })
         << variant(png_fixture::Grey, 16, [](PngSpec &s) { s.transparency = true; s.gamma = true; })
         << variant(png_fixture::Palette, 4, [](PngSpec &s) { s.transparency = true; s.gamma = true; })
         << variant(png_fixture::Palette, 8, [](PngSpec &s) { s.transparency = true; s.interlaced = true; });
    for (const PngSpec &spec : pngs) {
        const bool alpha = spec.transparency || spec.colorType == png_fixture::GreyAlpha
            || spec.colorType == png_fixture::Rgba;
        const QImage &source = spec.colorType == png_fixture::GreyAlpha || spec.colorType == png_fixture::Rgba
            ? translucent
            : opaque;
        const QColorSpace declared = spec.icc ? QColorSpace::fromIccProfile(QColorSpace(QColorSpace::AdobeRgb).iccProfile())
                                              : (spec.gamma ? gammaSpace() : QColorSpace());
        add(pngName(spec), QStringLiteral("png"), Kind::Lossless,
            [spec, source](const QString &out, QString *e) { return writePng(out, spec, source, e); }, declared, alpha,
            spec.depth == 16);
    }
    // A navy-on-white diagram as ImageMagick itself writes a two-colour picture: a 1-bit palette with gAMA and
    // cHRM, which Qt's reader gives as a 1-bit image with a colour space.
    const QString twoColour = path(QStringLiteral("two-colour-source.png"));
    {
        QImage diagram(kSize, QImage::Format_RGB32);
        const QVector<QRgb> colours{qRgb(30, 58, 138), qRgb(255, 255, 255)};
        for (int y = 0; y < diagram.height(); ++y)
            for (int x = 0; x < diagram.width(); ++x)
                diagram.setPixel(x, y, colours[nearestIndex(colours, opaque.pixel(x, y))]);
        QVERIFY(diagram.save(twoColour));
    }
    add(QStringLiteral("png 1-bit palette diagram written by ImageMagick"), QStringLiteral("png"), Kind::Lossless,
        magick(twoColour, {QStringLiteral("-colors"), QStringLiteral("2")}), gammaSpace());

    // JPEG.
    const QStringList q90{QStringLiteral("-quality"), QStringLiteral("90")};
    add(QStringLiteral("jpeg 4:2:0"), QStringLiteral("jpg"), Kind::Lossy,
        magick(master, q90 + QStringList{QStringLiteral("-sampling-factor"), QStringLiteral("2x2")}));
    add(QStringLiteral("jpeg 4:4:4"), QStringLiteral("jpg"), Kind::Lossy,
        magick(master, q90 + QStringList{QStringLiteral("-sampling-factor"), QStringLiteral("1x1")}));
    add(QStringLiteral("jpeg progressive"), QStringLiteral("jpg"), Kind::Lossy,
        magick(master, q90 + QStringList{QStringLiteral("-interlace"), QStringLiteral("JPEG")}));
    add(QStringLiteral("jpeg greyscale"), QStringLiteral("jpg"), Kind::Lossy,
        magick(master, q90 + QStringList{QStringLiteral("-colorspace"), QStringLiteral("Gray")}));
    add(QStringLiteral("jpeg cmyk with Adobe marker"), QStringLiteral("jpg"), Kind::Lossy,
        magick(master, q90 + QStringList{QStringLiteral("-colorspace"), QStringLiteral("CMYK")}));
    add(QStringLiteral("jpeg cmyk without Adobe marker"), QStringLiteral("jpg"), Kind::Lossy,
        [this, master, q90](const QString &out, QString *e) {
            const QString with = out + QStringLiteral(".adobe.jpg");
            if (!run(kConvert, QStringList{master} + q90 + QStringList{QStringLiteral("-colorspace"), QStringLiteral("CMYK"), with}, e))
                return false;
            QFile in(with);
            if (!in.open(QIODevice::ReadOnly))
                return false;
            QByteArray bytes = in.readAll();
            const int adobe = bytes.indexOf(QByteArray("\xFF\xEE", 2));
            if (adobe < 0) {
                *e = QStringLiteral("no Adobe marker to remove");
                return false;
            }
            const int length = (uchar(bytes[adobe + 2]) << 8) | uchar(bytes[adobe + 3]);
            bytes.remove(adobe, length + 2);
            QFile file(out);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        });
    // An Adobe RGB profile in an APP2 segment, as cameras set to Adobe RGB write it.
    const QColorSpace adobe = QColorSpace::fromIccProfile(QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    add(QStringLiteral("jpeg adobe rgb icc profile"), QStringLiteral("jpg"), Kind::Lossy,
        [master, q90](const QString &out, QString *e) {
            const QString plain = out + QStringLiteral(".plain.jpg");
            if (!run(kConvert, QStringList{master} + q90 + QStringList{QStringLiteral("-strip"), plain}, e))
                return false;
            QFile in(plain);
            if (!in.open(QIODevice::ReadOnly))
                return false;
            const QByteArray payload = QByteArray("ICC_PROFILE", 12) + QByteArray("\x01\x01", 2)
                + QColorSpace(QColorSpace::AdobeRgb).iccProfile();
            const QByteArray bytes = jpegsegments::withSegments(in.readAll(), jpegsegments::segment(0xe2, payload));
            QFile file(out);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        },
        adobe);
    // CMYK carrying the printer's own CMYK profile, as print designs are saved: the reference is ImageMagick's
    // colour-managed conversion through that profile into sRGB.
    const QString pressProfile = path(QStringLiteral("press-cmyk.icc"));
    const QString srgbProfile = path(QStringLiteral("srgb.icc"));
    for (const auto &profile : {qMakePair(pressProfile, cmyk_profile::pressProfile()),
                                qMakePair(srgbProfile, cmyk_profile::srgbProfile())}) {
        QVERIFY(!profile.second.isEmpty());
        QFile file(profile.first);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(profile.second) == profile.second.size());
    }
    add(QStringLiteral("jpeg cmyk with its own cmyk icc profile"), QStringLiteral("jpg"), Kind::Lossy,
        [master, q90, pressProfile, srgbProfile](const QString &out, QString *e) {
            return run(kConvert,
                       QStringList{master, QStringLiteral("-strip")} + q90
                           + QStringList{QStringLiteral("-colorspace"), QStringLiteral("CMYK"), QStringLiteral("-profile"),
                                         pressProfile, out},
                       e)
                && run(kConvert,
                       {out, QStringLiteral("-profile"), srgbProfile, QStringLiteral("-depth"), QStringLiteral("16"),
                        out + QStringLiteral(".reference.png")},
                       e);
        });
    m_fixtures.last().referenceSource = m_fixtures.last().file + QStringLiteral(".reference.png");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        add(QStringLiteral("jpeg exif orientation %1").arg(orientation), QStringLiteral("jpg"), Kind::Lossy,
            [master, q90, orientation](const QString &out, QString *e) {
                const QString plain = out + QStringLiteral(".plain.jpg");
                if (!run(kConvert, QStringList{master} + q90 + QStringList{QStringLiteral("-strip"), plain}, e))
                    return false;
                QFile in(plain);
                if (!in.open(QIODevice::ReadOnly))
                    return false;
                TiffIfd ifd0;
                ifd0.shortValue(0x0112, quint16(orientation));
                const QByteArray bytes = jpegsegments::withSegments(
                    in.readAll(), jpegsegments::exifApp1(tiffwriter::exifBlock(ifd0, tiffwriter::BigEndian)));
                QFile file(out);
                return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
            });
    }

    // BMP.
    add(QStringLiteral("bmp 1-bit"), QStringLiteral("bmp"), Kind::Lossless,
        magick(twoColour, {QStringLiteral("-type"), QStringLiteral("Palette"), QStringLiteral("-colors"), QStringLiteral("2"), QStringLiteral("-define"), QStringLiteral("bmp:format=bmp3")}));
    add(QStringLiteral("bmp 4-bit"), QStringLiteral("bmp"), Kind::Lossless,
        magick(master, {QStringLiteral("-dither"), QStringLiteral("None"), QStringLiteral("-colors"), QStringLiteral("16"), QStringLiteral("-type"), QStringLiteral("Palette"), QStringLiteral("-define"), QStringLiteral("bmp:format=bmp3")}));
    add(QStringLiteral("bmp 8-bit"), QStringLiteral("bmp"), Kind::Lossless,
        magick(master, {QStringLiteral("-colors"), QStringLiteral("200"), QStringLiteral("-type"), QStringLiteral("Palette"), QStringLiteral("-define"), QStringLiteral("bmp:format=bmp3")}));
    add(QStringLiteral("bmp 24-bit"), QStringLiteral("bmp"), Kind::Lossless,
        magick(master, {QStringLiteral("-type"), QStringLiteral("TrueColor"), QStringLiteral("-define"), QStringLiteral("bmp:format=bmp3")}));
    add(QStringLiteral("bmp 32-bit with alpha"), QStringLiteral("bmp"), Kind::Lossless,
        magick(masterAlpha, {QStringLiteral("-type"), QStringLiteral("TrueColorAlpha"), QStringLiteral("-define"), QStringLiteral("bmp:format=bmp4")}),
        QColorSpace(), true);

    // TIFF.
    add(QStringLiteral("tiff bilevel group 4"), QStringLiteral("tif"), Kind::Lossless,
        magick(master, {QStringLiteral("-monochrome"), QStringLiteral("-compress"), QStringLiteral("Group4")}));
    add(QStringLiteral("tiff lzw"), QStringLiteral("tif"), Kind::Lossless,
        magick(master, {QStringLiteral("-compress"), QStringLiteral("LZW")}));
    add(QStringLiteral("tiff deflate with alpha"), QStringLiteral("tif"), Kind::Lossless,
        magick(masterAlpha, {QStringLiteral("-compress"), QStringLiteral("Zip")}), QColorSpace(), true);
    add(QStringLiteral("tiff 16-bit"), QStringLiteral("tif"), Kind::Lossless,
        magick(master16, {QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-compress"), QStringLiteral("LZW")}),
        QColorSpace(), false, true);
    add(QStringLiteral("tiff tiled"), QStringLiteral("tif"), Kind::Lossless,
        magick(master, {QStringLiteral("-define"), QStringLiteral("tiff:tile-geometry=64x64"), QStringLiteral("-compress"), QStringLiteral("Zip")}));

    // GIF.
    add(QStringLiteral("gif dithered"), QStringLiteral("gif"), Kind::Lossless,
        magick(master, {QStringLiteral("-colors"), QStringLiteral("128")}));
    add(QStringLiteral("gif animated"), QStringLiteral("gif"), Kind::Lossless,
        [master](const QString &out, QString *e) {
            return run(kConvert,
                       {QStringLiteral("-delay"), QStringLiteral("10"), master, QStringLiteral("("), master,
                        QStringLiteral("-flop"), QStringLiteral(")"), QStringLiteral("-colors"), QStringLiteral("64"),
                        QStringLiteral("-loop"), QStringLiteral("0"), out},
                       e);
        },
        QColorSpace(), false, false, 2);

    // WebP.
    add(QStringLiteral("webp lossy"), QStringLiteral("webp"), Kind::Lossy,
        magick(master, {QStringLiteral("-quality"), QStringLiteral("85")}));
    add(QStringLiteral("webp lossy with alpha"), QStringLiteral("webp"), Kind::Lossy,
        magick(masterAlpha, {QStringLiteral("-quality"), QStringLiteral("85"), QStringLiteral("-define"), QStringLiteral("webp:alpha-quality=100")}),
        QColorSpace(), true);
    add(QStringLiteral("webp lossless with alpha"), QStringLiteral("webp"), Kind::Lossless,
        magick(masterAlpha, {QStringLiteral("-define"), QStringLiteral("webp:lossless=true")}), QColorSpace(), true);

    // HEIC and AVIF; the reference is libheif's own decode (heif-dec), as ImageMagick 6 reads deep AVIF wrong.
    if (heif_fixture::haveHeifEnc()) {
        auto heif = [](const QString &source, const QStringList &options) {
            return [source, options](const QString &out, QString *e) {
                return heif_fixture::encodeFile(source, out, options, e)
                    && run(QStringLiteral("/usr/bin/heif-dec"), {out, out + QStringLiteral(".reference.png")}, e);
            };
        };
        add(QStringLiteral("heic"), QStringLiteral("heic"), Kind::Lossy, heif(master, {QStringLiteral("-q"), QStringLiteral("92")}));
        add(QStringLiteral("avif 8-bit"), QStringLiteral("avif"), Kind::Lossy, heif(master, {QStringLiteral("-q"), QStringLiteral("92")}));
        add(QStringLiteral("avif 10-bit"), QStringLiteral("avif"), Kind::Lossy,
            heif(master16, {QStringLiteral("-q"), QStringLiteral("92"), QStringLiteral("-b"), QStringLiteral("10")}), QColorSpace(),
            false, true);
        for (int i = m_fixtures.size() - 3; i < m_fixtures.size(); ++i)
            m_fixtures[i].referenceSource = m_fixtures[i].file + QStringLiteral(".reference.png");
    }

    // SVG: shapes on the pixel grid and a gradient.
    add(QStringLiteral("svg"), QStringLiteral("svg"), Kind::Vector, [](const QString &out, QString *e) {
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly)) {
            *e = file.errorString();
            return false;
        }
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='240' height='160' viewBox='0 0 240 160'>"
                   "<defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='0'>"
                   "<stop offset='0' stop-color='#1e3a8a'/><stop offset='1' stop-color='#f59e0b'/></linearGradient></defs>"
                   "<rect x='0' y='0' width='240' height='160' fill='url(#g)'/>"
                   "<rect x='20' y='20' width='80' height='60' fill='#c81e1e'/>"
                   "<rect x='120' y='40' width='100' height='100' fill='#10b981' fill-opacity='0.5'/>"
                   "</svg>");
        return true;
    });

    // Make every fixture, then every reference, a few at a time.
    QVector<int> indices(m_fixtures.size());
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [this](int i) {
        Fixture &f = m_fixtures[i];
        QString e;
        if (!m_makers[i](f.file, &e))
            f.error = e.isEmpty() ? QStringLiteral("fixture not written") : e;
    });
    QtConcurrent::blockingMap(indices, [this](int i) {
        Fixture &f = m_fixtures[i];
        if (!f.error.isEmpty())
            return;
        if (f.kind == Kind::Vector) {
            QImage reference(kSize, QImage::Format_RGB32);
            QPainter painter(&reference);
            QLinearGradient gradient(0, 0, 240, 0);
            gradient.setColorAt(0, QColor(0x1e, 0x3a, 0x8a));
            gradient.setColorAt(1, QColor(0xf5, 0x9e, 0x0b));
            painter.fillRect(reference.rect(), gradient);
            painter.fillRect(QRect(20, 20, 80, 60), QColor(0xc8, 0x1e, 0x1e));
            painter.fillRect(QRect(120, 40, 100, 100), QColor(0x10, 0xb9, 0x81, 128));
            painter.end();
            reference.setColorSpace(QColorSpace(QColorSpace::SRgb));
            f.reference = reference;
            return;
        }
        for (int frame = 0; frame < f.frames; ++frame) {
            QString e;
            const QImage wide = referenceFrame(f, frame, &e);
            if (wide.isNull()) {
                f.error = e;
                return;
            }
            if (frame == 0)
                f.wide = wide;
            f.referenceFrames.append(toDisplay(f, wide));
        }
        f.reference = f.referenceFrames.value(0);
    });
}

void TestDecodeConformance::initTestCase()
{
    if (!QFileInfo(kConvert).isExecutable())
        QSKIP("ImageMagick (/usr/bin/convert) is needed for the fixtures and references");
    QVERIFY(m_dir.isValid());
    makeFixtures();
}

void TestDecodeConformance::conformance_data()
{
    QTest::addColumn<QString>("name");
    for (const Fixture &f : m_fixtures)
        QTest::newRow(qPrintable(f.name)) << f.name;
}

void TestDecodeConformance::conformance()
{
    QFETCH(QString, name);
    const Fixture *found = fixture(name);
    QVERIFY(found);
    const Fixture &f = *found;
    QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
    QVERIFY(!f.reference.isNull());
    m_failures.clear();

    // The shown image's decode, as the main window asks for it.
    const LoadedImage record = loadViewerImage(f.file, 4096, 96 << 20, true, CancelFlag());
    QVERIFY2(!record.image.isNull(), qPrintable(record.error));
    QCOMPARE(record.partial, false);
    check(f, QStringLiteral("decode"), record.image, f.reference);

    // The canvas at 1:1 (a canvas larger than the image shows it unscaled) and fitted into a smaller one.
    const QSize imageSize = f.reference.size();
    for (const QString &place : {QStringLiteral("actual"), QStringLiteral("fitted")}) {
        const QSize canvasSize = place == QLatin1String("actual") ? imageSize + QSize(60, 60)
                                                                  : QSize(imageSize.width() * 3 / 5, imageSize.height() * 3 / 5);
        CanvasFixture shown(canvasSize);
        CanvasFixture reference(canvasSize);
        showRecord(shown.label, record);
        reference.label.setImage(f.reference);
        // The first paint asks for the background downscale; it is painted once it has come back.
        grabOf(shown.label);
        grabOf(reference.label);
        if (place == QLatin1String("fitted") && f.kind != Kind::Vector) {
            QTRY_VERIFY(!shown.label.downscaledImage().isNull() && !reference.label.downscaledImage().isNull());
            QTRY_VERIFY(!shown.label.isDownscaleScheduled() && !shown.label.isDownscaleRunning()
                        && !reference.label.isDownscaleScheduled() && !reference.label.isDownscaleRunning());
        }
        QCOMPARE(shown.label.imageDisplayRect(), reference.label.imageDisplayRect());
        const QRectF area = shown.label.imageDisplayRect();
        check(f, place, cropped(grabOf(shown.label), area), cropped(grabOf(reference.label), area));
    }

    // The thumbnail strip's tile: the strip's own decode, cut to the square. The reference is scaled to the
    // strip's decode size as a reader scales: the samples as the file holds them, before the colour transform.
    {
        const ThumbnailImage tile = loadThumbnailImage(f.file, 1.0, CancelFlag());
        QVERIFY(!tile.image.isNull());
        const QSize decodeSize = thumbnailDecodeSize(f.reference.size(), 1.0);
        const QImage referencePicture = f.wide.isNull()
            ? f.reference.scaled(decodeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : toDisplay(f, f.wide.convertToFormat(QImage::Format_RGBA64_Premultiplied)
                               .scaled(decodeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGBA64));
        const QImage shownTile = thumbnailTilePixmap(tile.image, false, 1.0).toImage();
        const QImage referenceTile = thumbnailTilePixmap(referencePicture, false, 1.0).toImage();
        const QRect inner = shownTile.rect().adjusted(1, 1, -1, -1);
        check(f, QStringLiteral("thumbnail"), shownTile.copy(inner), referenceTile.copy(inner));
    }

    const QString suffix = QFileInfo(f.file).suffix();
    const QRect detail(30, 20, 120, 90);
    // PNG: the streamed decode of a PNG too large for the budget, its tile cache, and a detail region.
    if (suffix == QLatin1String("png")) {
        const bool interlaced = name.contains(QLatin1String("interlaced"));
        const LoadedImage streamed = loadViewerImage(f.file, 4096, 4, true, CancelFlag());
        QVERIFY2(!streamed.image.isNull(), qPrintable(streamed.error));
        check(f, QStringLiteral("streamed"), streamed.image, f.reference);
        // An interlaced PNG streams without a tile cache: its rows do not arrive in order.
        QCOMPARE(!streamed.pixelCache, interlaced);
        if (streamed.pixelCache)
            check(f, QStringLiteral("cache"), readCachedImageRegion(streamed.pixelCache, detail, 4096, CancelFlag()).image,
                  f.reference.copy(detail));
        check(f, QStringLiteral("region"), loadViewerImageRegion(f.file, detail, 4096, CancelFlag()).image,
              f.reference.copy(detail));
    }
    // JPEG: the reduced first paint, and a detail region where the orientation allows one.
    if (suffix == QLatin1String("jpg")) {
        const LoadedImage reduced = loadReducedJpeg(f.file, imageSize / 3, CancelFlag());
        QVERIFY(!reduced.image.isNull());
        check(f, QStringLiteral("reduced"), reduced.image,
              f.reference.scaled(reduced.image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        const LoadedImage region = loadViewerImageRegion(f.file, detail, 4096, CancelFlag());
        if (!region.image.isNull())
            check(f, QStringLiteral("region"), region.image, f.reference.copy(detail));
    }
    // Animation frames, as the main window shows them while an animation plays.
    if (f.frames > 1) {
        QMovie movie(f.file);
        for (int frame = 0; frame < f.frames; ++frame) {
            QVERIFY(movie.jumpToFrame(frame));
            check(f, QStringLiteral("frames"), viewerSrgbImage(movie.currentImage()), f.referenceFrames[frame]);
        }
    }

    QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestDecodeConformance)
#include "tst_decodeconformance.moc"
