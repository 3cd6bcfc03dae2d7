#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// The pages that other subsystems lend the settings dialog: the file-association page, the update panel and
// the statistics switch. Kept in one place so the dialog's own code names only what it does with them.
namespace embedded_pages {

QWidget *createAssociationPage(QWidget *parent);
void setAssociationLanguage(QWidget *page, const QString &code);
void setAssociationGuide(QWidget *page, bool installed);
void applyAssociationTheme(QWidget *page, const QColor &accent);

QWidget *createUpdatePanel(std::function<void()> restartAction, QWidget *parent);
void setUpdatePanelEnglish(QWidget *panel, bool english);
void addUpdatePanelButton(QWidget *panel, QPushButton *button);

bool statisticsEnabled();
void setStatisticsEnabled(bool on);

} // namespace embedded_pages
