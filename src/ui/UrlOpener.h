#pragma once

#include <QUrl>

#include <functional>
#include <string_view>

namespace velmora {

// Hands an address to the desktop (browser, mail program). Windows take one so tests can
// see which address a click opens without starting a browser.
using UrlOpener = std::function<void(const QUrl&)>;

// QDesktopServices::openUrl; whether the desktop could open it is not reported.
UrlOpener DesktopUrlOpener();

// The address as the program keeps it (ProductLinks.h), ready to hand over.
QUrl AddressUrl(std::string_view address);

} // namespace velmora
