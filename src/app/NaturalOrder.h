#pragma once

#include <QCollator>

namespace velmora {

// Names in the order a person expects: "file2" before "file10", letter case aside, by
// the user's language. Under the C locale, which compares code points, by English rules.
QCollator NaturalOrder();

} // namespace velmora
