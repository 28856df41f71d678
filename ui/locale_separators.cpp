/*
 * Derives one date and one time separator from a locale's short formats, with '/' and ':' as
 * fallbacks.
 */
#include "ui/locale_separators.h"

namespace tessaly::ui {

namespace {

// The first character between two fields of a format such as "dd.MM.yyyy" or "HH:mm:ss".
char SeparatorIn(const QString& format, const QString& fieldLetters, char fallback) {
  // Text ahead of the first field is skipped; "dd.MM.yyyy" yields '.' right after "dd".
  bool inField = false;
  for (QChar c : format) {
    if (fieldLetters.contains(c)) {
      inField = true;
      continue;
    }
    if (inField) {
      // Only ASCII punctuation passes, so the cast to char loses nothing; "d MMM" meets a space
      // and gives the fallback.
      if (c == QLatin1Char('\'') || c.isSpace() || c.unicode() > 0x7F || c.isLetterOrNumber())
        return fallback;
      return static_cast<char>(c.unicode());
    }
  }
  return fallback;
}

}  // namespace

DateTimeSeparators SeparatorsOf(const QLocale& locale) {
  DateTimeSeparators separators;
  separators.date =
      SeparatorIn(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"), '/');
  separators.time =
      SeparatorIn(locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHm"), ':');
  return separators;
}

}  // namespace tessaly::ui
