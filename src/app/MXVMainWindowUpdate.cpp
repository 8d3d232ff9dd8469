#include "app/MXVMainWindow.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

// The update check only asks whether the update page (setting
// "update/pageAddress") answers; the user is told where the new version can be
// had and fetches it there.

QString MXVMainWindow::updatePageAddress()
{
    const QString stored = CBtSettings().value(QLatin1String(SettingsKeys::UpdatePageAddress)).toString();
    if (!stored.isEmpty())
        return stored;
    QString language = QStringLiteral("en");
    if (QLocale().language() == QLocale::German)
        language = QStringLiteral("de");
    else if (QLocale().language() == QLocale::Spanish)
        language = QStringLiteral("es");
    return QStringLiteral("https://www.harventis.de/%1/rivuvoroziz/update.html").arg(language);
}

void MXVMainWindow::on_actionUpdateTest_triggered()
{
    auto* manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &MXVMainWindow::networkReplyFinished);
    QNetworkRequest request{QUrl(updatePageAddress())};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // An answer that points elsewhere is not followed: only this page counts.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    manager->get(request);
}

void MXVMainWindow::networkReplyFinished(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString page = reply->url().toString();
    // Each check has a manager of its own, which goes with its answer.
    reply->deleteLater();
    reply->manager()->deleteLater();

    const QString title = tr("Update Test");
    if (error != QNetworkReply::NoError) {
        MXVMessageBox::critical(
            this, title,
            tr("Die Prüfung auf Updates ist eine Internetverbindung erforderlich.\nBitte "
               "stellen Sie die Verbindung her und versuchen Sie es anschließend erneut."));
    } else if (status == 200) {
        MXVMessageBox::information(
            this, title,
            tr("Der Updateserver ist erreichbar.\nOb es eine neue Version von Rivuvoroziz "
               "gibt und wie Sie sie installieren, erfahren Sie auf der Seite\n%1")
                .arg(page));
    } else {
        MXVMessageBox::critical(
            this, title, tr("Der Updateserver ist nicht erreichbar.\nBitte versuchen sie es später erneut."));
    }
}
