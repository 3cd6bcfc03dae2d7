#pragma once

// A window test in another interface language: a new window reads the setting; afterwards the setting is
// removed and English installed again, so the next test starts as every test does.

#include "app/uilanguage.h"

#include <QSettings>
#include <QString>

class WindowLanguage
{
public:
    explicit WindowLanguage(const QString &language)
    {
        QSettings().setValue(QStringLiteral("app/language"), language);
    }
    ~WindowLanguage()
    {
        QSettings().remove(QStringLiteral("app/language"));
        ui_language::install(QStringLiteral("en-US"));
    }
    WindowLanguage(const WindowLanguage &) = delete;
    WindowLanguage &operator=(const WindowLanguage &) = delete;
};
