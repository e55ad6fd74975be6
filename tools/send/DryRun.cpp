/*
 * Prints, without sending, each message a run would send. It takes the recipients of the scope and
 * filter, fills the template in for each one, and leaves out numbers on the opt-out list. Each
 * message shows its part count as the run's channel would split it. The output ends with a total
 * line, and the function returns the number of messages.
 */
#include "DryRun.h"

#include "compose/FieldPlaceholders.h"
#include "compose/MessageCount.h"
#include "compose/MessageStream.h"
#include "compose/RecipientQuery.h"
#include "numbers/OptOutList.h"

namespace dry_run {

int print(Attachment &db, const RunInputs &inputs, LongTextMode longTexts, std::FILE *out) {
  const RecipientQuery recipients(inputs.scope, inputs.filter);
  MessageStream messages(db, inputs.templateText, recipients.select(GetListFields(db)), inputs.language,
                         inputs.translit);
  const OptOutList optOuts = OptOutList::load(db);
  messages.setLeaveOut([&optOuts](const QString &phone) { return optOuts.contains(phone); });
  // Counted as the run's channel sends a long text.
  const LongTextMode counted = message_count::longTextsOf(inputs.channel, longTexts);
  int count = 0;
  qint64 parts = 0;
  while (!messages.atEnd()) {
    for (const TRecSMS &message : messages.next(1000)) {
      // Parts are counted on the text as it would be sent; only the printed copy has CRLF turned
      // into LF.
      const int n = int(message_count::partsOfText(message.Text, counted));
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
  // parts is summed as qint64 and printed as long long, so a large total does not overflow an int.
  std::fprintf(out, "%d %s, %lld %s; nothing was sent.\n", count, count == 1 ? "message" : "messages",
               static_cast<long long>(parts), parts == 1 ? "part" : "parts");
  std::fflush(out);
  return count;
}

} // namespace dry_run
