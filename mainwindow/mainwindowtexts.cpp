#include "mainwindow/mainwindow.h"

QString MainWindow::uiText(const QString &key) const
{
    return key;
}

bool MainWindow::isEnglishUi() const
{
    return !m_language.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
}

void MainWindow::updateUiState(const QString &)
{
}

void MainWindow::applyLanguage()
{
}

void MainWindow::applyThemeMode()
{
}

void MainWindow::syncSystemThemeMode()
{
}

void MainWindow::updateThumbnailChrome()
{
}
