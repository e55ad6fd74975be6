#include "compose/FormText.h"

#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "compose/MessageStream.h"

void requireCp1251Text(const QString &text) {
  const qsizetype bad = cp1251::firstUnencodable(text);
  if (bad < 0)
    return;
  throw TemplateTextError(LangConst().stCharTemplate.arg(cp1251::characterAt(text, bad)).arg(bad + 1));
}

TMasSMS FormText(Attachment &db, const QString &templateText, const QString &query,
                 const TMasNameValue &placeholders, const TranslitTable *translit,
                 const FieldFormatter &formatter) {
  MessageStream stream(db, templateText, query, placeholders, translit, formatter);
  TMasSMS result;
  while (!stream.atEnd())
    result.append(stream.next(4096));
  return result;
}
