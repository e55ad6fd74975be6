#include "DryRun.h"

#include "compose/FieldPlaceholders.h"
#include "compose/MessageStream.h"
#include "compose/RecipientQuery.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/SmsSplit.h"

namespace dry_run {

int partsOf(const QString &text) {
  const bool sevenBit = gsm_alphabet::isGsmText(text);
  return sms_split::fitsOneMessage(text, sevenBit) ? 1 : int(sms_split::slices(text, sevenBit).size());
}

int print(Attachment &db, const RunInputs &inputs, std::FILE *out) {
  const RecipientQuery recipients(inputs.scope, inputs.filter);
  MessageStream messages(db, inputs.templateText, recipients.select(GetListFields(db)), inputs.language,
                         inputs.translit);
  int count = 0;
  qint64 parts = 0;
  while (!messages.atEnd()) {
    for (const TRecSMS &message : messages.next(1000)) {
      const int n = partsOf(message.Text);
      QString text = message.Text;
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      const QString shown = QStringLiteral("%1 (%2 %3)\n%4\n\n")
                                .arg(message.Phone)
                                .arg(n)
                                .arg(n == 1 ? QStringLiteral("part") : QStringLiteral("parts"), text);
      std::fputs(shown.toUtf8().constData(), out);
      ++count;
      parts += n;
    }
  }
  std::fprintf(out, "%d %s, %lld %s; nothing was sent.\n", count, count == 1 ? "message" : "messages",
               static_cast<long long>(parts), parts == 1 ? "part" : "parts");
  std::fflush(out);
  return count;
}

} // namespace dry_run
