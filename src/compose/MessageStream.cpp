/*
 * Makes personalised messages from a contact query a batch at a time. The constructor checks the
 * texts, opens the cursor and finds the PHONE and ID columns. next fetches rows, substitutes
 * placeholders, transliterates when asked, and ends the transaction once rows run out.
 */
#include "compose/MessageStream.h"

#include "common/Error.h"
#include "compose/FormText.h"
#include "compose/Translit.h"

MessageStream::MessageStream(Attachment &db, const QString &templateText, const QString &query,
                             SharedLanguage language, bool translit, const FieldFormatter &formatter)
    : templateText_(templateText), language_(std::move(language)),
      translit_(translit ? &language_->translit : nullptr), formatter_(formatter),
      transaction_(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly),
      query_(transaction_, query) {
  // The check comes before open, so refused texts never start the query.
  checkTexts(templateText_, *language_, translit);
  query_.open();
  // A negative index is treated by next as an absent column.
  phone_ = query_.columnIndex(QStringLiteral("PHONE"));
  id_ = query_.columnIndex(QStringLiteral("ID"));
}

void MessageStream::checkTexts(const QString &templateText, const LanguageSet &language, bool translit) {
  requireCp1251Text(templateText, language.texts);
  if (translit && !language.translit.usable())
    throw TranslitFileError(language.translit.refusal());
}

TMasSMS MessageStream::next(int count) {
  TMasSMS batch;
  const QList<Column> &columns = query_.columns();
  while (!atEnd_ && batch.size() < count) {
    // At exhaustion the cursor is closed and the read transaction committed at once. atEnd_ then
    // stops any further fetch.
    if (!query_.fetch()) {
      atEnd_ = true;
      query_.close();
      transaction_.commit();
      break;
    }
    const QList<QVariant> &row = query_.row();
    // Left-out rows do not count toward the batch size. The filter applies only when a PHONE
    // column exists.
    if (leaveOut_ && phone_ >= 0 && leaveOut_(row[phone_].toString()))
      continue;
    // A placeholder position outside the row gives empty text.
    auto columnText = [&](int column) {
      return column >= 0 && column < row.size() ? formatter_.format(row[column], columns[column].type)
                                                : QString();
    };
    TRecSMS sms;
    sms.Text = substitutePlaceholders(templateText_, language_->placeholders, columnText);
    // Transliteration runs after substitution, so column values are transliterated too.
    if (translit_)
      sms.Text = translit_->apply(sms.Text);
    if (phone_ >= 0)
      sms.Phone = row[phone_].toString();
    if (id_ >= 0)
      sms.Id = row[id_].toInt();
    batch.append(std::move(sms));
  }
  return batch;
}

QStringList MessageStream::remainingTexts(std::stop_token stop) {
  QStringList texts;
  while (!atEnd()) {
    // A stop is seen only between batches of 256.
    if (stop.stop_requested())
      throw SilentAbort();
    for (const TRecSMS &m : next(256))
      texts.append(m.Text);
  }
  return texts;
}
