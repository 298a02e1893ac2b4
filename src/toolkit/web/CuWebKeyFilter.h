#pragma once
// The key filter of windows that show a web page: which messages a web
// dialog's own pre-translation gets to see. Tab, and A, C, V, X or Z while
// Ctrl is held (select all, copy, paste, cut, undo) pass; other key-downs,
// every key-up and characters do not; non-key messages pass. It remembers the
// last key pressed process-wide. UI thread.

#include "platform/window/WindowMessages.h"

bool isWebDialogMessage(const platform::window::Message& message);
// Forgets the remembered key (tests).
void resetWebDialogKeyState();
