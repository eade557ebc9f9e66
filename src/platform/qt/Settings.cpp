#include "platform/qt/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace velmora {

namespace {

QSettings OpenSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Corvantis", "Velmora");
}

QString TrimControls(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 0x20) ++first;
    while (last > first && text[last - 1].unicode() <= 0x20) --last;
    return text.sliced(first, last - first);
}

bool Store(const QString& valueName, const QVariant& value)
{
    QSettings settings = OpenSettings();
    settings.setValue(valueName, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

QString ReadRegString(const QString& valueName)
{
    const QVariant value = OpenSettings().value(valueName);
    // Only a text counts: on Windows a DWORD arrives as a number, in the Linux file a
    // comma-separated value as a list and a typed one as "@Variant(...)".
    if (value.typeId() != QMetaType::QString) return {};
    return TrimControls(value.toString());
}

bool WriteRegString(const QString& valueName, const QString& data)
{
    return Store(valueName, data);
}

QByteArray ReadLayoutBytes(const QString& valueName)
{
    const QVariant value = OpenSettings().value(valueName);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool WriteLayoutBytes(const QString& valueName, const QByteArray& data)
{
    return Store(valueName, data);
}

bool EnsureSettingsKey()
{
    QSettings settings = OpenSettings();
    const QString path = settings.fileName();
    // Where the store is a file, an empty one is the key without values; QSettings itself
    // writes nothing until a value is set.
    if (QDir::isAbsolutePath(path) && !QFileInfo::exists(path)) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return QFileInfo::exists(path);
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::optional<int> ReadLanguage()
{
    const QVariant value = OpenSettings().value(LanguageValue);
    if (!value.isValid()) return std::nullopt;
    // The Linux file gives the number as text; trimmed, it must be a whole 32-bit number.
    bool ok = false;
    const int index = value.typeId() == QMetaType::QString ? TrimControls(value.toString()).toInt(&ok)
                                                            : value.toInt(&ok);
    return ok ? index : 0;
}

bool WriteLanguage(int languageIndex)
{
    return Store(LanguageValue, languageIndex);
}

bool CompanionNoticeSuppressed()
{
    return ReadRegString(DurnwickValue) == QStringLiteral("False");
}

bool SuppressCompanionNotice()
{
    return WriteRegString(DurnwickValue, QStringLiteral("False"));
}

} // namespace velmora
