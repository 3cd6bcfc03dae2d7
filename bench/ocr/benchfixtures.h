#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QTextStream;

// Images for the OCR benchmarks, drawn with ImageMagick at run time, and the character accuracy they are
// scored by.
namespace bench_ocr {

extern const QString kSans;
extern const QString kSansBold;
extern const QString kMono;
extern const QString kCjk;

struct Sample {
    QString name;
    QString file;
    QStringList truth; // the rendered lines in reading order
};

// Collects ImageMagick drawing arguments and the text in reading order.
class Canvas
{
public:
    Canvas(int width, int height, const QString &background);
    void rect(int x0, int y0, int x1, int y1, const QString &colour);
    void text(const QString &line, int x, int baseline, int size, const QString &font, const QString &colour);
    QStringList &args() { return m_args; }
    QStringList truth() const { return m_truth; }

private:
    QStringList m_args;
    QStringList m_truth;
};

// Runs /usr/bin/convert; false (with its message on the standard error) when it fails.
bool convert(const QStringList &args);

// Deterministic English-like prose: words from a fixed list, with numbers and punctuation now and then.
class Prose
{
public:
    QString line(int length);

private:
    unsigned next();
    unsigned m_state = 20240611u;
};

// A 1920x1080 editor-like screenshot with about 50 lines, a 4032x3024 photo of a sign with three lines, a
// Chinese document page.
bool makeScreenshot(const QString &dir, Sample *sample);
bool makePhoto(const QString &dir, Sample *sample);
bool makeDocument(const QString &dir, Sample *sample);

// The characters of a text as a user copies it: compatibility forms folded (full-width ，：（ and ￥ count as
// , : ( and ¥), every run of white space between characters (a word gap, a line break) one space, none at
// the ends. A lost or an extra word gap is one error, as is a line broken in two.
QVector<uint> characters(const QString &text);
int editDistance(const QVector<uint> &a, const QVector<uint> &b);
// 1 - edit distance / length of the truth (the character error rate's complement), both taken in reading
// order with the truth's lines one line break apart; at least 0.
double accuracy(const QString &recognised, const QStringList &truth);

// The standard output as UTF-8 text, for the tables the benchmarks print.
QTextStream &out();

} // namespace bench_ocr
