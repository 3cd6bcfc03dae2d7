/*
 * Draws the test images of the OCR benchmarks and scores recognised text against what was drawn.
 * Each image function fills a Canvas, which gathers the arguments of one ImageMagick command and,
 * with every text call, the expected line; convert() then writes the file, and the Sample carries
 * its path and truth to the caller. Drawing order therefore has to be reading order. Scoring goes
 * through characters(), which normalises both texts, then editDistance(), then accuracy(). The
 * filler text comes from a generator with a fixed seed, so each run draws the same words.
 */
#include "benchfixtures.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench_ocr {

// Passed to ImageMagick as font files, so these paths have to exist on the machine. The DejaVu
// faces serve Latin text; lines with Chinese need kCjk.
const QString kSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kSansBold = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
const QString kMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
const QString kCjk = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");

// The size has to stand before the background, because ImageMagick creates the background image as
// soon as it reads that argument, at the size set by then.
Canvas::Canvas(int width, int height, const QString &background)
    : m_args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height), background}
{
}

void Canvas::rect(int x0, int y0, int x1, int y1, const QString &colour)
{
    // Both corners belong to the rectangle, so a bar across a 1920 px image runs from x 0 to 1919.
    m_args << "-fill" << colour << "-draw" << QStringLiteral("rectangle %1,%2 %3,%4").arg(x0).arg(y0).arg(x1).arg(y1);
}

void Canvas::text(const QString &line, int x, int baseline, int size, const QString &font, const QString &colour)
{
    // The offset gives the left end of the baseline, not the top of the glyphs. ImageMagick
    // expands percent escapes in annotate text, so a line containing them would be drawn
    // differently from what m_truth records.
    m_args << "-font" << font << "-pointsize" << QString::number(size) << "-fill" << colour << "-annotate"
           << QStringLiteral("+%1+%2").arg(x).arg(baseline) << line;
    m_truth << line;
}

bool convert(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/convert"), args);
    // The wait is limited to 300000 ms, five minutes, for a single image. waitForFinished() also
    // returns false when the program could not be started; the printed message is then empty, as
    // nothing ran to write one.
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        fprintf(stderr, "convert failed: %s\n", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Adds whole words until the text has at least the asked length, so a line can overshoot by its
// last word and punctuation mark. The generator state carries over between calls, so successive
// lines of one Prose differ, while a fresh Prose repeats the same sequence.
QString Prose::line(int length)
{
    static const QStringList words = QStringLiteral(
        "the viewer opens images and videos from a folder while the thumbnail strip shows every file in "
        "order recognition runs offline on the shown picture so text can be selected copied translated or "
        "polished through the assistant panel settings keep the theme accent colour language and update "
        "channel each window remembers its zoom rotation and position when you step to the next image "
        "large photos decode in tiles animated pictures play their frames motion photos show the video "
        "that was recorded with them files can be renamed moved to the trash copied saved under another "
        "name or revealed in the file manager exports write frames and videos next to the original")
                                           .split(' ');
    QString text;
    bool capital = true;
    while (text.size() < length) {
        QString word;
        const unsigned r = next();
        // About one word in 23 is a number from 0 to 1999. The test uses its own draw, and the
        // number or the word index takes a second one.
        if (r % 23 == 0)
            word = QString::number(next() % 2000);
        else
            word = words.at(int(next() % unsigned(words.size())));
        if (capital) {
            // Upper-casing leaves a digit as it is, so a number at the start of a sentence needs
            // no special case.
            word[0] = word[0].toUpper();
            capital = false;
        }
        if (!text.isEmpty())
            text += ' ';
        text += word;
        // Of the 17 outcomes, 0 ends the sentence and capitalises the next word and 1 adds a
        // comma; the others add nothing.
        const unsigned p = next() % 17;
        if (p == 0) {
            text += '.';
            capital = true;
        } else if (p == 1) {
            text += ',';
        }
    }
    return text;
}

// A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits. The low 8
// bits are dropped because with a power-of-two modulus they repeat after short periods; what
// remains is a value from 0 to 16777215.
unsigned Prose::next()
{
    m_state = m_state * 1103515245u + 12345u;
    return (m_state >> 8) & 0xffffff;
}

bool makeScreenshot(const QString &dir, Sample *sample)
{
    // An editor-like window: title bar, tabs, heading, paragraphs at 15 px, a code block and a status bar.
    Canvas c(1920, 1080, QStringLiteral("xc:#ffffff"));
    Prose prose;
    c.rect(0, 0, 1919, 39, "#2d2d30");
    c.text("Orvex - release-notes.md", 20, 26, 15, kSans, "#e0e0e0");
    c.rect(0, 40, 1919, 79, "#ececec");
    const QStringList tabs{"Overview", "Changes", "Known issues", "Downloads"};
    for (int i = 0; i < tabs.size(); ++i)
        c.text(tabs.at(i), 24 + 200 * i, 66, 15, kSans, "#333333");
    c.text("What is new in version 0.1.24", 40, 128, 26, kSansBold, "#111111");
    int y = 170;
    // The wanted lengths vary from line to line: i = 0, 1, 2, 3 ask for 118, 125, 132 and 119
    // characters.
    for (int i = 0; i < 12; ++i, y += 20)
        c.text(prose.line(118 + (i * 7) % 20), 40, y, 15, kSans, "#222222");
    y += 10;
    c.text("Recognition on the command line", 40, y, 20, kSansBold, "#111111");
    y += 32;
    for (int i = 0; i < 12; ++i, y += 20)
        c.text(prose.line(110 + (i * 11) % 26), 40, y, 15, kSans, "#222222");
    const QStringList code{"int main(int argc, char *argv[])",
                           "{",
                           "    QCoreApplication app(argc, argv);",
                           "    const QString image = app.arguments().value(2);",
                           "    auto engine = OcrEngine::createByName(\"auto\");",
                           "    const OcrResult result = engine->recognize(QImage(image), {});",
                           "    QTextStream(stdout) << result.text << endl;",
                           "    return result.success ? 0 : 1;",
                           "}"};
    // The panel has to be drawn before the code lines, or it would cover them. With y = 692 and
    // nine lines it spans 686 to 867, while the baselines run from 706 to 858.
    c.rect(40, y - 6, 1200, y + 19 * int(code.size()) + 4, "#f3f3f3");
    y += 14;
    for (const QString &line : code) {
        c.text(line, 56, y, 14, kMono, "#0b3d91");
        y += 19;
    }
    y += 22;
    for (int i = 0; i < 5; ++i, y += 20)
        c.text(prose.line(100 + (i * 13) % 30), 40, y, 15, kSans, "#555555");
    c.rect(0, 1054, 1919, 1079, "#007acc");
    c.text("main    Ln 42, Col 7    UTF-8    Markdown", 16, 1072, 13, kSans, "#ffffff");
    sample->name = "screenshot 1920x1080";
    sample->file = dir + "/screenshot.png";
    sample->truth = c.truth();
    return convert(c.args() << sample->file);
}

bool makePhoto(const QString &dir, Sample *sample)
{
    // A sign photographed on a textured wall: blurred plasma, grain, JPEG.
    Canvas c(4032, 3024, QStringLiteral("plasma:#8a7f70-#c9b79c"));
    // Two prepends put "-seed 11" in front of everything else. The seed has to be set before the
    // plasma background is generated, or the wall would change from run to run.
    c.args().prepend("11");
    c.args().prepend("-seed");
    // The parentheses build a separate grey noise layer, scaled to 0.15, which is overlaid on the
    // blurred wall. This happens before the sign is drawn, so the lettering itself is neither
    // blurred nor grainy.
    c.args() << "-blur" << "0x6" << "(" << "-size" << "4032x3024" << "xc:" << "-seed" << "5" << "+noise" << "Gaussian"
             << "-colorspace" << "gray" << "-evaluate" << "multiply" << "0.15" << ")" << "-compose" << "overlay"
             << "-composite";
    c.args() << "-fill" << "#f4efe4" << "-draw" << "roundrectangle 600,700 3500,2300 60,60";
    c.text("OPEN DAILY", 760, 1120, 230, kSansBold, "#1d2b4a");
    c.text("9:00 - 18:30", 760, 1600, 190, kSansBold, "#1d2b4a");
    c.text(QStringLiteral("欢迎光临本店"), 760, 2080, 200, kCjk, "#1d2b4a");
    sample->name = "photo 4032x3024";
    sample->file = dir + "/photo.jpg";
    sample->truth = c.truth();
    return convert(c.args() << "-quality" << "92" << sample->file);
}

bool makeDocument(const QString &dir, Sample *sample)
{
    const QStringList paragraphs{
        QStringLiteral("离线文字识别让用户在没有网络的时候也能读取图片里的文字。程序先用检测模型找出每一行文字所在的位置，再把这些区域交给识别模型逐行读取，最后按照从上到下、从左到右的顺序把结果拼接起来。"),
        QStringLiteral("为了保证速度，检测只在缩小后的图片上进行，长边不超过九百六十像素；识别则在多个线程上同时进行，每个线程负责一部分文字行。整张图片的处理通常在一秒钟之内完成。"),
        QStringLiteral("识别结果会显示在画布上，用户可以像选择普通文本一样选中其中的文字并复制。助手面板里也会列出全部文字，方便润色、翻译或者重新识别。"),
        QStringLiteral("如果图片里没有任何文字，程序会安静地结束，不会弹出错误提示。如果模型文件缺失，程序会给出明确的说明，告诉用户缺少的是哪一个文件以及它应该放在什么位置。"),
        QStringLiteral("命令行模式适合在服务器上批量处理图片：给出图片路径，程序就把识别出的文字打印到标准输出，也可以写入指定的文本文件。出现错误时，程序会返回不同的退出代码。"),
        QStringLiteral("在实际使用中，截图、照片和扫描文档是最常见的三类图片。截图里的文字通常较小而且密集，照片里的文字可能很大并带有复杂的背景，扫描文档则以整齐的段落为主。"),
        QStringLiteral("版本 0.1.24 改进了对小字号文字的识别，并减少了相邻行之间的干扰。我们建议用户在识别前把图片放正，这样可以得到更好的结果。"),
        QStringLiteral("文字识别的准确率取决于图片的清晰度、字体的大小以及背景的复杂程度。对于常见的印刷体文字，只要字号不小于十二像素，大多数情况下都能得到正确的结果。"),
        QStringLiteral("所有的计算都在本机完成，图片和文字不会被上传到任何服务器。只有当用户主动选择使用人工智能服务进行润色或翻译时，才会把文字发送给用户自己配置的服务地址。"),
        QStringLiteral("如果在使用过程中遇到问题，可以在设置页面中提交反馈，我们会认真阅读每一条意见，并在后续的版本中不断改进。"),
    };
    Canvas c(1240, 1754, QStringLiteral("xc:#fdfdfb"));
    c.text(QStringLiteral("离线文字识别功能说明"), 420, 150, 40, kCjk, "#000000");
    int y = 240;
    const int perLine = 36;
    for (const QString &paragraph : paragraphs) {
        // The first line of a paragraph is indented by two characters.
        for (int at = 0, take = perLine - 2; at < paragraph.size(); at += take, take = perLine) {
            c.text(paragraph.mid(at, take), at == 0 ? 100 + 56 : 100, y, 28, kCjk, "#1a1a1a");
            y += 42;
        }
        y += 14;
    }
    c.text(QStringLiteral("第 1 页"), 580, 1700, 22, kCjk, "#444444");
    sample->name = "Chinese page 1240x1754";
    sample->file = dir + "/document.png";
    sample->truth = c.truth();
    return convert(c.args() << sample->file);
}

QVector<uint> characters(const QString &text)
{
    QVector<uint> chars;
    bool gap = false;
    for (uint c : text.normalized(QString::NormalizationForm_KC).toUcs4()) {
        if (QChar::isSpace(c)) {
            // White space is only remembered here and written when another character follows. That
            // drops it at both ends and merges runs: " a \n b " becomes a, space, b.
            gap = !chars.isEmpty();
            continue;
        }
        if (gap)
            chars.append(' ');
        gap = false;
        chars.append(c);
    }
    return chars;
}

// Levenshtein distance with insertion, deletion and substitution at cost 1, keeping two rows
// instead of the full table. The first row is the cost of building each prefix of b from nothing,
// so an empty a gives the length of b.
int editDistance(const QVector<uint> &a, const QVector<uint> &b)
{
    std::vector<int> previous(size_t(b.size()) + 1), current(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        previous[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j)
            current[size_t(j)] = std::min({previous[size_t(j)] + 1, current[size_t(j) - 1] + 1,
                                           previous[size_t(j) - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
        // After the swap the finished row is in previous, which is why the result is read from
        // there, also when the loop never ran.
        std::swap(previous, current);
    }
    return previous[size_t(b.size())];
}

double accuracy(const QString &recognised, const QStringList &truth)
{
    const QVector<uint> expected = characters(truth.join(QLatin1Char('\n')));
    // An image without text has nothing to divide by and scores 0, whatever was recognised.
    if (expected.isEmpty())
        return 0;
    const int distance = editDistance(characters(recognised), expected);
    // Many invented characters can push the distance above the expected length, hence the floor.
    // With 10 expected characters, 3 errors give 0.7 and 12 errors give 0 rather than -0.2.
    return std::max(0.0, 1.0 - double(distance) / expected.size());
}

QTextStream &out()
{
    // One stream shared by all callers, so their output keeps its order. It buffers, so text that
    // should appear before a long step needs a flush().
    static QTextStream stream(stdout);
    stream.setCodec("UTF-8");
    return stream;
}

} // namespace bench_ocr
