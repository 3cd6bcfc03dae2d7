#include "media/jpegdecode.h"
#include "media/jpegencode.h"

#include "support/damagedjpeg.h"
#include "support/fixtureprogram.h"
#include "support/inkjpeg.h"
#include "support/jpegsegments.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Order = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32Order = JCS_EXT_XRGB;
#endif

// ---- libjpeg's own reading of a file, as the reference the results are held to

struct Errors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The first warning.
    char warning[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info)
{
    auto *errors = reinterpret_cast<Errors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void quiet(j_common_ptr) {}

void noteWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    auto *errors = reinterpret_cast<Errors *>(info->err);
    if (info->err->num_warnings++ == 0)
        (*info->err->format_message)(info, errors->warning);
}

jpeg_error_mgr *setUp(Errors *errors)
{
    jpeg_std_error(&errors->base);
    errors->base.error_exit = errorExit;
    errors->base.emit_message = noteWarning;
    errors->base.output_message = quiet;
    errors->message[0] = '\0';
    errors->warning[0] = '\0';
    return &errors->base;
}

// The stored coefficients of each component: only the blocks that hold picture data.
struct Blocks {
    struct Plane {
        int h = 1, v = 1;
        int width = 0, height = 0; // in blocks
        std::vector<JCOEF> values; // 64 a block, row by row
        const JCOEF *block(int x, int y) const { return values.data() + (size_t(y) * size_t(width) + size_t(x)) * 64; }
    };
    std::vector<Plane> planes;
    QString error;
    // The warnings libjpeg gave while reading (damaged data it read past), and the first one.
    int warnings = 0;
    QString warning;
};

struct Read {
    Errors errors;
    jpeg_decompress_struct info;
};

Blocks readBlocks(const QByteArray &jpeg)
{
    Blocks result;
    auto read = std::make_unique<Read>();
    std::memset(&read->info, 0, sizeof read->info);
    read->info.err = setUp(&read->errors);
    if (setjmp(read->errors.jump)) {
        result.planes.clear();
        result.error = QString::fromLatin1(read->errors.message);
        jpeg_destroy_decompress(&read->info);
        return result;
    }
    jpeg_create_decompress(&read->info);
    jpeg_mem_src(&read->info, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&read->info, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&read->info);
    result.planes.resize(size_t(read->info.num_components));
    for (int ci = 0; ci < read->info.num_components; ++ci) {
        const jpeg_component_info &component = read->info.comp_info[ci];
        Blocks::Plane &plane = result.planes[size_t(ci)];
        plane.h = component.h_samp_factor;
        plane.v = component.v_samp_factor;
        plane.width = int(component.width_in_blocks);
        plane.height = int(component.height_in_blocks);
        plane.values.resize(size_t(plane.width) * size_t(plane.height) * 64);
        for (int y = 0; y < plane.height; ++y) {
            JBLOCKARRAY row = (*read->info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&read->info),
                                                                    arrays[ci], JDIMENSION(y), 1, FALSE);
            std::memcpy(plane.values.data() + size_t(y) * size_t(plane.width) * 64, row[0],
                        sizeof(JBLOCK) * size_t(plane.width));
        }
    }
    jpeg_finish_decompress(&read->info);
    result.warnings = int(read->errors.base.num_warnings);
    result.warning = QString::fromLatin1(read->errors.warning);
    jpeg_destroy_decompress(&read->info);
    return result;
}

struct Decoded {
    QImage image; // Format_RGB32
    int densityUnit = -1, xDensity = 0, yDensity = 0;
    bool jfif = false;
    QString error;
};

// libjpeg's default decode (fancy upsampling, the accurate integer IDCT) into 32-bit pixels.
Decoded decode(const QByteArray &jpeg)
{
    Decoded result;
    auto read = std::make_unique<Read>();
    std::memset(&read->info, 0, sizeof read->info);
    read->info.err = setUp(&read->errors);
    if (setjmp(read->errors.jump)) {
        result.image = QImage();
        result.error = QString::fromLatin1(read->errors.message);
        jpeg_destroy_decompress(&read->info);
        return result;
    }
    jpeg_create_decompress(&read->info);
    jpeg_mem_src(&read->info, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&read->info, TRUE);
    result.jfif = read->info.saw_JFIF_marker;
    result.densityUnit = read->info.density_unit;
    result.xDensity = read->info.X_density;
    result.yDensity = read->info.Y_density;
    read->info.out_color_space = kRgb32Order;
    jpeg_start_decompress(&read->info);
    result.image = QImage(int(read->info.output_width), int(read->info.output_height), QImage::Format_RGB32);
    while (read->info.output_scanline < read->info.output_height) {
        JSAMPROW row = result.image.scanLine(int(read->info.output_scanline));
        jpeg_read_scanlines(&read->info, &row, 1);
    }
    jpeg_finish_decompress(&read->info);
    jpeg_destroy_decompress(&read->info);
    return result;
}

struct Write {
    Errors errors;
    jpeg_decompress_struct in;
    jpeg_compress_struct out;
};

// The same coefficients entropy coded another way: arithmetic coding, restart markers or the standard Huffman
// tables, which ImageMagick does not write.
QByteArray recoded(const QByteArray &jpeg, bool arithmetic, int restartInterval)
{
    auto write = std::make_unique<Write>();
    std::memset(&write->in, 0, sizeof write->in);
    std::memset(&write->out, 0, sizeof write->out);
    write->in.err = write->out.err = setUp(&write->errors);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(write->errors.jump)) {
        jpeg_destroy_compress(&write->out);
        jpeg_destroy_decompress(&write->in);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_decompress(&write->in);
    jpeg_create_compress(&write->out);
    jpeg_mem_src(&write->in, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&write->in, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&write->in);
    jpeg_copy_critical_parameters(&write->in, &write->out);
    write->out.arith_code = arithmetic;
    write->out.restart_interval = unsigned(restartInterval);
    jpeg_mem_dest(&write->out, &buffer, &size);
    jpeg_write_coefficients(&write->out, arrays);
    jpeg_finish_compress(&write->out);
    jpeg_destroy_compress(&write->out);
    jpeg_destroy_decompress(&write->in);
    const QByteArray result(reinterpret_cast<const char *>(buffer), int(size));
    std::free(buffer);
    return result;
}

// ---- fixtures

// Smooth colour ramps with a fine texture over them, so that every component has detail in every block.
QImage pattern(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int texture = ((x * 7 + y * 13) ^ (x * y)) & 0x3f;
            line[x] = qRgb((x * 255 / size.width() + texture) & 0xff, (y * 255 / size.height() + texture / 2) & 0xff,
                           (128 + (x - y) + texture) & 0xff);
        }
    }
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

// ImageMagick's JPEG of the picture, with a comment and an APP2 segment that a saved copy must not carry over.
QByteArray magickJpeg(const QImage &picture, const QStringList &options, QString *error)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    fixture_program::Options run;
    run.input = png;
    QByteArray jpeg;
    if (!fixture_program::run(QStringLiteral("convert"), QStringList{QStringLiteral("png:-")} + options
                                  + QStringList{QStringLiteral("jpg:-")},
                              error, &jpeg, run))
        return QByteArray();
    return jpegsegments::withSegments(jpeg, jpegsegments::segment(0xfe, "made for the test")
                                                + jpegsegments::segment(0xe2, QByteArray(40, 'x')));
}

QStringList sampling(const char *factors, int quality = 85)
{
    return {QStringLiteral("-sampling-factor"), QString::fromLatin1(factors), QStringLiteral("-quality"),
            QString::number(quality)};
}

QStringList progressive(QStringList options)
{
    return options + QStringList{QStringLiteral("-interlace"), QStringLiteral("JPEG")};
}

QStringList grey(int quality = 85)
{
    return {QStringLiteral("-colorspace"), QStringLiteral("Gray"), QStringLiteral("-quality"), QString::number(quality)};
}

// Paints the rectangle on the picture and marks it in the touched mask.
void paint(QImage &picture, QImage &touched, const QRect &rect, QRgb colour)
{
    const QRect clipped = rect & picture.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = colour;
            touched.scanLine(y)[x] = 0xff;
        }
    }
}

// The MCUs (of `mcu` pixels) holding a non-zero pixel of the mask.
std::vector<bool> touchedMcus(const QImage &touched, const QSize &mcu, int *columns)
{
    *columns = (touched.width() + mcu.width() - 1) / mcu.width();
    const int rows = (touched.height() + mcu.height() - 1) / mcu.height();
    std::vector<bool> flags(size_t(*columns) * size_t(rows), false);
    for (int y = 0; y < touched.height(); ++y) {
        for (int x = 0; x < touched.width(); ++x) {
            if (touched.constScanLine(y)[x])
                flags[size_t(y / mcu.height()) * size_t(*columns) + size_t(x / mcu.width())] = true;
        }
    }
    return flags;
}

// The marker bytes of the segments before the first scan.
QByteArray segmentMarkers(const QByteArray &jpeg)
{
    QByteArray markers;
    int i = 2;
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xff) {
        const uchar marker = uchar(jpeg[i + 1]);
        if (marker == 0xda)
            break;
        markers += char(marker);
        i += 2 + (uchar(jpeg[i + 2]) << 8 | uchar(jpeg[i + 3]));
    }
    return markers;
}

// The warnings given while it lives, kept instead of printed.
class WarningsKept
{
public:
    explicit WarningsKept(QStringList *warnings)
    {
        s_warnings = warnings;
        m_before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg)
                s_warnings->append(message);
        });
    }
    ~WarningsKept()
    {
        qInstallMessageHandler(m_before);
        s_warnings = nullptr;
    }

private:
    static QStringList *s_warnings;
    QtMessageHandler m_before;
};
QStringList *WarningsKept::s_warnings = nullptr;

// The entropy-coded data from the scan header on, its restart markers and all.
QByteArray scanData(const QByteArray &jpeg)
{
    int i = 2;
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xff && uchar(jpeg[i + 1]) != 0xda)
        i += 2 + (uchar(jpeg[i + 2]) << 8 | uchar(jpeg[i + 3]));
    return jpeg.mid(i);
}

int restartMarkers(const QByteArray &jpeg)
{
    const QByteArray data = scanData(jpeg);
    int count = 0;
    for (int i = 0; i + 1 < data.size(); ++i)
        count += uchar(data[i]) == 0xff && uchar(data[i + 1]) >= 0xd0 && uchar(data[i + 1]) <= 0xd7;
    return count;
}

bool sameCoding(const jpeg_encode::Coding &a, const jpeg_encode::Coding &b, QString *why)
{
    if (!a.valid || !b.valid) {
        *why = QStringLiteral("invalid coding: %1 / %2").arg(a.error, b.error);
        return false;
    }
    if (a.components != b.components || a.maxH != b.maxH || a.maxV != b.maxV || a.progressive != b.progressive) {
        *why = QStringLiteral("components %1/%2, max sampling %3x%4/%5x%6, progressive %7/%8")
                   .arg(a.components).arg(b.components).arg(a.maxH).arg(a.maxV).arg(b.maxH).arg(b.maxV)
                   .arg(a.progressive).arg(b.progressive);
        return false;
    }
    for (int ci = 0; ci < a.components; ++ci) {
        const auto &x = a.perComponent[size_t(ci)], &y = b.perComponent[size_t(ci)];
        if (x.h != y.h || x.v != y.v || x.quant != y.quant) {
            *why = QStringLiteral("component %1: sampling %2x%3/%4x%5 or its table differs")
                       .arg(ci).arg(x.h).arg(x.v).arg(y.h).arg(y.v);
            return false;
        }
    }
    return true;
}

// Checks every stored block of `saved`: an untouched MCU's blocks equal the original's at the offset (in MCUs),
// a touched MCU's blocks equal those of the whole re-encode.
bool blocksAsExpected(const Blocks &saved, const Blocks &original, const Blocks &reencoded, const QPoint &mcuOffset,
                      const std::vector<bool> &touched, int mcuColumns, QString *why)
{
    if (saved.planes.size() != original.planes.size() || saved.planes.size() != reencoded.planes.size()) {
        *why = QStringLiteral("component counts differ");
        return false;
    }
    for (size_t ci = 0; ci < saved.planes.size(); ++ci) {
        const Blocks::Plane &s = saved.planes[ci], &o = original.planes[ci], &r = reencoded.planes[ci];
        if (s.width != r.width || s.height != r.height) {
            *why = QStringLiteral("component %1 has %2x%3 blocks, the whole encode %4x%5")
                       .arg(ci).arg(s.width).arg(s.height).arg(r.width).arg(r.height);
            return false;
        }
        for (int by = 0; by < s.height; ++by) {
            for (int bx = 0; bx < s.width; ++bx) {
                const bool changed = touched[size_t(by / s.v) * size_t(mcuColumns) + size_t(bx / s.h)];
                const int ox = bx + mcuOffset.x() * s.h, oy = by + mcuOffset.y() * s.v;
                if (!changed && (ox >= o.width || oy >= o.height)) {
                    *why = QStringLiteral("component %1 block %2,%3 lies outside the original").arg(ci).arg(bx).arg(by);
                    return false;
                }
                const JCOEF *expected = changed ? r.block(bx, by) : o.block(ox, oy);
                if (std::memcmp(s.block(bx, by), expected, sizeof(JCOEF) * 64) != 0) {
                    *why = QStringLiteral("component %1 block %2,%3 (%4 MCU) differs from the %5")
                               .arg(ci).arg(bx).arg(by)
                               .arg(changed ? QStringLiteral("touched") : QStringLiteral("untouched"),
                                    changed ? QStringLiteral("whole encode") : QStringLiteral("original"));
                    return false;
                }
            }
        }
    }
    return true;
}

// Pixels of the two pictures that differ in an MCU farther than `reach` MCUs from every touched one (and, when
// `border` is set, from the picture's edge), as "x,y" of the first one, or empty.
QString farDifference(const QImage &a, const QImage &b, const std::vector<bool> &touched, int columns, const QSize &mcu,
                      int reach, bool border)
{
    const int rows = int(touched.size()) / columns;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            const int mx = x / mcu.width(), my = y / mcu.height();
            bool near = border && reach > 0 && (mx < reach || my < reach || mx >= columns - reach || my >= rows - reach);
            for (int ty = std::max(0, my - reach); !near && ty <= std::min(rows - 1, my + reach); ++ty) {
                for (int tx = std::max(0, mx - reach); !near && tx <= std::min(columns - 1, mx + reach); ++tx)
                    near = touched[size_t(ty) * size_t(columns) + size_t(tx)];
            }
            if (!near)
                return QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    return QString();
}

// The picture's grey as JPEG's YCbCr has it, in RGB32.
QImage luma(const QImage &picture)
{
    QImage grey(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int l = qRound(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
            grey.setPixel(x, y, qRgb(l, l, l));
        }
    }
    return grey;
}

double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class TestJpegEncode : public QObject
{
    Q_OBJECT

private slots:
    // An edit over the whole stored picture: the untouched MCUs keep the original's blocks bit for bit, the
    // touched ones are what a whole encode with the original's coding gives, and the decoded pixels change only
    // in and (through chroma upsampling) next to the touched MCUs.
    void keepsUntouchedBlocks_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("reach"); // MCUs around a touched one whose pixels may change
        QTest::addColumn<QString>("entropy");

        const QSize odd(203, 141);
        QTest::newRow("4:4:4 baseline") << sampling("1x1") << odd << "rectangle" << 0 << "";
        QTest::newRow("4:4:4 progressive") << progressive(sampling("1x1", 92)) << odd << "rectangle" << 0 << "";
        QTest::newRow("4:2:0 baseline") << sampling("2x2") << odd << "rectangle" << 1 << "";
        QTest::newRow("4:2:0 progressive") << progressive(sampling("2x2", 60)) << odd << "rectangle" << 1 << "";
        QTest::newRow("4:2:2 baseline") << sampling("2x1", 75) << odd << "rectangle" << 1 << "";
        QTest::newRow("4:2:2 progressive") << progressive(sampling("2x1")) << odd << "rectangle" << 1 << "";
        QTest::newRow("4:1:1 baseline") << sampling("4x1") << odd << "strokes" << 1 << "";
        QTest::newRow("4:4:0 progressive") << progressive(sampling("1x2")) << odd << "rectangle" << 1 << "";
        QTest::newRow("grey baseline") << grey() << odd << "rectangle" << 0 << "";
        QTest::newRow("grey, sampling factors 2") << grey() << odd << "strokes" << 0 << "grey sampled by 2";
        QTest::newRow("grey progressive") << progressive(grey(70)) << odd << "rectangle" << 0 << "";
        QTest::newRow("4:2:0, whole MCUs") << sampling("2x2") << QSize(192, 128) << "rectangle" << 1 << "";
        QTest::newRow("4:2:0, strokes and edge dots") << sampling("2x2") << odd << "strokes" << 1 << "";
        QTest::newRow("4:2:2 progressive, strokes") << progressive(sampling("2x1")) << odd << "strokes" << 1 << "";
        QTest::newRow("4:4:4, strokes") << sampling("1x1") << odd << "strokes" << 0 << "";
        QTest::newRow("4:2:0, all touched") << sampling("2x2") << odd << "all" << 1 << "";
        QTest::newRow("4:2:0, nothing touched") << sampling("2x2") << odd << "none" << 0 << "";
        QTest::newRow("4:2:0 arithmetic coded") << sampling("2x2") << odd << "rectangle" << 1 << "arithmetic";
        QTest::newRow("4:2:0 with restart markers") << sampling("2x2") << odd << "strokes" << 1 << "restart";
        // Restart markers as cameras write them, in the standard tables: the intervals the edit does not reach
        // are kept as they stand, markers and all; one of 7 MCUs runs across the MCU rows.
        QTest::newRow("4:2:0 with restart markers, rectangle") << sampling("2x2") << odd << "rectangle" << 1 << "restart";
        QTest::newRow("4:2:0 with restart markers every 7 MCUs") << sampling("2x2") << odd << "strokes" << 1 << "restart 7";
        QTest::newRow("4:2:0 with restart markers, all touched") << sampling("2x2") << odd << "all" << 1 << "restart 7";
        QTest::newRow("4:2:0 with restart markers, nothing touched") << sampling("2x2") << odd << "none" << 0 << "restart";
        QTest::newRow("grey with restart markers") << grey() << odd << "rectangle" << 0 << "restart 7";
        // Coded with the standard Huffman tables, as most cameras code: the copy codes with them too, passing
        // the original's data through block by block.
        const QString standard = QStringLiteral("standard tables");
        QTest::newRow("4:2:0, standard tables") << sampling("2x2") << odd << "rectangle" << 1 << standard;
        QTest::newRow("4:2:0, standard tables, strokes") << sampling("2x2") << odd << "strokes" << 1 << standard;
        QTest::newRow("4:4:4, standard tables, strokes") << sampling("1x1") << odd << "strokes" << 0 << standard;
        QTest::newRow("4:2:2, standard tables") << sampling("2x1", 75) << odd << "rectangle" << 1 << standard;
        QTest::newRow("4:1:1, standard tables, strokes") << sampling("4x1") << odd << "strokes" << 1 << standard;
        QTest::newRow("grey, standard tables") << grey() << odd << "strokes" << 0 << standard;
        QTest::newRow("4:2:0, whole MCUs, standard tables")
            << sampling("2x2") << QSize(192, 128) << "rectangle" << 1 << standard;
        QTest::newRow("4:2:0, standard tables, all touched") << sampling("2x2") << odd << "all" << 1 << standard;
        QTest::newRow("4:2:0, standard tables, nothing touched") << sampling("2x2") << odd << "none" << 0 << standard;
        // Most of the data after the edit goes over as it stands, shifted to where the copy's own data ends.
        QTest::newRow("4:2:0, standard tables, a larger photo") << sampling("2x2") << QSize(640, 480) << "rectangle" << 1 << standard;
        QTest::newRow("4:4:4, standard tables, a larger photo") << sampling("1x1") << QSize(640, 480) << "strokes" << 0 << standard;
    }

    void keepsUntouchedBlocks()
    {
        const QString standard = QStringLiteral("standard tables");
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        QFETCH(QString, shape);
        QFETCH(int, reach);
        QFETCH(QString, entropy);

        QString error;
        QByteArray original = magickJpeg(pattern(size), options, &error);
        QVERIFY2(!original.isEmpty(), qPrintable(error));
        if (entropy == QLatin1String("grey sampled by 2")) {
            // A greyscale file whose frame header gives sampling factors of 2: its blocks lie as usual, but its
            // MCU rows are 16 pixels high. libjpeg writes one when asked to.
            jpeg_encode::Coding coding = jpeg_encode::readCoding(original);
            QVERIFY2(coding.valid, qPrintable(coding.error));
            coding.maxH = coding.maxV = coding.perComponent[0].h = coding.perComponent[0].v = 2;
            QVERIFY2(jpeg_encode::encode(pattern(size), coding, 0, &original, &error), qPrintable(error));
        } else if (!entropy.isEmpty()) {
            const int interval = entropy == QLatin1String("restart") ? 2 : entropy == QLatin1String("restart 7") ? 7 : 0;
            original = recoded(original, entropy == QLatin1String("arithmetic"), interval);
            QVERIFY(!original.isEmpty());
        }
        const jpeg_encode::Coding coding = jpeg_encode::readCoding(original);
        QVERIFY2(coding.valid, qPrintable(coding.error));
        QCOMPARE(coding.size, size);
        if (entropy == QLatin1String("grey sampled by 2"))
            QCOMPARE(coding.mcuSize(), QSize(16, 16));
        const Decoded before = decode(original);
        QVERIFY2(!before.image.isNull(), qPrintable(before.error));

        QImage picture = before.image.copy();
        picture.setDotsPerMeterX(2835);
        picture.setDotsPerMeterY(2835);
        QImage touched(size, QImage::Format_Grayscale8);
        touched.fill(0);
        const QRect rectangle(size.width() / 3 + 3, size.height() / 3 + 5, 37, 29);
        const QRgb colour = coding.components == 1 ? qRgb(240, 240, 240) : qRgb(250, 30, 90);
        if (shape == QLatin1String("rectangle")) {
            paint(picture, touched, rectangle, colour);
        } else if (shape == QLatin1String("strokes")) {
            // A diagonal line, dots near and far from each other on one MCU row (so that a sub-image holds
            // untouched MCUs too) and one in each far corner of the picture.
            for (int t = 0; t < 60; ++t)
                paint(picture, touched, QRect(20 + t * 2, 30 + t, 3, 3), qRgb(10, 200, 40));
            paint(picture, touched, QRect(5, 110, 2, 2), qRgb(0, 0, 255));
            paint(picture, touched, QRect(60, 111, 2, 2), qRgb(255, 0, 255));
            paint(picture, touched, QRect(180, 112, 2, 2), qRgb(255, 255, 0));
            paint(picture, touched, QRect(size.width() - 1, 0, 1, 1), qRgb(255, 255, 255));
            paint(picture, touched, QRect(size.width() - 2, size.height() - 2, 2, 2), qRgb(0, 0, 0));
        } else if (shape == QLatin1String("all")) {
            picture.invertPixels();
            touched.fill(1);
        }

        QByteArray saved;
        QStringList warnings;
        {
            const WarningsKept kept(&warnings);
            QVERIFY2(jpeg_encode::encodeKeepingBlocks(original, picture, QPoint(), touched, &saved, &error), qPrintable(error));
        }
        // A sound photo in tables that code every block is passed through block by block: the way through
        // libjpeg's arrays is for what that cannot take.
        if (entropy == standard || entropy.startsWith(QLatin1String("restart")))
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

        // The original's coding, and only a JFIF APP0 before the tables.
        QString why;
        const jpeg_encode::Coding savedCoding = jpeg_encode::readCoding(saved);
        QVERIFY2(sameCoding(savedCoding, coding, &why), qPrintable(why));
        QCOMPARE(savedCoding.size, size);
        const QByteArray markers = segmentMarkers(saved);
        QCOMPARE(markers.count(char(0xe0)), 1);
        QCOMPARE(markers.at(0), char(0xe0));
        for (const char marker : markers)
            QVERIFY2((uchar(marker) < 0xe1 || uchar(marker) > 0xef) && uchar(marker) != 0xfe,
                     qPrintable(QStringLiteral("marker %1").arg(uchar(marker), 2, 16)));
        QVERIFY(!saved.contains("made for the test"));

        // Blocks: the untouched ones are the original's, the touched ones a whole encode's.
        int columns = 0;
        const std::vector<bool> touchedFlags = touchedMcus(touched, coding.mcuSize(), &columns);
        QByteArray whole;
        QVERIFY2(jpeg_encode::encode(picture, coding, 0, &whole, &error), qPrintable(error));
        const Blocks savedBlocks = readBlocks(saved), originalBlocks = readBlocks(original), wholeBlocks = readBlocks(whole);
        QVERIFY2(savedBlocks.error.isEmpty(), qPrintable(savedBlocks.error));
        QVERIFY2(savedBlocks.warnings == 0, qPrintable(QStringLiteral("the copy is damaged: ") + savedBlocks.warning));
        QVERIFY2(blocksAsExpected(savedBlocks, originalBlocks, wholeBlocks, QPoint(), touchedFlags, columns, &why),
                 qPrintable(why));
        if (shape == QLatin1String("none"))
            QCOMPARE(savedBlocks.planes[0].values, originalBlocks.planes[0].values);
        if (entropy.startsWith(QLatin1String("restart"))) {
            QCOMPARE(restartMarkers(saved), restartMarkers(original));
            if (shape == QLatin1String("none"))
                QVERIFY(scanData(saved) == scanData(original));
        }

        // Pixels: those far from the edit are the original's, bit for bit; the edit itself is there.
        const Decoded after = decode(saved);
        QVERIFY2(!after.image.isNull(), qPrintable(after.error));
        QCOMPARE(after.image.size(), size);
        const QString far = farDifference(after.image, before.image, touchedFlags, columns, coding.mcuSize(), reach, false);
        QVERIFY2(far.isEmpty(), qPrintable(QStringLiteral("pixel %1 changed far from the edit").arg(far)));
        if (shape == QLatin1String("rectangle")) {
            // Away from its edges, where chroma and ringing blur it, the rectangle's colour.
            const QRect inner = rectangle.adjusted(6, 6, -6, -6);
            QImage drawn(inner.size(), QImage::Format_RGB32);
            drawn.fill(colour);
            const double error = meanDifference(after.image.copy(inner), drawn);
            QVERIFY2(error < 6, qPrintable(QString::number(error)));
        } else if (shape == QLatin1String("none")) {
            QCOMPARE(after.image, before.image);
        } else if (shape == QLatin1String("all")) {
            QVERIFY(meanDifference(after.image, picture) < 6);
        }
    }

    // A picture that covers part of the original (a crop on the MCU grid): the output has the picture's size,
    // and its untouched blocks are the original's at the offset.
    void keepsBlocksAtOffset_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QSize>("crop");
        QTest::addColumn<bool>("edit");

        QTest::newRow("4:2:0, inside") << sampling("2x2") << QPoint(32, 16) << QSize(101, 77) << true;
        QTest::newRow("4:2:0, to the corner") << sampling("2x2") << QPoint(48, 64) << QSize(155, 77) << true;
        QTest::newRow("4:2:0, whole MCUs, unedited") << sampling("2x2") << QPoint(16, 16) << QSize(96, 64) << false;
        QTest::newRow("4:4:4, inside") << sampling("1x1") << QPoint(8, 24) << QSize(64, 41) << true;
        QTest::newRow("4:2:2 progressive, inside") << progressive(sampling("2x1")) << QPoint(16, 8) << QSize(90, 50) << true;
        QTest::newRow("grey, inside") << grey() << QPoint(8, 8) << QSize(33, 45) << true;
        QTest::newRow("grey progressive, to the corner") << progressive(grey()) << QPoint(64, 40) << QSize(139, 101)
                                                         << false;
    }

    void keepsBlocksAtOffset()
    {
        QFETCH(QStringList, options);
        QFETCH(QPoint, offset);
        QFETCH(QSize, crop);
        QFETCH(bool, edit);

        const QSize size(203, 141);
        QString error;
        const QByteArray original = magickJpeg(pattern(size), options, &error);
        QVERIFY2(!original.isEmpty(), qPrintable(error));
        const jpeg_encode::Coding coding = jpeg_encode::readCoding(original);
        QVERIFY2(coding.valid, qPrintable(coding.error));
        const Decoded before = decode(original);
        QVERIFY2(!before.image.isNull(), qPrintable(before.error));

        QImage picture = before.image.copy(QRect(offset, crop));
        QImage touched(crop, QImage::Format_Grayscale8);
        touched.fill(0);
        if (edit)
            paint(picture, touched, QRect(crop.width() / 2 - 5, crop.height() / 2 - 4, 11, 9), qRgb(20, 20, 220));

        QByteArray saved;
        QVERIFY2(jpeg_encode::encodeKeepingBlocks(original, picture, offset, touched, &saved, &error), qPrintable(error));
        QString why;
        const jpeg_encode::Coding savedCoding = jpeg_encode::readCoding(saved);
        QVERIFY2(sameCoding(savedCoding, coding, &why), qPrintable(why));
        QCOMPARE(savedCoding.size, crop);

        int columns = 0;
        const std::vector<bool> touchedFlags = touchedMcus(touched, coding.mcuSize(), &columns);
        QByteArray whole;
        QVERIFY2(jpeg_encode::encode(picture, coding, 0, &whole, &error), qPrintable(error));
        const QPoint mcuOffset(offset.x() / coding.mcuSize().width(), offset.y() / coding.mcuSize().height());
        QVERIFY2(blocksAsExpected(readBlocks(saved), readBlocks(original), readBlocks(whole), mcuOffset, touchedFlags,
                                  columns, &why),
                 qPrintable(why));

        // Chroma upsampling at the crop's own edges sees no neighbours, so with subsampled chroma the MCUs along
        // the border may decode a little differently.
        const int reach = coding.maxH * coding.maxV > 1 ? 1 : 0;
        const Decoded after = decode(saved);
        QVERIFY2(!after.image.isNull(), qPrintable(after.error));
        const QString far = farDifference(after.image, before.image.copy(QRect(offset, crop)), touchedFlags, columns,
                                          coding.mcuSize(), reach, true);
        QVERIFY2(far.isEmpty(), qPrintable(QStringLiteral("pixel %1 changed far from the edit").arg(far)));
    }

    // What cannot keep the original's blocks is refused with a reason, and nothing is written.
    void refuses_data()
    {
        QTest::addColumn<QString>("original"); // how the original is made
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QSize>("crop");       // empty: the whole picture
        QTest::addColumn<QString>("mask");     // "ok", "small", "rgb"

        QTest::newRow("offset off the grid across") << "4:2:0" << QPoint(8, 0) << QSize(64, 64) << "ok";
        QTest::newRow("offset off the grid down") << "4:2:0" << QPoint(0, 8) << QSize(64, 64) << "ok";
        QTest::newRow("4:2:2 offset off the grid") << "4:2:2" << QPoint(8, 8) << QSize(64, 64) << "ok";
        QTest::newRow("4:4:4 offset off the block grid") << "4:4:4" << QPoint(4, 0) << QSize(64, 64) << "ok";
        QTest::newRow("negative offset") << "4:2:0" << QPoint(-16, 0) << QSize(64, 64) << "ok";
        QTest::newRow("picture past the right edge") << "4:2:0" << QPoint(16, 0) << QSize() << "ok";
        QTest::newRow("picture past the bottom") << "4:4:4" << QPoint(0, 136) << QSize(64, 8) << "ok";
        QTest::newRow("CMYK original off the grid") << "CMYK" << QPoint(4, 0) << QSize(64, 64) << "ok";
        QTest::newRow("not a JPEG") << "PNG" << QPoint() << QSize() << "ok";
        QTest::newRow("cut off in the header") << "cut" << QPoint() << QSize() << "ok";
        // Its coefficients would be allocated for the size it declares.
        QTest::newRow("declaring more pixels than its bytes hold") << "overclaiming" << QPoint() << QSize() << "ok";
        QTest::newRow("mask of another size") << "4:2:0" << QPoint() << QSize() << "small";
        QTest::newRow("mask not greyscale") << "4:2:0" << QPoint() << QSize() << "rgb";
        QTest::newRow("empty picture") << "4:2:0" << QPoint() << QSize(0, 0) << "ok";
    }

    void refuses()
    {
        QFETCH(QString, original);
        QFETCH(QPoint, offset);
        QFETCH(QSize, crop);
        QFETCH(QString, mask);

        const QSize size(203, 141);
        const QImage source = pattern(size);
        QString error;
        QByteArray bytes;
        if (original == QLatin1String("4:2:0") || original == QLatin1String("cut") || original == QLatin1String("overclaiming"))
            bytes = magickJpeg(source, sampling("2x2"), &error);
        else if (original == QLatin1String("4:2:2"))
            bytes = magickJpeg(source, sampling("2x1"), &error);
        else if (original == QLatin1String("4:4:4"))
            bytes = magickJpeg(source, sampling("1x1"), &error);
        else if (original == QLatin1String("CMYK"))
            bytes = magickJpeg(source, {QStringLiteral("-colorspace"), QStringLiteral("CMYK")}, &error);
        if (original == QLatin1String("PNG")) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            source.save(&buffer, "PNG");
        }
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        if (original == QLatin1String("cut"))
            bytes.truncate(150);
        if (original == QLatin1String("overclaiming"))
            bytes = jpegsegments::declaringSize(bytes, QSize(8192, 8192));

        const QImage picture = crop.isValid() ? (crop.isEmpty() ? QImage() : source.copy(QRect(QPoint(), crop))) : source;
        QImage touched(mask == QLatin1String("small") ? QSize(8, 8) : picture.size(),
                       mask == QLatin1String("rgb") ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
        touched.fill(0);

        QByteArray saved("untouched");
        error.clear();
        QVERIFY(!jpeg_encode::encodeKeepingBlocks(bytes, picture, offset, touched, &saved, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(saved, QByteArray("untouched"));
        if (original == QLatin1String("PNG") || original == QLatin1String("cut") || original == QLatin1String("overclaiming")) {
            const jpeg_encode::Coding coding = jpeg_encode::readCoding(bytes);
            QVERIFY(!coding.valid);
            QVERIFY(!coding.error.isEmpty());
        }
    }

    // An original of ink (CMYK, or YCCK under Adobe's transform 2) keeps its blocks too: the picture holds the
    // ink as stored, the untouched MCUs keep the original's coefficients, the touched ones take the picture's
    // ink, and the output is ink under Adobe's marker with the original's transform, beside JFIF's resolution.
    void keepsInkBlocks_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<bool>("ycck");
        QTest::newRow("CMYK") << "CMYK" << false;
        QTest::newRow("YCCK, chroma sampled by 2") << "YCCK" << true;
        QTest::newRow("ImageMagick's CMYK JPEG") << "ImageMagick" << true;
    }

    void keepsInkBlocks()
    {
        QFETCH(QString, original);
        QFETCH(bool, ycck);
        const QSize size(203, 141);
        QString error;
        const QByteArray bytes = original == QLatin1String("ImageMagick")
            ? magickJpeg(pattern(size), {QStringLiteral("-colorspace"), QStringLiteral("CMYK")}, &error)
            : ink_jpeg::write(pattern(size), ycck);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        const jpeg_encode::Coding coding = jpeg_encode::readCoding(bytes);
        QVERIFY2(coding.valid && coding.ink, qPrintable(coding.error));
        QCOMPARE(coding.ycck, ycck);
        jpeg_decode::Request request;
        request.applyOrientation = false;
        request.storedInk = true;
        QImage picture = jpeg_decode::decode(bytes, request, CancelFlag()).image;
        QCOMPARE(picture.size(), size);
        const QImage before = picture.copy();
        QImage touched(size, QImage::Format_Grayscale8);
        touched.fill(0);
        const QRect rectangle(67, 45, 37, 29);
        const uchar ink[4] = {20, 230, 200, 240};
        for (int y = rectangle.top(); y <= rectangle.bottom(); ++y) {
            for (int x = rectangle.left(); x <= rectangle.right(); ++x)
                std::memcpy(picture.scanLine(y) + 4 * x, ink, 4);
            std::memset(touched.scanLine(y) + rectangle.left(), 1, size_t(rectangle.width()));
        }

        QByteArray saved;
        QVERIFY2(jpeg_encode::encodeKeepingBlocks(bytes, picture, QPoint(), touched, &saved, &error), qPrintable(error));
        QString why;
        const jpeg_encode::Coding savedCoding = jpeg_encode::readCoding(saved);
        QVERIFY2(sameCoding(savedCoding, coding, &why), qPrintable(why));
        QCOMPARE(savedCoding.ycck, coding.ycck);
        const QByteArray markers = segmentMarkers(saved);
        QVERIFY(markers.contains(char(0xee)));
        QCOMPARE(markers.count(char(0xe0)), 1);

        int columns = 0;
        const std::vector<bool> flags = touchedMcus(touched, coding.mcuSize(), &columns);
        const Blocks kept = readBlocks(saved), was = readBlocks(bytes);
        QVERIFY2(kept.error.isEmpty(), qPrintable(kept.error));
        QCOMPARE(kept.planes.size(), size_t(4));
        for (size_t ci = 0; ci < kept.planes.size(); ++ci) {
            const Blocks::Plane &plane = kept.planes[ci];
            const int perMcuX = plane.h, perMcuY = plane.v;
            for (int by = 0; by < plane.height; ++by) {
                for (int bx = 0; bx < plane.width; ++bx) {
                    if (flags[size_t(by / perMcuY) * size_t(columns) + size_t(bx / perMcuX)])
                        continue;
                    QVERIFY2(std::memcmp(plane.block(bx, by), was.planes[ci].block(bx, by), 64 * sizeof(JCOEF)) == 0,
                             qPrintable(QStringLiteral("component %1, block %2,%3").arg(ci).arg(bx).arg(by)));
                }
            }
        }
        const QImage after = jpeg_decode::decode(saved, request, CancelFlag()).image;
        const QRect inner = rectangle.adjusted(6, 6, -6, -6);
        QImage drawn(inner.size(), QImage::Format_RGB32);
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                std::memcpy(drawn.scanLine(y) + 4 * x, ink, 4);
        }
        const double difference = meanDifference(after.copy(inner), drawn);
        QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
        QCOMPARE(farDifference(after, before, flags, columns, coding.mcuSize(), 1, true), QString());
    }

    // A whole encode takes the coding of a valid JPEG it is given, sampling, tables and progression alike.
    void encodeCopiesCoding_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("4:2:0") << sampling("2x2", 80);
        QTest::newRow("4:2:0 progressive") << progressive(sampling("2x2", 95));
        QTest::newRow("4:2:2") << sampling("2x1", 50);
        QTest::newRow("4:4:4 progressive") << progressive(sampling("1x1", 90));
        QTest::newRow("grey") << grey(88);
        QTest::newRow("fine tables") << sampling("2x2", 100);
    }

    void encodeCopiesCoding()
    {
        QFETCH(QStringList, options);
        const QImage picture = pattern(QSize(97, 61));
        QString error;
        const QByteArray like = magickJpeg(picture, options, &error);
        QVERIFY2(!like.isEmpty(), qPrintable(error));
        const jpeg_encode::Coding coding = jpeg_encode::readCoding(like);
        QVERIFY2(coding.valid, qPrintable(coding.error));

        QByteArray saved;
        QVERIFY2(jpeg_encode::encode(picture, coding, 10, &saved, &error), qPrintable(error));
        QString why;
        const jpeg_encode::Coding savedCoding = jpeg_encode::readCoding(saved);
        QVERIFY2(sameCoding(savedCoding, coding, &why), qPrintable(why));
        QCOMPARE(savedCoding.size, picture.size());
        const Decoded decoded = decode(saved);
        QVERIFY2(!decoded.image.isNull(), qPrintable(decoded.error));
        // As close to the picture as ImageMagick's file with the same coding (its DCT and grey conversion differ a
        // little from libjpeg's defaults, so the files are not the same bytes).
        const Decoded theirs = decode(like);
        const QImage reference = coding.components == 1 ? luma(picture) : picture;
        const double ourError = meanDifference(decoded.image, reference);
        const double theirError = meanDifference(theirs.image, reference);
        QVERIFY2(ourError <= theirError + 0.5, qPrintable(QStringLiteral("%1 against %2").arg(ourError).arg(theirError)));
    }

    // Without a JPEG to copy, the picture is coded 4:4:4 at the quality asked, with libjpeg's standard tables.
    void encodeWithoutLike_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("quality 50") << 50;
        QTest::newRow("quality 90") << 90;
        QTest::newRow("quality 100") << 100;
    }

    void encodeWithoutLike()
    {
        QFETCH(int, quality);
        const QImage picture = pattern(QSize(70, 45)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QByteArray saved;
        QString error;
        QVERIFY2(jpeg_encode::encode(picture, jpeg_encode::Coding(), quality, &saved, &error), qPrintable(error));
        const jpeg_encode::Coding coding = jpeg_encode::readCoding(saved);
        QVERIFY2(coding.valid, qPrintable(coding.error));
        QCOMPARE(coding.components, 3);
        QCOMPARE(coding.mcuSize(), QSize(8, 8));
        QVERIFY(!coding.progressive);
        for (const auto &component : coding.perComponent) {
            QCOMPARE(component.h, 1);
            QCOMPARE(component.v, 1);
        }
        // ImageMagick's writer scales the same standard tables by the same quality.
        const QByteArray reference = magickJpeg(picture.convertToFormat(QImage::Format_RGB32),
                                                sampling("1x1", quality), &error);
        QVERIFY2(!reference.isEmpty(), qPrintable(error));
        QString why;
        QVERIFY2(sameCoding(coding, jpeg_encode::readCoding(reference), &why), qPrintable(why));
    }

    // The JFIF density is the picture's resolution in dots per inch, as Qt's writer rounds it, from both encodes.
    void writesDensity_data()
    {
        QTest::addColumn<int>("xDpi");
        QTest::addColumn<int>("yDpi");
        QTest::addColumn<bool>("keepingBlocks");
        QTest::newRow("300 dpi") << 300 << 300 << false;
        QTest::newRow("300 dpi, keeping blocks") << 300 << 300 << true;
        QTest::newRow("72 x 144 dpi") << 72 << 144 << false;
        QTest::newRow("600 x 96 dpi, keeping blocks") << 600 << 96 << true;
    }

    void writesDensity()
    {
        QFETCH(int, xDpi);
        QFETCH(int, yDpi);
        QFETCH(bool, keepingBlocks);
        QImage picture = pattern(QSize(48, 32));
        picture.setDotsPerMeterX(qRound(xDpi / 0.0254));
        picture.setDotsPerMeterY(qRound(yDpi / 0.0254));
        QByteArray saved;
        QString error;
        if (keepingBlocks) {
            const QByteArray original = magickJpeg(pattern(QSize(48, 32)), sampling("2x2"), &error);
            QVERIFY2(!original.isEmpty(), qPrintable(error));
            QImage touched(picture.size(), QImage::Format_Grayscale8);
            touched.fill(0);
            QVERIFY2(jpeg_encode::encodeKeepingBlocks(original, picture, QPoint(), touched, &saved, &error),
                     qPrintable(error));
        } else {
            QVERIFY2(jpeg_encode::encode(picture, jpeg_encode::Coding(), 90, &saved, &error), qPrintable(error));
        }
        const Decoded decoded = decode(saved);
        QVERIFY2(!decoded.image.isNull(), qPrintable(decoded.error));
        QVERIFY(decoded.jfif);
        QCOMPARE(decoded.densityUnit, 1);
        QCOMPARE(decoded.xDensity, xDpi);
        QCOMPARE(decoded.yDensity, yDpi);
        // Qt reads the resolution back as it was, but for its truncation of the conversion.
        const QImage read = QImage::fromData(saved, "JPEG");
        QVERIFY(std::abs(read.dotsPerMeterX() - picture.dotsPerMeterX()) <= 1);
        QVERIFY(std::abs(read.dotsPerMeterY() - picture.dotsPerMeterY()) <= 1);
    }

    // A photo whose coded data is damaged is copied with the blocks libjpeg reads from it, or refused with a
    // reason: every copy made is read by libjpeg without a warning, its untouched MCUs hold exactly the
    // coefficients libjpeg reads from the damaged original and decode to the very pixels it shows of it, its
    // touched ones what a whole encode codes. Passed through block by block (the standard tables) and through
    // libjpeg's arrays (tables of its own) alike. A photo whose DC sum runs past 16 bits early in its scan is
    // read whole but for the blocks where it does: it is always copied. One whose data libjpeg leaves partly
    // unread (a frame of fewer rows or columns than its scan codes) is always refused, by the way block by block
    // too, as the copy would keep less than the file holds; a few fill bytes before its end marker are no data,
    // and a sound photo that has them is copied, block by block where its tables allow.
    void damagedDataIsCopiedOrRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("standardTables");
        QTest::addColumn<int>("restartInterval"); // in MCUs, with the standard tables
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QRect>("edit");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("copies"); // a copy must be made
        QTest::addColumn<bool>("refuses"); // no copy may be made

        const QRect small(40, 30, 20, 16), middle(110, 30, 100, 60), bottomLeft(0, 60, 70, 60), topRight(250, 0, 70, 60);
        for (const int tables : {0, 1, 2}) {
            const bool standard = tables > 0;
            const int interval = tables == 2 ? 5 : 0;
            const QString name = tables == 0 ? QStringLiteral("its own tables")
                                 : tables == 1 ? QStringLiteral("standard tables")
                                               : QStringLiteral("standard tables, restart markers");
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s, %s", qPrintable(name), what) << sampling("2x2") << standard << interval;
            };
            row("bytes changed") << "bytes" << small << 50 << false << false;
            row("a marker in the data") << "marker" << small << 50 << false << false;
            row("cut short") << "cut" << small << 50 << false << false;
            row("a run of ones") << "ones" << small << 50 << false << false;
            row("50 flipped bits, a mosaic over the middle") << "flipped" << middle << 30 << false << false;
            row("a frame of fewer rows than its scan") << "fewer rows" << small << 1 << false << true;
            row("a frame of fewer rows than its scan, edited at the bottom") << "fewer rows" << bottomLeft.adjusted(0, 0, 0, -30) << 1 << false << true;
            row("a frame of fewer rows than its scan, nothing edited") << "fewer rows" << QRect() << 1 << false << true;
            row("a frame 24 columns narrower than its scan") << "narrower" << small << 1 << false << true;
            row("zero bytes before the end marker") << "zeros" << small << 1 << true << false;
            row("0xff fill before the end marker, edited at the bottom") << "fill" << bottomLeft << 1 << true << false;
        }
        QTest::newRow("4:4:4, its own tables, bytes changed") << sampling("1x1") << false << 0 << "bytes" << small << 30 << false << false;
        QTest::newRow("grey, standard tables, 50 flipped bits") << grey() << true << 0 << "flipped" << middle << 30 << false << false;
        QTest::newRow("DC past 16 bits, rectangle bottom left") << sampling("2x2") << true << 0 << "wrapped" << bottomLeft << 1 << true << false;
        QTest::newRow("DC past 16 bits, rectangle top right") << sampling("2x2") << true << 0 << "wrapped" << topRight << 1 << true << false;
        QTest::newRow("DC past 16 bits, 4:4:4, rectangle bottom left") << sampling("1x1") << true << 0 << "wrapped" << bottomLeft << 1 << true << false;
        QTest::newRow("DC past 16 bits, grey, rectangle bottom left") << grey() << true << 0 << "wrapped" << bottomLeft << 1 << true << false;
    }

    void damagedDataIsCopiedOrRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, standardTables);
        QFETCH(int, restartInterval);
        QFETCH(QString, damage);
        QFETCH(QRect, edit);
        QFETCH(int, runs);
        QFETCH(bool, copies);
        QFETCH(bool, refuses);
        // The frame the damaged file declares, and so the picture a copy of it holds.
        const QSize frame = damage == QLatin1String("fewer rows") ? QSize(320, 96)
                            : damage == QLatin1String("narrower") ? QSize(296, 120)
                                                                  : QSize(320, 120);
        const QImage source = pattern(QSize(320, 120));
        QString error;
        QByteArray original = magickJpeg(source, options, &error);
        QVERIFY2(!original.isEmpty(), qPrintable(error));
        if (standardTables)
            original = recoded(original, false, restartInterval);
        const jpeg_encode::Coding coding = jpeg_encode::readCoding(original);
        QVERIFY2(coding.valid, qPrintable(coding.error));
        int data = 0, end = 0;
        QVERIFY(damaged_jpeg::scanData(original, &data, &end));
        QImage picture = source.copy(QRect(QPoint(), frame));
        QImage touched(picture.size(), QImage::Format_Grayscale8);
        touched.fill(0);
        if (!edit.isEmpty())
            paint(picture, touched, edit, qRgb(0, 128, 255));
        int columns = 0;
        const std::vector<bool> touchedFlags = touchedMcus(touched, coding.mcuSize(), &columns);
        QByteArray whole;
        QVERIFY2(jpeg_encode::encode(picture, coding, 0, &whole, &error), qPrintable(error));
        const Blocks wholeBlocks = readBlocks(whole);
        // Chroma upsampling reaches one MCU further.
        const int reach = coding.maxH > 1 || coding.maxV > 1 ? 1 : 0;

        QRandomGenerator random(20261217);
        int copied = 0;
        for (int i = 0; i < runs; ++i) {
            QByteArray damaged = original;
            const int span = end - data;
            if (damage == QLatin1String("bytes")) {
                for (int n = 0; n < 1 + i % 5; ++n)
                    damaged[data + random.bounded(span)] = char(random.bounded(256));
            } else if (damage == QLatin1String("marker")) {
                damaged[data + random.bounded(span)] = '\xff';
                damaged[data + random.bounded(span)] = char(0xd0 + random.bounded(48));
            } else if (damage == QLatin1String("cut")) {
                damaged.truncate(data + random.bounded(span));
            } else if (damage == QLatin1String("ones")) {
                // A run of ones, which no code ends.
                damaged.replace(data + random.bounded(span / 2), 24, QByteArray(24, '\xfe'));
            } else if (damage == QLatin1String("flipped")) {
                damaged = damaged_jpeg::flippedBits(original, 50, quint32(i + 1));
            } else if (damage == QLatin1String("wrapped")) {
                damaged = damaged_jpeg::wrappedDc(original, 40);
            } else if (damage == QLatin1String("fewer rows") || damage == QLatin1String("narrower")) {
                damaged = jpegsegments::declaringSize(original, frame);
            } else if (damage == QLatin1String("zeros")) {
                damaged = damaged_jpeg::beforeEnd(original, QByteArray(5, '\0'));
            } else if (damage == QLatin1String("fill")) {
                damaged = damaged_jpeg::beforeEnd(original, QByteArray(6, '\xff'));
            }
            QVERIFY(!damaged.isEmpty());
            const QString run = QStringLiteral("run %1").arg(i);
            const Blocks read = readBlocks(damaged);
            QByteArray saved;
            QString reason;
            QStringList warnings;
            bool made = false;
            {
                const WarningsKept kept(&warnings);
                made = jpeg_encode::encodeKeepingBlocks(damaged, picture, QPoint(), touched, &saved, &reason);
            }
            // Tables that code every block take the way block by block: it refuses such data itself, and passes a
            // sound photo's fill bytes.
            if (standardTables && refuses)
                QVERIFY2(!warnings.isEmpty(), qPrintable(run + QStringLiteral(": copied block by block")));
            if (standardTables && copies)
                QVERIFY2(warnings.isEmpty(), qPrintable(run + QStringLiteral(": ") + warnings.join(QLatin1Char('\n'))));
            if (!made) {
                QVERIFY2(!reason.isEmpty(), qPrintable(run));
                QVERIFY2(!copies, qPrintable(run + QStringLiteral(": ") + reason));
                continue;
            }
            QVERIFY2(!refuses, qPrintable(run + QStringLiteral(": a copy of a photo whose data libjpeg leaves unread")));
            ++copied;
            // libjpeg reads the copy whole, and reads it as it read the damaged original.
            QVERIFY2(read.error.isEmpty(), qPrintable(run + QStringLiteral(": copied what libjpeg refuses: ") + read.error));
            const Blocks savedBlocks = readBlocks(saved);
            QVERIFY2(savedBlocks.error.isEmpty(), qPrintable(run + QStringLiteral(": ") + savedBlocks.error));
            QVERIFY2(savedBlocks.warnings == 0, qPrintable(run + QStringLiteral(": the copy is damaged: ") + savedBlocks.warning));
            QString why;
            QVERIFY2(blocksAsExpected(savedBlocks, read, wholeBlocks, QPoint(), touchedFlags, columns, &why),
                     qPrintable(run + QStringLiteral(": ") + why));
            const Decoded before = decode(damaged), after = decode(saved);
            QVERIFY2(!after.image.isNull(), qPrintable(run + QStringLiteral(": ") + after.error));
            const QString far = farDifference(after.image, before.image, touchedFlags, columns, coding.mcuSize(), reach, false);
            QVERIFY2(far.isEmpty(), qPrintable(run + QStringLiteral(": pixel %1 is not as libjpeg shows it").arg(far)));
        }
        qInfo() << copied << "of" << runs << "damaged files copied, the rest refused";
    }

    // Saves running side by side on several threads give what one alone gives.
    void concurrentSavesAgree()
    {
        const QImage source = pattern(QSize(160, 120));
        QString error;
        const QByteArray original = magickJpeg(source, progressive(sampling("2x2")), &error);
        QVERIFY2(!original.isEmpty(), qPrintable(error));
        QImage picture = source.copy();
        QImage touched(picture.size(), QImage::Format_Grayscale8);
        touched.fill(0);
        paint(picture, touched, QRect(40, 30, 50, 20), qRgb(0, 128, 255));
        QByteArray alone;
        QVERIFY2(jpeg_encode::encodeKeepingBlocks(original, picture, QPoint(), touched, &alone, &error), qPrintable(error));
        std::vector<QByteArray> together(8);
        std::vector<std::thread> threads;
        for (QByteArray &saved : together) {
            threads.emplace_back([&] {
                QString ignored;
                jpeg_encode::encodeKeepingBlocks(original, picture, QPoint(), touched, &saved, &ignored);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (const QByteArray &saved : together)
            QCOMPARE(saved, alone);
    }
};

QTEST_GUILESS_MAIN(TestJpegEncode)
#include "tst_jpegencode.moc"
