#pragma once

#include "platform/DesktopServices.h"

#include <QList>
#include <QUrl>

// Records every address handed to the desktop while it lives, instead of
// starting a program.
class DesktopRecorder
{
public:
    DesktopRecorder()
    {
        DesktopServices::setHandler([this](const QUrl& url) {
            urls.append(url);
            return true;
        });
    }
    ~DesktopRecorder() { DesktopServices::setHandler({}); }
    DesktopRecorder(const DesktopRecorder&) = delete;
    DesktopRecorder& operator=(const DesktopRecorder&) = delete;

    QList<QUrl> urls;
};
