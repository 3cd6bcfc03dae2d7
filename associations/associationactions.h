#pragma once

#include "telemetry/associationresult.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QObject;

// The model behind the association page and the first-run prompt: format descriptions, result texts, the
// current default applications, making this program the default, and the first-run prompt's gate.
namespace association_actions {

// One format's current default application.
struct AssociationState
{
    QString extension;
    QString defaultAppName;
    bool isOurs = false;
};

using SetCompletion = std::function<void(const QVector<SetResult> &results, const QString &error)>;

QString friendlyName(const QString &extension);
QString stageShortText(const QString &stage);
QString stageDetailText(const QString &stage, const QString &currentApp);
QVector<AssociationState> queryStates(const QStringList &extensions);
// Calls the completion exactly once, before returning; the context is not used. The error text is empty
// unless the change could not be written at all; it then names the file and the reason.
void setDefaults(const QStringList &extensions, QObject *context, const SetCompletion &completion);
bool shouldShowFirstRunPrompt();
void markFirstRunPromptShown();
bool platformSupported();

// The program-wide suffix lists, taken once at start-up; the association page walks its sections through them.
const QStringList *cachedImageTypes();
const QStringList *cachedVideoTypes();

} // namespace association_actions
