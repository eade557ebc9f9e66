#pragma once

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace velmora {

// "1.2 GB": a size in the user's locale with one decimal, as the status bar shows sizes.
inline QString DataSizeText(std::uint64_t bytes)
{
    return QLocale().formattedDataSize(static_cast<qint64>(std::min<std::uint64_t>(bytes, INT64_MAX)), 1,
                                       QLocale::DataSizeTraditionalFormat);
}

} // namespace velmora
