#pragma once

// What the thermal targets ask of a label object before they choose between
// a printer command and a stored image: which family it belongs to, the
// symbology of a barcode, and whether its content comes from the data.

class TBarcodeObject;
class TBarcodeObject2;
class TBasicObject;
class TPictureObject;
class TTextObject;

// The object seen through the one family it belongs to; the others stay null.
struct TThermalObjectKind {
    const TTextObject* Text = nullptr; // texts and fields
    const TBarcodeObject* Barcode = nullptr;
    const TBarcodeObject2* Barcode2 = nullptr;
    const TPictureObject* Picture = nullptr;

    bool IsBarcode() const { return Barcode != nullptr || Barcode2 != nullptr; }
    // The symbology of either barcode class as one number; -1 for any other object.
    int BarcodeKind() const;
    // A barcode whose text, or a picture whose image, the database or a
    // script supplies label by label.
    bool ContentFromData() const;
};

TThermalObjectKind ClassifyThermalObject(const TBasicObject& object);
