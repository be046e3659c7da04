// The object class registry: the one place that knows every object class.

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "ULineObjs.h"
#include "UPictureObj.h"

#include <memory>

namespace {
template <class T>
std::unique_ptr<TBasicObject> make(TLabelBody& body)
{
    return std::make_unique<T>(body);
}
} // namespace

void RegisterObjectClasses()
{
    CreateObjectRegistry();
    // Fixed order: the class list and the palette follow it.
    RegisterObjectClass(QStringLiteral("TShapeObject"), &make<TShapeObject>);
    RegisterObjectClass(QStringLiteral("TPictureObject"), &make<TPictureObject>);
    RegisterObjectClass(QStringLiteral("TBarcodeObject"), &make<TBarcodeObject>);
    RegisterObjectClass(QStringLiteral("TBarcodeObject2"), &make<TBarcodeObject2>);
    RegisterObjectClass(QStringLiteral("TTextObject"), &make<TTextObject>);
    RegisterObjectClass(QStringLiteral("TLineObject"), &make<TLineObject>);
    RegisterObjectClass(QStringLiteral("TFieldObject"), &make<TFieldObject>);
    RegisterObjectClass(QStringLiteral("TFreeHandObject"), &make<TFreeHandObject>);
}
