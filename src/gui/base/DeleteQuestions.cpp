/*
 * Asks the operator to confirm a delete, pairing each question kind with a text from the current
 * language's constants under the common delete title.
 */
#include "gui/base/DeleteQuestions.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"

namespace {

// The texts of the language in force when the question is asked.
QString textOf(RecordQuestions::Question question, const LangConstants &texts) {
  using Question = RecordQuestions::Question;
  switch (question) {
  case Question::DeleteGroup:
    return texts.stDelGroup;
  case Question::DeleteGroupWithContacts:
    return GetIniText(texts.stDelAllGroup);
  case Question::DeleteContact:
    return texts.stDelContact;
  case Question::DeleteTemplate:
    return texts.stDelTemplate;
  case Question::DeleteFilter:
    return texts.stDelFilter;
  }
  // A question value matching no case gives an empty text.
  return {};
}

} // namespace

bool DeleteQuestions::agrees(Question question) {
  const auto texts = language_.texts();
  // The operator's answer from confirm() is returned as the agreement.
  return dialogs_.confirm(texts->stDel, textOf(question, *texts));
}
