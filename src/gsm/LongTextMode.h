#pragma once
// How a text longer than one SMS goes out over the modem.
enum class LongTextMode {
  Numbered, // separate messages labelled "(i/n)", each shown on its own
  Joined    // concatenated parts with a user data header, shown by the phone as one message
};

// The options row's LONGTEXTS value: 1 joined, anything else (NULL too) numbered.
inline LongTextMode longTextModeOf(int stored) {
  return stored == 1 ? LongTextMode::Joined : LongTextMode::Numbered;
}
inline int storedLongTextMode(LongTextMode mode) {
  return mode == LongTextMode::Joined ? 1 : 0;
}
