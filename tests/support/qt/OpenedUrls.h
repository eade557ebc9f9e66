#pragma once

#include "ui/UrlOpener.h"

#include <QList>
#include <QUrl>

namespace velmora::test {

// Records the addresses a window hands to the desktop instead of opening them.
struct OpenedUrls {
    QList<QUrl> urls;
    UrlOpener Opener()
    {
        return [this](const QUrl& url) { urls.append(url); };
    }
};

} // namespace velmora::test
