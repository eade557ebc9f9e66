#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// The per-user settings: QSettings("Corvantis", "Velmora"), on Linux the file
// ~/.config/Corvantis/Velmora.conf. Every access opens the store, does its one read or
// write and closes it again; nothing is cached.

inline constexpr char LanguageValue[] = "Language";
inline constexpr char DurnwickValue[] = "Durnwick";
inline constexpr char WindowGeometryValue[] = "WindowGeometry";
inline constexpr char SplitterStateValue[] = "SplitterState";
// The last restore destination, and the restore options "True" or "False".
inline constexpr char RestoreFolderValue[] = "RestoreFolder";
inline constexpr char FlatLayoutValue[] = "FlatLayout";
inline constexpr char RestoreStreamsValue[] = "RestoreStreams";

// The value's text trimmed of characters up to U+0020; empty when the value is missing
// or is not a text (a number, a list, a stored variant).
QString ReadRegString(const QString& valueName);

// Stores `data` as a text; false when it could not be written.
bool WriteRegString(const QString& valueName, const QString& data);

// A window's saved layout (geometry, splitter state) as Qt gives it; empty when none is
// stored or the value is not one.
QByteArray ReadLayoutBytes(const QString& valueName);
// False when it could not be written.
bool WriteLayoutBytes(const QString& valueName, const QByteArray& data);

// Makes the store exist, holding no value, so it is there after the first start. True
// when it exists afterwards.
bool EnsureSettingsKey();

// The stored LanguageIndex; nothing when no value is stored. A value that is not a 32-bit
// integer gives 0 (English) and stays stored as it is until a language is chosen.
std::optional<int> ReadLanguage();

// Stores the LanguageIndex as an integer; false when it could not be written.
bool WriteLanguage(int languageIndex);

// The companion-product notice stays away only when "Durnwick" reads exactly "False"
// after trimming; other letter case, "0", a number or no value show it.
bool CompanionNoticeSuppressed();
// What the notice's check box stores: "Durnwick" = "False". False when not written.
bool SuppressCompanionNotice();

} // namespace velmora
