/*
 * Maps a character to its own UTF-16 code when cp1251 can encode it, otherwise to "?".
 */
#include "gsm/Ucs2Table.h"
#include "common/Cp1251.h"

namespace ucs2_table {

char16_t code(QChar c) {
  return cp1251::canEncode(QStringView(&c, 1)) ? c.unicode() : char16_t(u'?');
}

} // namespace ucs2_table
