#include "compose/MessageStream.h"

#include "compose/FormText.h"
#include "compose/Translit.h"

MessageStream::MessageStream(Attachment &db, const QString &templateText, const QString &query,
                             const TMasNameValue &placeholders, const TranslitTable *translit,
                             const FieldFormatter &formatter)
    : templateText_(templateText), placeholders_(placeholders), translit_(translit), formatter_(formatter),
      transaction_(db, Transaction::Ending::Commit, Transaction::Access::ReadOnly), query_(transaction_, query) {
  checkTexts(templateText_, translit_);
  query_.open();
  phone_ = query_.columnIndex(QStringLiteral("PHONE"));
  id_ = query_.columnIndex(QStringLiteral("ID"));
}

void MessageStream::checkTexts(const QString &templateText, const TranslitTable *translit) {
  requireCp1251Text(templateText);
  if (translit && !translit->usable())
    throw TranslitFileError(translit->refusal());
}

TMasSMS MessageStream::next(int count) {
  TMasSMS batch;
  const QList<Column> &columns = query_.columns();
  while (!atEnd_ && batch.size() < count) {
    if (!query_.fetch()) {
      atEnd_ = true;
      query_.close();
      transaction_.commit();
      break;
    }
    const QList<QVariant> &row = query_.row();
    auto columnText = [&](int column) {
      return column >= 0 && column < row.size() ? formatter_.format(row[column], columns[column].type)
                                                : QString();
    };
    TRecSMS sms;
    sms.Text = substitutePlaceholders(templateText_, placeholders_, columnText);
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
