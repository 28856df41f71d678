// The date and time separators of the user's regional settings, for the export's proposed
// file name.
#pragma once

#include <QLocale>

namespace tessaly::ui {

struct DateTimeSeparators {
  char date = '/';
  char time = ':';
};

// The separators of `locale`'s short date and time formats; "/" and ":" where the locale
// has none, or one that is not a single 7-bit character.
DateTimeSeparators SeparatorsOf(const QLocale& locale);

}  // namespace tessaly::ui
