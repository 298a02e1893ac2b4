#pragma once
// The mahjong command set: every class Pavilion and gamed exchange besides the
// commands every program shares.

#include "foundation/core/CzObject.h"

#include <vector>

// The mahjong classes in registration order (the shared quick-phrase request
// CmSlangMsgCmd among them).
const std::vector<const NzFoundation::CzRuntimeClass*>& mahjongCommandClasses();

// Registers every mahjong class with the class registry. Safe to call more than once.
void registerMahjongCommands();
