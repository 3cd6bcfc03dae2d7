#pragma once

#include "ocr/ocrtypes.h"

#include <QString>
#include <QVector>

// Every text the window's AI actions send to the service, and the choice of model, prompts and image part
// for each action. Kept together so that a change of wording is made in one place; the prompts are never
// translated (the service reads them, not the user).
namespace ai_prompts {

QString scene();                 // the situation the user is in, shared by polish and AI recognition
QString polish();                // %1 scene, %2 the local text
QString recognition();           // %1 scene, %2 the local text
QString refinementSystem();      // system prompt of polish and AI recognition
QString translationSystem();     // system prompt of a translation
QString translation();           // %1 the target language's English name
QString boxMode();               // %1 the word that stands for the translated text
QString ocrIdMode();             // %1 the same word; the lines JSON follows directly

// The three actions of the assistant.
enum class Action { Polish, Recognition, Translation };

struct TaskInputs
{
    Action action = Action::Polish;
    QString textModel;
    QString visionModel;
    QString target;          // "zh-CN", "en-US", … (the translation target)
    QString recognized;      // the local text
    QVector<OcrLine> lines;  // the recognised lines; a translation with lines names them by index
};

struct TaskPlan
{
    QString model;          // empty when the settings name none that fits
    QString systemPrompt;
    QString userPrompt;
    bool imagePart = true;  // false only for a translation of recognised lines
    bool ocrIdMode = false;
};

// The model, prompts and image part an action sends.
TaskPlan plan(const TaskInputs &inputs);

// {"id": index, "source": text} per line, in order, compact UTF-8.
QByteArray linesJson(const QVector<OcrLine> &lines);

} // namespace ai_prompts
