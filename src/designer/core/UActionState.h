#pragma once

// The designer's action-state word. Every condition has a pair of bits, one
// for the condition and one for its opposite, so that a needs mask can ask
// for either side. The selection, clipboard, undo and grid bits are kept by
// the label engine (UObjectPool.h); the document, connection, stored-query
// and printing bits by the data module.

#include "UObjectPool.h"

#include <cstdint>

enum TDesignerNeed : uint32_t {
    anLabelOpen = 0x0001,
    anNoLabel = 0x0002,
    anConnected = 0x0004,
    anNotConnected = 0x0008,
    anRunStoredQuery = 0x0100,
    anPrinting = 0x0200,
};

using TActionNeedsState = uint16_t;

// No label, not connected, nothing selected, clipboard empty.
inline constexpr TActionNeedsState kInitialNeedsState = 0x005A;
// Closing a label keeps these bits (drops label, connection, stored query,
// undo and redo) and then sets no label and not connected.
inline constexpr TActionNeedsState kCloseKeepMask = 0xF2FA;
inline constexpr TActionNeedsState kCloseSetBits = anNoLabel | anNotConnected;

// An action is enabled exactly when the word has every bit of its mask and
// nothing is printing; an empty mask only waits for the print to end.
constexpr bool ActionEnabledFor(uint32_t word, uint32_t mask)
{
    return (word & mask) == mask && (word & anPrinting) == 0;
}

constexpr uint32_t WithBits(uint32_t word, uint32_t bits, bool on)
{
    return on ? (word | bits) : (word & ~bits);
}
