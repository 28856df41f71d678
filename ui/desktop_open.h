// Opening a document, folder or web address with the desktop's default handler, and hearing
// when the desktop could not: a failure reported as success would leave the user waiting for
// a window that never comes.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QUrl;

namespace tessaly::ui {

class MessageBoxes;

// Told, on the UI thread, why the desktop could not open what it was given.
using OpenFailed = std::function<void(const QString& reason)>;

// Hands `url` to xdg-open and waits, without blocking, for its verdict: a failure to start it
// or an exit status other than 0 reaches `failed` (xdg-open keeps running while a viewer it
// started in the foreground is open; only its end counts). Where xdg-open is missing, or the
// program runs in a sandbox that must go through the desktop portal, Qt's own opener is used
// and only its refusal is heard.
void OpenOnDesktop(const QUrl& url, OpenFailed failed);

// Why xdg-open ended with `exitStatus`, in words for a message.
QString XdgOpenFailureReason(int exitStatus);

// A command's answer to a failed opening: a warning that names the command (`action`, as
// the user chose it), what was to be opened and why it was not. Nothing once `owner` is gone.
OpenFailed TellWhenNotOpened(QObject* owner, MessageBoxes& messages, const QString& action,
                             const QString& target);

}  // namespace tessaly::ui
