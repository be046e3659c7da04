#pragma once

// The symbology classes of the millimetre engine: one class per kind. Each
// knows which input it accepts, turns the input into a pattern string of
// element characters (Barcode.Tables), makes the human-readable text and
// draws what goes besides the bars. Encoders have no Qt dependency.

#include "Barcode.Main.h"

#include <string>
#include <string_view>

// ---- pattern builders shared by both engines --------------------------------
//
// Each replaces out with the complete pattern of its symbology. The input
// is expected checked (digits where digits are asked for); the callers
// decide what to report for anything else.

// Interleaved 2 of 5 of an even number of digits.
void Interleaved25Pattern(std::string_view digits, std::string& out);
void Industrial25Pattern(std::string_view digits, std::string& out);
void Matrix25Pattern(std::string_view digits, std::string& out);
// Code 39 of the characters between the "*" frame, with the modulo-43
// check character when asked; characters outside the table are left out.
void Code39Pattern(std::string_view chars, bool check, std::string& out);
// Every character has a Code 39 pattern and none is the frame "*".
bool IsCode39Text(std::string_view text);
// Code 93 with its two check characters; characters outside the table are
// left out.
void Code93Pattern(std::string_view chars, std::string& out);
// Code 128 of prepared data in one character set (set C: pairs of digits)
// with start, optional FNC1, check and stop.
enum class TCode128Set { A, B, C };
void Code128Pattern(TCode128Set set, bool fnc1, std::string_view data, std::string& out);
// Codabar: a text that begins and ends with A-D carries its own frame,
// any other text is framed by A and B.
void CodabarPattern(std::string_view text, std::string& out);
// The frame as above and every character inside it a Codabar character
// other than A-D.
bool IsCodabarText(std::string_view text);
// MSI with its modulo-10 check digit.
void MsiPattern(std::string_view digits, std::string& out);
void PostNetPattern(std::string_view digits, std::string& out);
// EAN-13 of 13 and EAN-8 of 8 digits. Their guard bars and spaces are
// "Y" and "X", which reach into the text area.
void Ean13Pattern(std::string_view digits, std::string& out);
void Ean8Pattern(std::string_view digits, std::string& out);
// UPC-A of 12 digits.
void UpcAPattern(std::string_view digits, std::string& out);
// UPC-E of six data digits and the check digit.
void UpcEPattern(std::string_view digits, char numberSystem, std::string& out);
// The 2- or 5-digit supplement; the parity follows from the digits.
void SupplementPattern(std::string_view digits, std::string& out);

// The digits of a retail number: the text cut or filled in front with zeros
// to `length` digits; with the check flag, to length - 1 digits followed by
// their modulo-10 check digit.
std::string RetailDigits(std::string_view text, size_t length, bool check);
// Six UPC-E data digits and the check digit over their UPC-A expansion, or
// with no check flag the text as seven digits.
std::string UpcEDigits(std::string_view text, char numberSystem, bool check);
// The 14 (or 13) ITF-14 digits in the groups printed under the bars.
std::string Itf14GroupedText(std::string_view digits);
// A DUN-14 text with its application identifier (the first two digits) in
// brackets.
std::string Dun14Text(std::string_view text);
// A supplement's text: `count` digits, with the check flag followed by the
// supplement check digit.
std::string SupplementText(std::string_view text, size_t count, bool check);

class TBarcodeType {
public:
    virtual ~TBarcodeType() = default;

    // Digits only: the input edit then accepts digits only.
    virtual bool IsNumericOnly() const { return false; }
    virtual TBarcodeKind Kind() const = 0;
    virtual std::string_view GetName() const = 0;
    // The text can be encoded as the options ask.
    virtual bool IsValid(const TBarcodeOptions&) const { return true; }
    // Longest text the input edit allows; 0 means no limit.
    virtual int MaxLength(const TBarcodeOptions&) const { return 0; }
    // The pattern string; expects a text that IsValid accepts.
    std::string Encode(const TBarcodeOptions& o) const
    {
        std::string s;
        EncodeTo(o, s);
        return s;
    }
    // The same into a caller's buffer (replaced, capacity kept).
    virtual void EncodeTo(const TBarcodeOptions& o, std::string& out) const = 0;
    // The human-readable text; handled is set when the class drew the text
    // itself on the options' canvas.
    virtual void PrepareText(const TBarcodeOptions&, std::string& /*text*/, bool& handled) const
    {
        handled = false;
    }
    // Extra drawing: stage 0 before the bars, stage 1 after them with the
    // end position of the pattern (mm from the symbol's origin).
    virtual void DrawExtras(const TBarcodeOptions&, int /*stage*/, float /*position*/) const {}
    // The wide-to-narrow ratio the bars are drawn with: the user's, held
    // within the range scanners read. Symbologies whose tables are module
    // counts (1 to 4 modules per element) need exactly 2, whatever the user
    // set, or no scanner reads them.
    virtual float EffectiveRatio(const TBarcodeOptions& o) const
    {
        return static_cast<float>(ClampWideRatio(o.Ratio));
    }
};

// Helper base: class-level kind and name.
template <TBarcodeKind K, const char* N, typename Base = TBarcodeType>
class TBarcodeTypeOf : public Base {
public:
    static constexpr TBarcodeKind ClassKind = K;
    static constexpr std::string_view ClassName = N;
    TBarcodeKind Kind() const override { return K; }
    std::string_view GetName() const override { return N; }
};

namespace bcnames {
inline constexpr char Interleaved25[] = "Interleaved 2 of 5";
inline constexpr char Industrial25[] = "Industrial 2 of 5";
inline constexpr char Matrix25[] = "Matrix 2 of 5";
inline constexpr char Code39[] = "Code 39";
inline constexpr char Code39Extended[] = "Code 39 Extended";
inline constexpr char Code128A[] = "Code 128A";
inline constexpr char Code128B[] = "Code 128B";
inline constexpr char Code128C[] = "Code 128C";
inline constexpr char Code93[] = "Code 93";
inline constexpr char Code93Extended[] = "Code 93 Extended";
inline constexpr char MSI[] = "MSI";
inline constexpr char PostNet[] = "PostNet";
inline constexpr char CodaBar[] = "CodaBar";
inline constexpr char EAN8[] = "EAN 8";
inline constexpr char EAN13[] = "EAN 13";
inline constexpr char UPCA[] = "UPC A";
inline constexpr char UPCE0[] = "UPC E0";
inline constexpr char UPCE1[] = "UPC E1";
inline constexpr char Supp2[] = "UPC Supplemental 2";
inline constexpr char Supp5[] = "UPC Supplemental 5";
inline constexpr char EAN128A[] = "EAN 128A";
inline constexpr char EAN128B[] = "EAN 128B";
inline constexpr char EAN128C[] = "EAN 128C";
inline constexpr char DUN14[] = "DUN-14 (EAN-14)";
inline constexpr char ITF14[] = "DUN-14 (ITF-14)";
} // namespace bcnames

// Symbologies of digits only, of any length.
class TTypeDigits : public TBarcodeType {
public:
    bool IsNumericOnly() const override { return true; }
    bool IsValid(const TBarcodeOptions& o) const override { return IsDigitsOnly(o.Text); }
};

// ---- 2 of 5 ----------------------------------------------------------------

// Shared encoder of Interleaved 2 of 5 and ITF-14.
class TTypeCode25InterleavedBase : public TTypeDigits {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;

protected:
    // The digits that go into the bars, always of even length.
    virtual std::string Data(const TBarcodeOptions& o) const;
};

class TTypeCode25Interleaved
    : public TBarcodeTypeOf<bkInterleaved_25, bcnames::Interleaved25, TTypeCode25InterleavedBase> {};

class TTypeITF14 : public TBarcodeTypeOf<bkITF14, bcnames::ITF14, TTypeCode25InterleavedBase> {
public:
    bool IsValid(const TBarcodeOptions& o) const override;
    int MaxLength(const TBarcodeOptions& o) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;
    void DrawExtras(const TBarcodeOptions& o, int stage, float position) const override;

protected:
    std::string Data(const TBarcodeOptions& o) const override;
};

class TTypeCode25Industrial : public TBarcodeTypeOf<bkIndustrial_25, bcnames::Industrial25, TTypeDigits> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
};

class TTypeCode25Matrix : public TBarcodeTypeOf<bkMatrix_25, bcnames::Matrix25, TTypeDigits> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
};

// ---- Code 39 ---------------------------------------------------------------

class TTypeCode39Base : public TBarcodeType {
public:
    bool IsValid(const TBarcodeOptions& o) const override;
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;

protected:
    // Code 39 characters of the text (the extended form maps full ASCII).
    virtual std::string Characters(const std::string& text) const { return text; }
};

class TTypeCode39 : public TBarcodeTypeOf<bkCode39, bcnames::Code39, TTypeCode39Base> {};

class TTypeCode39Extended : public TBarcodeTypeOf<bkCode39Extended, bcnames::Code39Extended, TTypeCode39Base> {
public:
    bool IsValid(const TBarcodeOptions& o) const override;

protected:
    std::string Characters(const std::string& text) const override;
};

// ---- Code 128 family -------------------------------------------------------

// One encoder for Code 128 A/B/C, EAN 128 A/B/C and DUN-14; no kind or name
// of its own.
class TTypeCode128 : public TBarcodeType {
public:
    bool IsValid(const TBarcodeOptions& o) const override;
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;
    float EffectiveRatio(const TBarcodeOptions&) const override { return 2.0f; }
};

class TTypeCode128A : public TBarcodeTypeOf<bkCode128A, bcnames::Code128A, TTypeCode128> {};
class TTypeCode128B : public TBarcodeTypeOf<bkCode128B, bcnames::Code128B, TTypeCode128> {};
class TTypeCode128C : public TBarcodeTypeOf<bkCode128C, bcnames::Code128C, TTypeCode128> {
public:
    bool IsNumericOnly() const override { return true; }
};
class TTypeEAN128A : public TBarcodeTypeOf<bkEAN128A, bcnames::EAN128A, TTypeCode128> {};
class TTypeEAN128B : public TBarcodeTypeOf<bkEAN128B, bcnames::EAN128B, TTypeCode128> {};
class TTypeEAN128C : public TBarcodeTypeOf<bkEAN128C, bcnames::EAN128C, TTypeCode128> {
public:
    bool IsNumericOnly() const override { return true; }
};
class TTypeDUN14 : public TBarcodeTypeOf<bkDUN14, bcnames::DUN14, TTypeCode128> {
public:
    bool IsNumericOnly() const override { return true; }
    int MaxLength(const TBarcodeOptions&) const override { return 14; }
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;
};

// ---- Code 93 ---------------------------------------------------------------

class TTypeCode93Base : public TBarcodeType {
public:
    bool IsValid(const TBarcodeOptions& o) const override;
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    float EffectiveRatio(const TBarcodeOptions&) const override { return 2.0f; }

protected:
    virtual std::string Characters(const std::string& text) const { return text; }
};

class TTypeCode93 : public TBarcodeTypeOf<bkCode93, bcnames::Code93, TTypeCode93Base> {};

class TTypeCode93Extended : public TBarcodeTypeOf<bkCode93Extended, bcnames::Code93Extended, TTypeCode93Base> {
public:
    bool IsValid(const TBarcodeOptions& o) const override;

protected:
    std::string Characters(const std::string& text) const override;
};

// ---- MSI, PostNet, Codabar ---------------------------------------------------

class TTypeMSI : public TBarcodeTypeOf<bkMSI, bcnames::MSI, TTypeDigits> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
};

class TTypePostNet : public TBarcodeTypeOf<bkPostNet, bcnames::PostNet, TTypeDigits> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
};

class TTypeCodaBar : public TBarcodeTypeOf<bkCodabar, bcnames::CodaBar> {
public:
    bool IsValid(const TBarcodeOptions& o) const override;
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
};

// ---- EAN and UPC -------------------------------------------------------------

// Digits only, at most N characters; drawn at ratio 2.
template <int N>
class TTypeRetail : public TBarcodeType {
public:
    bool IsNumericOnly() const override { return true; }
    bool IsValid(const TBarcodeOptions& o) const override
    {
        return o.Text.size() <= static_cast<size_t>(N) && IsDigitsOnly(o.Text);
    }
    int MaxLength(const TBarcodeOptions&) const override { return N; }
    float EffectiveRatio(const TBarcodeOptions&) const override { return 2.0f; }
};

class TTypeEAN13 : public TBarcodeTypeOf<bkEAN13, bcnames::EAN13, TTypeRetail<13>> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;
    // The 13 digits that go into the bars.
    static std::string Data(const TBarcodeOptions& o);
};

class TTypeEAN8 : public TBarcodeTypeOf<bkEAN8, bcnames::EAN8, TTypeRetail<8>> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;
    static std::string Data(const TBarcodeOptions& o);
};

class TTypeUPCA : public TBarcodeTypeOf<bkUPC_A, bcnames::UPCA, TTypeRetail<12>> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;
    static std::string Data(const TBarcodeOptions& o);
};

// UPC-E of number system 0 (E0) or 1 (E1).
class TTypeUPCEBase : public TTypeRetail<7> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override;
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override;
    // Six data digits and the check digit.
    std::string Data(const TBarcodeOptions& o) const;

protected:
    virtual char NumberSystem() const = 0;
};

class TTypeUPCE0 : public TBarcodeTypeOf<bkUPC_E0, bcnames::UPCE0, TTypeUPCEBase> {
protected:
    char NumberSystem() const override { return '0'; }
};

class TTypeUPCE1 : public TBarcodeTypeOf<bkUPC_E1, bcnames::UPCE1, TTypeUPCEBase> {
protected:
    char NumberSystem() const override { return '1'; }
};

// The 2- and 5-digit supplements differ only in their digit count.
template <int N>
class TTypeSupplement : public TTypeRetail<N> {
public:
    void EncodeTo(const TBarcodeOptions& o, std::string& out) const override
    {
        SupplementPattern(PaddedLeft('0', o.Text, N), out);
    }
    void PrepareText(const TBarcodeOptions& o, std::string& text, bool& handled) const override
    {
        handled = false;
        if (IsDigitsOnly(text))
            text = SupplementText(text, N, o.CheckDigit);
    }
};

class TTypeSupp5 : public TBarcodeTypeOf<bkUPC_Supp5, bcnames::Supp5, TTypeSupplement<5>> {};

class TTypeSupp2 : public TBarcodeTypeOf<bkUPC_Supp2, bcnames::Supp2, TTypeSupplement<2>> {};
