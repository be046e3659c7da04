#include "UThermalObjectKind.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UPictureObj.h"

TThermalObjectKind ClassifyThermalObject(const TBasicObject& object)
{
    TThermalObjectKind k;
    if ((k.Text = dynamic_cast<const TTextObject*>(&object)))
        return k;
    if ((k.Barcode = dynamic_cast<const TBarcodeObject*>(&object)))
        return k;
    if ((k.Barcode2 = dynamic_cast<const TBarcodeObject2*>(&object)))
        return k;
    k.Picture = dynamic_cast<const TPictureObject*>(&object);
    return k;
}

int TThermalObjectKind::BarcodeKind() const
{
    if (Barcode)
        return int(Barcode->BarcodeType());
    if (Barcode2)
        return int(Barcode2->Kind());
    return -1;
}

bool TThermalObjectKind::ContentFromData() const
{
    if (Barcode)
        return Barcode->TextFromDB || Barcode->TextFromScript;
    if (Barcode2)
        return Barcode2->InputKind == TBarcodeInputKind::ikDB || Barcode2->InputKind == TBarcodeInputKind::ikScript;
    if (Picture)
        return Picture->PictureFromDB || Picture->PictureFromScript;
    return false;
}
