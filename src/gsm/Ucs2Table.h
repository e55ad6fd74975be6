#pragma once
// The UCS-2 code of each character of a message text. Texts hold cp1251 characters only, and
// every one of them goes out as itself: letters of every Cyrillic alphabet cp1251 has, line
// breaks, tabs, quotation marks, dashes, the euro and numero signs. A character outside the
// code page (which a stored text cannot hold) goes out as "?".
#include <QChar>

namespace ucs2_table {

char16_t code(QChar c);

} // namespace ucs2_table
