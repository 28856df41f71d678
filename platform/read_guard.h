// Reading pieces of a mapped file without dying when the file is cut short meanwhile: once a
// file shrinks under a mapping, touching a page past its new end raises SIGBUS. A reading
// that hashes mapped pieces does so inside ReadGuarded, which then gives false instead.
#pragma once

namespace tessaly::platform {

// Runs `read(context)`; false when it touched a page of a mapped view that its file no longer
// has (the reading then ended part-way, and whatever `read` was changing is left half done).
// `read` must hold no object that needs destroying across the touch of a mapped page.
// `faultAt` (when given) receives the address touched, so that a reader of several files at
// once can tell whose piece it was.
#ifdef _WIN32
// Nothing here hands out views whose pages can vanish: pieces are read as today.
inline bool ReadGuarded(void (*read)(void* context), void* context,
                        const void** /*faultAt*/ = nullptr) {
  read(context);
  return true;
}
#else
bool ReadGuarded(void (*read)(void* context), void* context, const void** faultAt = nullptr);
#endif

template <typename Read>
bool ReadGuarded(Read& read, const void** faultAt = nullptr) {
  return ReadGuarded([](void* context) { (*static_cast<Read*>(context))(); },
                     const_cast<void*>(static_cast<const void*>(&read)), faultAt);
}

}  // namespace tessaly::platform
