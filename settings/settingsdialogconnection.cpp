#include "settings/settingsdialog.h"

#include "ai/aireplyreading.h"
#include "ai/aiservice.h"
#include "settings/settingsowner.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

void SettingsDialog::startConnectionTest()
{
    // The fields as they stand, not the stored settings.
    const QString key = m_keyField->text().trimmed();
    const QString baseUrl = m_baseUrlField->text().trimmed();
    QString model = m_textModelField->text().trimmed();
    if (model.isEmpty())
        model = m_visionModelField->text().trimmed();
    if (key.isEmpty() || baseUrl.isEmpty() || model.isEmpty()) {
        m_testStatus->setText(m_owner->uiText(QStringLiteral("testMissingConfig")));
        revealTestStatus();
        return;
    }

    const QUrl url = chatCompletionsUrl(baseUrl);
    const AiRequest request = buildConnectionTestRequest(url, key, model);
    // The same request path as the assistant: the key never travels unencrypted beyond this machine, and
    // the reply is read only up to the assistant's cap.
    const AiPost post = postAiRequest(m_network, request);
    if (!post.reply) {
        m_testStatus->setText(post.refusal);
        revealTestStatus();
        return;
    }
    m_testButton->setEnabled(false);
    // The address as it may be shown: a user name or password in the base URL stays out of sight.
    m_testStatus->setText(m_owner->uiText(QStringLiteral("testingConnection")).arg(aiDisplayUrl(url)));
    revealTestStatus();

    QNetworkReply *reply = post.reply;
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    timer->start(m_testTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, timer, url] {
        finishConnectionTest(reply, timer, url);
    });
}

void SettingsDialog::finishConnectionTest(QNetworkReply *reply, QTimer *timer, const QUrl &url)
{
    timer->stop();
    const QByteArray body = aiReplyBody(reply);
    const QString text = chatReplyText(parseAiReplyJson(body));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString key = m_keyField->text().trimmed();

    if (aiReplyBodyExceeded(reply)) {
        m_testStatus->setText(tr("Test failed: %1").arg(aiReplyTooLargeText()));
    } else if (reply->error() == QNetworkReply::NoError && !text.trimmed().isEmpty()) {
        m_testStatus->setText(m_owner->uiText(QStringLiteral("testPassed")).arg(status));
    } else if (reply->error() != QNetworkReply::NoError) {
        m_testStatus->setText(aiConnectionErrorMessage(reply, url, body, key));
    } else {
        const QString snippet = aiRedactedText(replyBodySnippet(body), url, key);
        if (!snippet.isEmpty())
            m_testStatus->setText(
                m_owner->uiText(QStringLiteral("testFailedNoText")).arg(QString::number(status), snippet));
        else
            m_testStatus->setText(m_owner->uiText(QStringLiteral("testFailedEmpty")).arg(status));
    }
    m_testButton->setEnabled(true);
    revealTestStatus();
    reply->deleteLater();
}

void SettingsDialog::revealTestStatus()
{
    // Once the page has been laid out again: a longer result may have added lines below the button.
    QTimer::singleShot(0, this, [this] { m_generalScroll->ensureWidgetVisible(m_testStatus, 0, 12); });
}
