#pragma once
// Phone numbers as people write them ("8 900 123-45-67", "+7 (900) 123-45-67") read for one
// default country with libphonenumber: a valid number gets its E.164 form, an invalid one the
// reason it was refused. Reading is thread-safe; one object serves a whole run.
#include <QString>

#include <string>

struct CheckedNumber {
  bool valid = false;
  QString e164;   // "+79001234567" when valid
  QString reason; // why the number was refused, when not valid (a text of the result lines)
  // The digits the modem dials with the international type of address: E.164 without "+".
  QString digits() const { return e164.mid(1); }
};

class PhoneNumbers {
public:
  // region: a two-letter region code ("RU"); an empty or unknown one means defaultRegion().
  explicit PhoneNumbers(const QString &region = {});

  const QString &region() const { return region_; }
  CheckedNumber check(const QString &written) const;

  // The region of the system's locale, or "RU" when it names none libphonenumber knows.
  static QString defaultRegion();
  // Whether libphonenumber knows the region code.
  static bool knownRegion(const QString &region);

private:
  QString region_;
  std::string regionCode_; // the same, as libphonenumber takes it
};
