/*
 * Sorts file names into the filter's kinds by extension alone. ForName cuts the extension off,
 * asks its cache, and on a miss has KindOf judge the MIME type, whose tests run in an order that
 * matters because one type can fit several of them.
 */
#include "app/FileKinds.h"

#include <QMimeDatabase>

#include <initializer_list>

namespace velmora {

namespace {

// Besides the type itself, inherits accepts its descendants, so a type derived from text/plain
// also matches "text/plain".
bool IsOneOf(const QMimeType& type, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (type.inherits(QLatin1StringView(name))) return true;
    return false;
}

FileKind KindOf(const QMimeType& type)
{
    const QString name = type.name();
    if (name.startsWith("image/")) return FileKind::Picture;
    if (name.startsWith("audio/")) return FileKind::Audio;
    if (name.startsWith("video/")) return FileKind::Video;
    // This name also starts with "application/vnd.ms-", which means a document below, so it has to
    // be tested first.
    if (name == "application/vnd.ms-cab-compressed") return FileKind::Archive;
    // Office files are ZIP archives inside: they are asked about first.
    if (name.startsWith("application/vnd.openxmlformats-officedocument.") ||
        name.startsWith("application/vnd.oasis.opendocument.") || name.startsWith("application/vnd.ms-") ||
        IsOneOf(type, {"text/plain", "application/pdf", "application/rtf", "application/msword",
                       "application/epub+zip", "application/postscript", "application/x-mobipocket-ebook"}))
        return FileKind::Document;
    if (IsOneOf(type, {"application/zip", "application/x-7z-compressed", "application/vnd.rar", "application/x-tar",
                       "application/gzip", "application/x-bzip2", "application/x-xz", "application/zstd",
                       "application/x-lzma", "application/x-cpio", "application/x-archive", "application/x-cd-image",
                       "application/x-compress", "application/x-lzip",
                       "application/x-arj", "application/x-lha"}))
        return FileKind::Archive;
    return FileKind::Other;
}

} // namespace

FileKind FileKinds::ForName(const QString& name)
{
    // The last dot counts, and the dot stays in the extension: "a.tar.GZ" gives ".gz". Lower case
    // lets both spellings share one cache entry.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return FileKind::Other;
    const QString extension = name.mid(dot).toLower();
    if (auto found = byExtension_.constFind(extension); found != byExtension_.constEnd()) return *found;
    static const QMimeDatabase types;
    // A made-up name carries the extension, and MatchExtension keeps the database from opening any
    // file.
    const FileKind kind = KindOf(types.mimeTypeForFile("file" + extension, QMimeDatabase::MatchExtension));
    byExtension_.insert(extension, kind);
    return kind;
}

} // namespace velmora
