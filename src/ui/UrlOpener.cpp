/*
 * Supplies the desktop opener and builds URLs from UTF-8 addresses.
 */
#include "ui/UrlOpener.h"

#include <QDesktopServices>

namespace velmora {

UrlOpener DesktopUrlOpener()
{
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

QUrl AddressUrl(std::string_view address)
{
    // Strict mode yields an invalid URL for a malformed address instead of repairing it.
    return QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
}

} // namespace velmora
