/*
 * Sets up process-wide state in one call: the C library's locale, application name, font, icon and
 * the process's descriptor limit.
 */
#include "ui/program_start.h"

#include <clocale>

#include "platform/process_limits.h"
#include "ui/app_font.h"
#include "ui/application_icon.h"

namespace tessaly::ui {

void PrepareApplication() {
  std::setlocale(LC_ALL, "");
  QApplication::setApplicationName(QStringLiteral("Quillmoor Tessaly"));
  InstallWindowFont();
  QApplication::setWindowIcon(ApplicationIcon());
  platform::RaiseDescriptorLimit();
}

}  // namespace tessaly::ui
