#pragma once
// The personalised messages of a contact query, made a batch at a time as a run goes, so
// that a run of a million recipients never holds a million texts. The rows are read through
// a cursor on a read-only transaction of the stream's own, which may stay open for the whole
// run without keeping the engine from clearing old record versions.
#include "common/MasNameValue.h"
#include "compose/FieldFormatter.h"
#include "compose/LanguageSet.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

class Attachment;

class MessageStream {
public:
  // Checks the template and, when translit asks for it, the language's transliteration
  // table, and opens the query: a template cp1251 cannot hold throws TemplateTextError, a
  // refused table TranslitFileError, both before the query runs; database errors propagate.
  // Every message is made with language's placeholders and table, whatever set is in force
  // by then.
  MessageStream(Attachment &db, const QString &templateText, const QString &query, SharedLanguage language,
                bool translit, const FieldFormatter &formatter = FieldFormatter());

  // What the constructor checks before the query runs, for a caller that must know before
  // it changes anything.
  static void checkTexts(const QString &templateText, const LanguageSet &language, bool translit);

  // Rows whose phone number it takes are passed over: no message is made for them.
  void setLeaveOut(std::function<bool(const QString &phone)> leaveOut) { leaveOut_ = std::move(leaveOut); }

  // The next messages in row order, at most count of them; fewer only at the end.
  TMasSMS next(int count);
  bool atEnd() const { return atEnd_; }
  // The texts of every message left, read a batch at a time; a stop seen between batches
  // throws SilentAbort.
  QStringList remainingTexts(std::stop_token stop);

private:
  QString templateText_;
  SharedLanguage language_;
  const TranslitTable *translit_; // the language's, or null
  FieldFormatter formatter_;
  std::function<bool(const QString &)> leaveOut_;
  Transaction transaction_;
  Query query_;
  int phone_ = -1;
  int id_ = -1;
  bool atEnd_ = false;
};
