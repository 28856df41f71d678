// Finding a window's widget, menu item or dialog control by its stable objectName: the way
// tests, benchmarks and screenshot drivers reach into a window without its private members.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace tessaly::ui {

// The descendant of `root` of type T named `id`. A missing or differently typed child is a
// programming error of the caller and stops the program with a message naming it.
template <typename T>
T* Named(const QObject& root, const char* id) {
  T* found = root.findChild<T*>(QString::fromLatin1(id));
  if (found == nullptr) {
    qFatal("%s has no %s named \"%s\"", qPrintable(root.objectName()),
           T::staticMetaObject.className(), id);
  }
  return found;
}

}  // namespace tessaly::ui
