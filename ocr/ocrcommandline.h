#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

// The command-line recognition mode: `Orvex --ocr image [--engine name] [--lang list] [-o file]`.

// The mode's options ("ocr", "engine", "lang", "o"/"output") with their value names, defaults and help
// texts, in the order the program registers them.
QList<QCommandLineOption> ocrCommandLineOptions();

// The --lang value as a language list: split at ",", empty parts dropped, nothing trimmed.
QStringList ocrLanguageList(const QString &languages);

// Recognises one image and prints its text on the standard output, or writes it to outputPath (UTF-8, one
// final line feed) when that is not empty. Messages go to the standard error, in the translation the caller has
// installed; an engine's failure is worded through the translated texts the window shows. Returns the exit code:
// 0 text produced; 1 the engine failed; 2 image missing or unreadable, unknown engine, or output not written
// (an output that is the input image itself is refused).
int runOcrCommandLine(const QString &imagePath, const QString &engine, const QString &languages,
                      const QString &outputPath);
