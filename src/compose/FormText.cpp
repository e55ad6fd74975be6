/*
 * Refuses template text cp1251 cannot hold, and drains a MessageStream into one complete message
 * list.
 */
#include "compose/FormText.h"

#include "common/Cp1251.h"
#include "common/LangConstants.h"
#include "compose/MessageStream.h"

void requireCp1251Text(const QString &text, const LangConstants &texts) {
  const qsizetype bad = cp1251::firstUnencodable(text);
  if (bad < 0)
    return;
  // bad is a 0-based index, so it is reported plus one.
  throw TemplateTextError(texts.stCharTemplate.arg(cp1251::characterAt(text, bad)).arg(bad + 1));
}

TMasSMS FormText(Attachment &db, const QString &templateText, const QString &query, SharedLanguage language,
                 bool translit, const FieldFormatter &formatter) {
  MessageStream stream(db, templateText, query, std::move(language), translit, formatter);
  TMasSMS result;
  // Messages are taken 4096 at a time until the stream ends.
  while (!stream.atEnd())
    result.append(stream.next(4096));
  return result;
}
