#pragma once

// Bar element alphabet and the encoding tables of every symbology.
//
// A symbol is described as a pattern string: one character per bar or
// space. The character says whether the element is a bar, how many modules
// wide it is (optionally times the wide-to-narrow ratio), how long it is
// and whether it reaches into the text area (guards). Both barcode engines
// build their patterns from the tables below. Everything here is constant
// data with no Qt dependency; any thread may read it.

#include <array>
#include <cstdint>
#include <string_view>

// One element character of a pattern string.
struct TBarElement {
    char Character;
    bool IsBar;          // drawn in the bar colour; otherwise a space
    float WidthFactor;   // width in modules
    bool TimesRatio;     // the width factor is also multiplied by the ratio
    float HeightFactor;  // share of the bar height
    bool BottomAligned;  // a shortened element stands on the far end of the bar area
    bool Guard;          // lengthened into the text area when text is shown
};

// The 14 element characters: "0"-"3" spaces, "5"-"8" bars, "A"-"D" short
// bottom-aligned bars, "X"/"Y" guard space and bar. At ratio 2 the width
// classes 0/5, 1/6, 2/7, 3/8 measure 1, 2, 3 and 4 modules.
inline constexpr int BarElementCount = 14;
extern const TBarElement BarElements[BarElementCount];

// Index into BarElements of each byte; a character outside the alphabet
// is a narrow space (the first record).
extern const std::array<uint8_t, 256> BarElementIndex;
inline int BarElementIndexOf(char c)
{
    return BarElementIndex[static_cast<unsigned char>(c)];
}
// Element record of a pattern character.
inline const TBarElement& FindBarElement(char c)
{
    return BarElements[BarElementIndexOf(c)];
}

// EAN/UPC digit sets indexed by digit: A = left odd parity (L), B = left
// even parity (G), C = right-hand (R). Four element characters each; A and
// B begin with a space, C with a bar. B[d] is C[d] read backwards.
extern const std::string_view EanSetA[10];
extern const std::string_view EanSetB[10];
extern const std::string_view EanSetC[10];

// EAN-13 parity of digits 2 to 7, selected by the first digit ("A"/"B").
extern const std::string_view Ean13Parity[10];

// UPC-E parity (number system 0) selected by the check digit: "E" even
// (set B), "o" odd (set A). Letters 2 to 6 are the 5-digit supplement's
// parity selected by its own check digit.
extern const std::string_view UpcEParity[10];

// 2 of 5: five bits per digit, "1" wide and "0" narrow.
extern const std::string_view TwoOfFive[10];

// Code 39: 44 records. "*" (start/stop) carries check value 0 after "0",
// so a lookup by value always finds "0" first.
struct TCode39 {
    char Character;
    std::string_view Pattern;  // nine element characters: bars 5/6, spaces 0/1
    int Value;
};
inline constexpr int Code39Count = 44;
extern const TCode39 Code39Table[Code39Count];
inline constexpr int Code39StarIndex = 39;
// Index of the first record holding the character, -1 when absent.
int FindCode39(char c);
// Index of the first record holding the check value, -1 when absent.
int FindCode39Value(int value);
// Full ASCII: the Code 39 text for each character code 0..127.
extern const std::string_view Code39FullAscii[128];

// Code 128: one record per symbol value 0..102. Values 96..102 of set A,
// 95..102 of set B and 100..102 of set C hold placeholders (a space, two
// spaces) that a first-match lookup never reaches.
struct TCode128 {
    char SetA;
    char SetB;
    std::string_view SetC;
    std::string_view Pattern;  // six module counts "1".."4", bar first
};
inline constexpr int Code128Count = 103;
extern const TCode128 Code128Table[Code128Count];
inline constexpr int Code128Fnc1 = 102;
inline constexpr int Code128StartA = 103;
inline constexpr int Code128StartB = 104;
inline constexpr int Code128StartC = 105;
inline constexpr std::string_view Code128StartAPattern = "211412";
inline constexpr std::string_view Code128StartBPattern = "211214";
inline constexpr std::string_view Code128StartCPattern = "211232";
inline constexpr std::string_view Code128StopPattern = "2331112";
// First value whose column holds the character / two-digit text, -1 when none.
extern const std::array<int8_t, 256> Code128AIndex;
extern const std::array<int8_t, 256> Code128BIndex;
inline int FindCode128A(char c)
{
    return Code128AIndex[static_cast<unsigned char>(c)];
}
inline int FindCode128B(char c)
{
    return Code128BIndex[static_cast<unsigned char>(c)];
}
int FindCode128C(std::string_view pair);

// Code 93: 47 records in value order; the four shift characters are
// written "[" ($), "]" (%), "{" (/), "}" (+).
struct TCode93 {
    char Character;
    std::string_view Pattern;  // six module counts
};
inline constexpr int Code93Count = 47;
extern const TCode93 Code93Table[Code93Count];
inline constexpr std::string_view Code93StartPattern = "111141";
inline constexpr std::string_view Code93StopPattern = "1111411";
int FindCode93(char c);
// True for the four shift characters, which only the full-ASCII form emits.
bool IsCode93Shift(char c);
extern const std::string_view Code93FullAscii[128];

// MSI: four bits per digit, most significant first; 0 = "51", 1 = "60".
extern const std::string_view MsiTable[10];
inline constexpr std::string_view MsiStart = "60";
inline constexpr std::string_view MsiStop = "515";

// PostNet: five bars per digit (full "5", half "A"), each followed by "1".
extern const std::string_view PostNetTable[10];
inline constexpr std::string_view PostNetStart = "51";
inline constexpr std::string_view PostNetStop = "5";

// Codabar: 20 records, "1".."9", "0", "-$:/.+", "ABCD".
struct TCodabar {
    char Character;
    std::string_view Pattern;  // seven element characters
};
inline constexpr int CodabarCount = 20;
extern const TCodabar CodabarTable[CodabarCount];
// Scans from the last record to the first; -1 when absent.
int FindCodabar(char c);
// "A".."D": the start/stop letters.
inline bool IsCodabarFrame(char c) { return c >= 'A' && c <= 'D'; }
