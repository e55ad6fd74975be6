#pragma once
// The questions the row rules ask before a delete, put to the operator: OK and Cancel
// (Cancel the default) titled stDel, with the data set's own [Constant] text.
#include "data/contacts/RecordQuestions.h"

class CurrentLanguage;
class Dialogs;

class DeleteQuestions : public RecordQuestions {
public:
  DeleteQuestions(Dialogs &dialogs, const CurrentLanguage &language)
      : dialogs_(dialogs), language_(language) {}
  bool agrees(Question question) override;

private:
  Dialogs &dialogs_;
  const CurrentLanguage &language_;
};
