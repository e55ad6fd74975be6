#pragma once
// Puts the texts of a language file onto a window and its controls.
#include <QString>

class CurrentLanguage;
class Dialogs;
struct LanguageSet;
class QWidget;

// Sets the window's caption to [TForm] <window objectName>; also when that value is empty.
void SetLangForm(const LanguageSet &language, QWidget *window);
// Applies the class sections of the language file to every control and menu item the window
// owns. A control's section comes from its exact class: QLabel [TLabel], QToolButton
// [TToolButton], QPushButton [TButton], QGroupBox [TGroupBox], QCheckBox [TCheckBox],
// DBCheckBox [TDBCheckBox], QComboBox [TComboBox], MenuItem [TMenuItem]; a page of a
// QTabWidget is a [TTabSheet]. Subclasses (ImageBox, DBLookupComboBox, ...) and plain
// QActions such as the record actions get nothing; dialogs parented to the window are left
// to themselves (each applies the set it is created with).
void SetLang(const LanguageSet &language, QWidget *window);
// Makes lang the language in force, under the wait cursor: a new set of its texts and
// transliteration table (the placeholder table carried over) is swapped into current and
// put onto the window. What is wrong with its files (a language file that is missing,
// unreadable or not cp1251 text, for which the built-in Russian texts stand in; a
// transliteration file missing or refused) is then told through dialogs in one warning
// naming the files.
void applyLanguage(CurrentLanguage &current, const QString &lang, QWidget *window, Dialogs &dialogs);
