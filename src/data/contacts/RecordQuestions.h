#pragma once
// What the row rules must ask the operator before a delete goes ahead. The rules decide when
// to ask; the window side words the question and asks it.
class RecordQuestions {
public:
  enum class Question {
    DeleteGroup,
    DeleteGroupWithContacts, // asked after DeleteGroup when the group still has contacts
    DeleteContact,
    DeleteTemplate,
    DeleteFilter,
  };

  virtual ~RecordQuestions() = default;
  // True when the operator agreed.
  virtual bool agrees(Question question) = 0;
};
