// OCR accuracy benchmark: the program's engine against the reference DB + CTC pipeline (referencepipeline.h)
// on the same det_db and ctc_rec_zh models, in one process, on images drawn with ImageMagick:
//
//   dark mixed    light text on dark backgrounds, Latin and Chinese mixed in one line
//   light mixed   the same lines and layouts, dark text on light backgrounds
//   standard      a 1920x1080 screenshot, a 4032x3024 photo, a Chinese document page
//   wide          wide and tall images: banners with 10 px lines, a long phone screenshot
//   thin          thin and nearly empty images (time only: they hold no text)
//
// For every set it prints the character accuracy of both pipelines (1 - edit distance / characters, summed
// over the set, every run of white space counted as one space) and their recognition time, side by side.
//
//   ocr_compare [--models DIR] [--sets dark,light,standard,wide,thin] [--keep DIR] [--verbose] [--engine-only]

#include "benchfixtures.h"
#include "referencepipeline.h"

#include "ocr/onnxocrengine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace bench_ocr;

namespace {

// Repeatable random numbers from the same generator step as Prose::next(). Every draw advances the
// state, so adding, removing or reordering draws changes everything chosen after them in that
// image.
class Random
{
public:
    explicit Random(unsigned seed) : m_state(seed) {}
    // Returns 0 to n - 1. n has to be positive, as it is the divisor.
    int below(int n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int(((m_state >> 8) & 0xffffff) % unsigned(n));
    }
    // Returns a reference into the list, which must not be empty and has to outlive the use of the
    // result.
    template<typename T> const T &pick(const QVector<T> &list) { return list.at(below(list.size())); }

private:
    unsigned m_state;
};

// Picks are made by index modulo the list size, so adding or removing an entry changes the text of
// most generated images and makes earlier figures incomparable. An entry with a percent sign could
// be drawn differently from its truth, since ImageMagick expands such escapes.
const QVector<QString> kMixedLines{
    QStringLiteral("设置已保存 Settings saved"),
    QStringLiteral("下载 Download 3.2 MB / 12.5 MB"),
    QStringLiteral("文件名 report_2024.pdf 已上传"),
    QStringLiteral("版本 0.1.24 更新说明 Release Notes"),
    QStringLiteral("打开 Open 关闭 Close 帮助 Help"),
    QStringLiteral("欢迎使用 Orvex 图片查看器"),
    QStringLiteral("当前用户 admin@example.com 已登录"),
    QStringLiteral("播放列表 Playlist: 晴天 Sunny Day"),
    QStringLiteral("错误 Error 404：页面未找到 Not Found"),
    QStringLiteral("共 128 张图片，已选择 3 张 (2.4 GB)"),
    QStringLiteral("深色模式 Dark Mode 已开启"),
    QStringLiteral("快捷键 Ctrl+Shift+S 另存为 Save As"),
    QStringLiteral("今天 14:30 会议 Meeting with 张伟"),
    QStringLiteral("温度 23°C 湿度 65 北京 Beijing"),
    QStringLiteral("订单号 Order No. 20240611-0087"),
    QStringLiteral("点击这里 Click here 了解更多 Learn more"),
    QStringLiteral("正在同步 Syncing 42 files 到云端"),
    QStringLiteral("分辨率 Resolution 1920 x 1080 像素"),
    QStringLiteral("电池 Battery 87 充电中 Charging"),
    QStringLiteral("新消息 New message from Alice 李明"),
    QStringLiteral("语言 Language: 简体中文 English"),
    QStringLiteral("存储空间 Storage 128 GB 可用 Free"),
    QStringLiteral("上一张 Previous 下一张 Next"),
    QStringLiteral("导出为 PNG 或 JPEG 格式 Export"),
    QStringLiteral("网络连接失败 Network error, 请重试"),
    QStringLiteral("项目 Project Alpha 进度 Progress 75"),
    QStringLiteral("作者 Author: Lin Wei 林伟 2024年6月"),
    QStringLiteral("总计 Total ¥1,299.00 含税 incl. tax"),
};

// Complete ImageMagick image specifications, passed to Canvas as they are: "xc:" fills with one
// colour, "gradient:" runs from the first colour to the second.
const QVector<QString> kDarkBackgrounds{"xc:#1e1e1e", "xc:#202124", "xc:#0d1117", "xc:#2b2b2b", "xc:#1a237e",
                                        "xc:#263238", "xc:#000000", "xc:#3c3f41", "gradient:#232526-#414345",
                                        "xc:#121212", "xc:#2d2d30", "xc:#1b2838"};
// Text colours for the dark backgrounds. The light and dark lists differ in length, but a pick
// costs one draw from either, so both schemes stay in step.
const QVector<QString> kLightColours{"#ffffff", "#e6e6e6", "#cccccc", "#9cdcfe", "#ffd54f", "#a5d6a7",
                                     "#90caf9", "#bbbbbb", "#f48fb1", "#fafafa", "#9e9e9e", "#8ab4f8"};
const QVector<QString> kLightBackgrounds{"xc:#ffffff", "xc:#f5f5f5", "xc:#fffde7", "xc:#e3f2fd", "xc:#fafafa",
                                         "gradient:#ffffff-#e0e0e0", "xc:#eeeeee", "xc:#f1f8e9"};
const QVector<QString> kDarkColours{"#000000", "#212121", "#333333", "#1a237e", "#424242", "#0b3d91", "#5d4037"};
// Sizes of the body lines, also the unit from which spacing, height and width estimate are
// derived.
const QVector<int> kSizes{12, 13, 14, 15, 16, 18, 20, 22, 24, 28, 32, 40};

// Screens of mixed lines: a list of entries, a dialog with a title, a status line. The same seed draws the
// same layout and text in both colour schemes.
QVector<Sample> makeMixed(const QString &dir, bool dark, int count)
{
    QVector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        // Each image has its own seed, which depends only on its number. Image 5 is therefore the
        // same whether 6 or 24 are asked for, and skipping an image doesn't affect the next.
        Random random(977u * unsigned(i + 1));
        const int width = QVector<int>{640, 800, 1024, 1280, 1440}.at(random.below(5));
        const int size = random.pick(kSizes);
        const int lineCount = 1 + random.below(7);
        // The line distance is 1.2 to 2.0 times the size, in whole pixels: size 15 with a draw of
        // 3 gives 15 * 15 / 10 = 22.
        const int spacing = size * (12 + random.below(9)) / 10;
        const int height = std::max(size * 3, 40 + spacing * lineCount + size);
        // Both indices are drawn in either scheme, so the random sequence that decides the lines
        // is the same for dark and light.
        const int darkBackground = random.below(kDarkBackgrounds.size());
        const int lightBackground = random.below(kLightBackgrounds.size());
        Canvas c(width, height, dark ? kDarkBackgrounds.at(darkBackground) : kLightBackgrounds.at(lightBackground));
        int y = 20 + size;
        for (int l = 0; l < lineCount; ++l, y += spacing) {
            const QString colour = dark ? random.pick(kLightColours) : random.pick(kDarkColours);
            QString text = random.pick(kMixedLines);
            const int x = 16 + random.below(40);
            // Keep the line inside the image: CJK glyphs are about one size wide, Latin about 0.6.
            int estimate = 0;
            // Code points above 0x2e80, where the CJK blocks begin, count as full width. At size
            // 20, "下载 Download" is estimated as 2 * 20 + 9 * 12 = 148 px.
            for (const QChar ch : text)
                estimate += ch.unicode() > 0x2e80 ? size : size * 6 / 10;
            // A line that doesn't fit is left out of both image and truth. The loop still advances
            // y, so a gap stays in its place. The decision depends on text and position, not on
            // colour, so both schemes leave out the same lines.
            if (x + estimate > width - 8)
                continue;
            // The draw stands first in the condition, so it is made for each line that fits,
            // whatever its text.
            const bool bold = random.below(4) == 0 && !text.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7f]")));
            // The first line is set a third larger, as a title: 24 becomes 32.
            c.text(text, x, y, l == 0 ? size + size / 3 : size, bold ? kSansBold : kCjk, colour);
        }
        // When no line fitted, the image is dropped, so a set can hold fewer images than count.
        if (c.truth().isEmpty())
            continue;
        Sample s;
        s.name = QStringLiteral("%1 %2 %3x%4 %5 px").arg(dark ? "dark" : "light").arg(i).arg(width).arg(height).arg(size);
        s.file = QStringLiteral("%1/%2-%3.png").arg(dir, dark ? "dark" : "light").arg(i);
        s.truth = c.truth();
        // A failed drawing also just shortens the set; convert() has already printed the reason.
        if (convert(c.args() << s.file))
            samples.append(s);
    }
    return samples;
}

// Full-size application screens: a title bar and a pane of mixed lines, at the small sizes of desktop
// interfaces (one column, so that the reading order is the drawing order).
QVector<Sample> makeMixedScreens(const QString &dir, bool dark, int count)
{
    QVector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        // As in makeMixed(), the seed depends only on the image number, so the dark and light
        // versions of a screen share size, text and layout.
        Random random(4099u * unsigned(i + 1));
        const QSize size = QVector<QSize>{{1920, 1080}, {2560, 1440}, {1440, 900}}.at(random.below(3));
        // All measures below are given for a screen 1920 px wide. A width of 2560 scales them by
        // 1.33 and 1440 by 0.75, with fractions cut off: a body size of 14 becomes 18 or 10.
        const double scale = size.width() / 1920.0;
        // Either branch makes exactly one draw, which keeps the two schemes in step.
        const QString background = dark ? QVector<QString>{"#1e1e1e", "#202124", "#0d1117", "#2b2b2b"}.at(random.below(4))
                                        : QVector<QString>{"#ffffff", "#f5f5f5", "#fafafa", "#f3f3f3"}.at(random.below(4));
        const QString panel = dark ? QStringLiteral("#252526") : QStringLiteral("#e8e8e8");
        Canvas c(size.width(), size.height(), "xc:" + background);
        const int small = int((13 + random.below(3)) * scale);
        const int body = int((14 + random.below(4)) * scale);
        // Each call makes a draw, so every line gets its own colour.
        const auto colour = [&] { return dark ? random.pick(kLightColours) : random.pick(kDarkColours); };
        c.rect(0, 0, size.width() - 1, int(36 * scale), panel);
        c.text(random.pick(kMixedLines), int(16 * scale), int(24 * scale), small, kCjk, colour());
        // Moves the whole pane to the right by up to 199 scaled pixels, so the text doesn't start
        // at the same x on every screen.
        const int sideWidth = int(random.below(200) * scale);
        // The step is drawn anew for each row, so line distances vary within one screen between
        // 1.5 and 2.0 times the body size: a body of 14 with a draw of 3 advances 14 * 18 / 10 =
        // 25 px. The last 40 scaled pixels stay empty.
        for (int y = int(90 * scale); y < size.height() - 40 * scale; y += int(body * (15 + random.below(6)) / 10)) {
            QString line = random.pick(kMixedLines);
            // Another entry is added with a chance of one in three each time, so most rows hold
            // one entry and a few hold several. The full-width comma between them is folded to an
            // ordinary one by characters() before scoring.
            while (random.below(3) == 0)
                line += QStringLiteral("，") + random.pick(kMixedLines);
            c.text(line, sideWidth + int(40 * scale), y, body, kCjk, colour());
        }
        Sample s;
        s.name = QStringLiteral("%1 screen %2 %3x%4 %5/%6 px").arg(dark ? "dark" : "light").arg(i).arg(size.width()).arg(size.height()).arg(small).arg(body);
        s.file = QStringLiteral("%1/%2-screen-%3.png").arg(dir, dark ? "dark" : "light").arg(i);
        s.truth = c.truth();
        if (convert(c.args() << s.file))
            samples.append(s);
    }
    return samples;
}

QVector<Sample> makeStandard(const QString &dir)
{
    QVector<Sample> samples(3);
    // All or nothing: if one of the three can't be drawn, the set is empty and its figures cover
    // no image.
    if (!makeScreenshot(dir, &samples[0]) || !makePhoto(dir, &samples[1]) || !makeDocument(dir, &samples[2]))
        return {};
    return samples;
}

QVector<Sample> makeWide(const QString &dir)
{
    QVector<Sample> samples;
    // Finishes one canvas: takes its truth, appends the output path as the last argument and keeps
    // the sample only if the drawing succeeded. The initialiser relies on the field order of
    // Sample: name, file, truth.
    const auto add = [&](Canvas &c, const QString &name, const QString &file) {
        Sample s{name, dir + "/" + file, c.truth()};
        if (convert(c.args() << s.file))
            samples.append(s);
    };
    {
        Canvas c(1920, 60, "xc:#ffffff");
        c.text("Free shipping on all orders over 50 dollars until Sunday, see the terms for details", 20, 34, 10, kSans, "#222222");
        add(c, "banner 1920x60, 10 px", "banner-10.png");
    }
    {
        Canvas c(1920, 60, "xc:#102030");
        c.text(QStringLiteral("限时优惠 Limited offer 全场包邮 free shipping 详情见活动规则 terms apply"), 30, 38, 14, kCjk, "#f0f0f0");
        add(c, "dark banner 1920x60, 14 px mixed", "banner-dark.png");
    }
    {
        Canvas c(2400, 100, "xc:#fafafa");
        // Three separate texts on one baseline, drawn from left to right so that the truth follows
        // the reading order. Each is a truth line of its own, but the line breaks count as spaces,
        // so a pipeline that joins them into one line loses nothing.
        c.text("Step 1 open the folder", 40, 40, 12, kSans, "#333333");
        c.text("Step 2 pick an image", 840, 40, 12, kSans, "#333333");
        c.text("Step 3 read the text", 1640, 40, 12, kSans, "#333333");
        c.text("Every step takes a few seconds and needs no network", 40, 80, 12, kSans, "#333333");
        add(c, "strip 2400x100, 12 px", "strip.png");
    }
    {
        Canvas c(1080, 6000, "xc:#ffffff");
        Prose prose;
        // Fifty lines, with baselines from 60 to 5940.
        for (int y = 60; y < 5960; y += 120)
            c.text(prose.line(60), 40, y, 24, kSans, "#202020");
        add(c, "long screenshot 1080x6000, 24 px", "long.png");
    }
    return samples;
}

// Sums errors and characters over a set before dividing, so each character weighs the same, not
// each image. An image with 2 errors in 10 characters and one with none in 90 give 98 %, where
// averaging the two images would give 90 %.
struct Tally {
    long distance = 0;
    long characters = 0;
    double seconds = 0;
    void add(const QString &recognised, const QStringList &truth, double time)
    {
        // The qualified name is needed because the member called characters hides the function
        // inside this struct.
        const QVector<uint> expected = bench_ocr::characters(truth.join(QLatin1Char('\n')));
        // For an image without text, every recognised character adds an error while the character
        // count stays the same.
        distance += editDistance(bench_ocr::characters(recognised), expected);
        characters += expected.size();
        seconds += time;
    }
    // A set without any text, such as thin, reports 0 here; its times are the useful figure.
    double accuracy() const { return characters ? std::max(0.0, 1.0 - double(distance) / characters) : 0; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("OCR accuracy: the program's engine against the reference DB + CTC pipeline"));
    parser.addHelpOption();
    parser.addOption({"models", "Folder with det_db/ and ctc_rec_zh/.", "dir", QStringLiteral(ORVEX_MODELS_DIR)});
    parser.addOption({"sets", "Comma-separated sets: dark, light, dark-screens, light-screens, standard, wide, thin.", "list",
                      "dark,light,dark-screens,light-screens,standard,wide,thin"});
    parser.addOption({"count", "Images in each mixed set.", "n", "24"});
    parser.addOption({"keep", "Keep the images in this folder.", "dir"});
    parser.addOption({"verbose", "Print every line of both pipelines."});
    parser.addOption({"engine-only", "Skip the reference pipeline (its figures show as 0), to try changes to the engine quickly."});
    parser.process(app);

    const QString models = parser.value("models");
    // Checked before anything is drawn or loaded, so a wrong folder is reported at once.
    if (!QFileInfo::exists(models + "/det_db/model.onnx") || !QFileInfo::exists(models + "/ctc_rec_zh/model.onnx")) {
        fprintf(stderr, "no models in %s\n", qPrintable(models));
        return 2;
    }
    QTemporaryDir temporary;
    const QString work = parser.isSet("keep") ? parser.value("keep") : temporary.path();
    QDir().mkpath(work);
    const bool verbose = parser.isSet("verbose");
    const bool engineOnly = parser.isSet("engine-only");
    // Text that isn't a number reads as 0 and is raised to one image.
    const int count = std::max(1, parser.value("count").toInt());

    // Set before the engine is created and initialised, so the variable is already in the process
    // environment when the engine starts up.
    qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(models + "/det_db"));
    OnnxOcrEngine engine(models + "/ctc_rec_zh", QStringLiteral("中文/English"));
    QString error;
    // Initialising here, outside the timed part, reports a failure early and keeps this work out
    // of the first image's time.
    if (!engine.ensureInitialized(&error)) {
        fprintf(stderr, "engine: %s\n", qPrintable(error));
        return 2;
    }
    reference_ocr::Pipeline reference(models + "/det_db/model.onnx", models + "/ctc_rec_zh/model.onnx",
                                      models + "/ctc_rec_zh/charset.txt");
    // The reference pipeline is built and checked even with --engine-only, so that option shortens
    // the runs but not the start.
    if (!reference.isValid()) {
        fprintf(stderr, "reference: %s\n", qPrintable(reference.error()));
        return 2;
    }

    out() << "OCR accuracy, Orvex engine against the reference DB + CTC pipeline (same det_db and ctc_rec_zh models)\n"
          << "accuracy = 1 - edit distance / characters over the set, each run of white space one space; time = recognition only\n\n";
    const QStringList sets = parser.value("sets").split(',', Qt::SkipEmptyParts);
    for (const QString &set : sets) {
        QVector<Sample> samples;
        // The screen sets get a quarter of the count, at least one, since their images are much
        // larger: the default of 24 gives 6.
        if (set == "dark" || set == "light")
            samples = makeMixed(work, set == "dark", count);
        else if (set == "dark-screens" || set == "light-screens")
            samples = makeMixedScreens(work, set == "dark-screens", std::max(1, count / 4));
        else if (set == "standard")
            samples = makeStandard(work);
        else if (set == "wide")
            samples = makeWide(work);
        else if (set == "thin") {
            // These samples have an empty truth, so they show only how long a pipeline takes and
            // whether it reads text where there is none.
            const QVector<QPair<QString, QSize>> thin{{"strip 400x2", {400, 2}}, {"strip 2000x2", {2000, 2}},
                                                      {"column 2x2000", {2, 2000}}};
            for (const auto &t : thin) {
                // The name with its spaces replaced becomes the file name: "strip 400x2" is
                // written to strip-400x2.png.
                const QString file = work + "/" + QString(t.first).replace(' ', '-') + ".png";
                if (convert({"-size", QStringLiteral("%1x%2").arg(t.second.width()).arg(t.second.height()),
                             "xc:#808080", file}))
                    samples.append({t.first, file, {}});
            }
            Canvas c(1920, 1080, "xc:#ffffff");
            // Start and end row are the same, which gives a line one pixel high across the full
            // width.
            c.rect(0, 540, 1919, 540, "#999999");
            const QString file = work + "/grey-line.png";
            if (convert(c.args() << file))
                samples.append({"white 1920x1080, one grey line", file, {}});
        } else {
            fprintf(stderr, "unknown set %s\n", qPrintable(set));
            // An unknown name is reported and passed over, and the remaining sets still run.
            continue;
        }
        Tally ours, theirs;
        out() << "== " << set << " (" << samples.size() << " images)\n";
        for (const Sample &sample : qAsConst(samples)) {
            // Loaded before the timer starts, so reading and decoding the file counts for neither
            // pipeline.
            const QImage image(sample.file);
            QElapsedTimer timer;
            timer.start();
            const OcrResult result = engine.recognize(image, {});
            const double oursSeconds = timer.nsecsElapsed() / 1e9;
            // start() sets the timer back to zero, so the second figure doesn't include the
            // engine's time.
            timer.start();
            // With --engine-only the list is empty, so the reference shows almost no time and
            // every expected character counts as an error for it.
            const QVector<reference_ocr::Line> lines = engineOnly ? QVector<reference_ocr::Line>() : reference.recognize(image);
            const double theirsSeconds = timer.nsecsElapsed() / 1e9;
            QStringList referenceTexts;
            for (const auto &line : lines)
                referenceTexts << line.text;
            // Joined with line breaks like the truth, which characters() turns into single spaces
            // for both.
            const QString referenceText = referenceTexts.join('\n');
            ours.add(result.text, sample.truth, oursSeconds);
            theirs.add(referenceText, sample.truth, theirsSeconds);
            // The plain dark and light sets hold many small images, so they print only their total
            // unless --verbose is given.
            if (verbose || sample.truth.isEmpty() || set.endsWith("screens") || set == "standard" || set == "wide") {
                out() << QStringLiteral("  %1: Orvex %2 % in %3 s, reference %4 % in %5 s\n")
                             .arg(sample.name, -40)
                             .arg(sample.truth.isEmpty() ? 0.0 : 100 * accuracy(result.text, sample.truth), 6, 'f', 2)
                             .arg(oursSeconds, 6, 'f', 2)
                             .arg(sample.truth.isEmpty() ? 0.0 : 100 * accuracy(referenceText, sample.truth), 6, 'f', 2)
                             .arg(theirsSeconds, 6, 'f', 2);
            }
            if (verbose) {
                // Line breaks are shown as " | " so that each text stays on one row and the three
                // can be compared directly below each other.
                out() << "    truth:     " << sample.truth.join(" | ") << "\n"
                      << "    Orvex:     " << QString(result.text).replace('\n', " | ")
                      << (result.success ? QString() : " [" + result.error + "]") << "\n"
                      << "    reference: " << referenceTexts.join(" | ") << "\n";
            }
        }
        // The character count is printed once, because both pipelines are measured against the
        // same truth.
        out() << QStringLiteral("  %1 Orvex %2 % (%3 errors / %4 chars) in %5 s; reference %6 % (%7 errors) in %8 s\n\n")
                     .arg("total:", -8)
                     .arg(100 * ours.accuracy(), 0, 'f', 2)
                     .arg(ours.distance)
                     .arg(ours.characters)
                     .arg(ours.seconds, 0, 'f', 2)
                     .arg(100 * theirs.accuracy(), 0, 'f', 2)
                     .arg(theirs.distance)
                     .arg(theirs.seconds, 0, 'f', 2);
        // Each set's figures appear as soon as it is done and are not lost if a later set ends the
        // program.
        out().flush();
    }
    // Without --keep the images lie in the temporary folder, which is removed on return, so no
    // path is printed.
    if (parser.isSet("keep"))
        out() << "images in " << work << "\n";
    return 0;
}
