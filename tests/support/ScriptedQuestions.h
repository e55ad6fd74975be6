#pragma once
// Answers the row rules' questions before a delete from a queue and notes each one asked.
#include "data/contacts/RecordQuestions.h"

#include <QList>
#include <QQueue>
#include <QTest>

class ScriptedQuestions : public RecordQuestions {
public:
  QQueue<bool> answers;
  QList<Question> asked;
  bool agrees(Question question) override {
    asked << question;
    if (answers.isEmpty()) {
      QTest::qFail("unexpected question before a delete", __FILE__, __LINE__);
      return false;
    }
    return answers.dequeue();
  }
};
