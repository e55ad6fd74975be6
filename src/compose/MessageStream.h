#pragma once
// The personalised messages of a contact query, made a batch at a time as a run goes, so
// that a run of a million recipients never holds a million texts. The rows are read through
// a cursor on a read-only transaction of the stream's own, which may stay open for the whole
// run without keeping the engine from clearing old record versions.
#include "common/MasNameValue.h"
#include "compose/FieldFormatter.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QString>

class Attachment;
class TranslitTable;

class MessageStream {
public:
  // Checks the template and the transliteration table and opens the query: a template
  // cp1251 cannot hold throws TemplateTextError, a refused table TranslitFileError, both
  // before the query runs; database errors propagate.
  MessageStream(Attachment &db, const QString &templateText, const QString &query,
                const TMasNameValue &placeholders, const TranslitTable *translit,
                const FieldFormatter &formatter = FieldFormatter());

  // What the constructor checks before the query runs, for a caller that must know before
  // it changes anything.
  static void checkTexts(const QString &templateText, const TranslitTable *translit);

  // The next messages in row order, at most count of them; fewer only at the end.
  TMasSMS next(int count);
  bool atEnd() const { return atEnd_; }

private:
  QString templateText_;
  TMasNameValue placeholders_;
  const TranslitTable *translit_;
  FieldFormatter formatter_;
  Transaction transaction_;
  Query query_;
  int phone_ = -1;
  int id_ = -1;
  bool atEnd_ = false;
};
