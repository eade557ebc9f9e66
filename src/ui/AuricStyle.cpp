#include "ui/AuricStyle.h"

#include <QApplication>
#include <QFile>

// Q_INIT_RESOURCE must stand outside any namespace; the library is static, so nothing
// else would pull its resources into the program.
static void RegisterUiResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(velmora);
        return true;
    }();
    (void)registered;
}

namespace velmora {

void ApplyAuricStyle(QApplication& app)
{
    RegisterUiResources();
    QFile sheet(QStringLiteral(":/velmora/Auric.qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

} // namespace velmora
