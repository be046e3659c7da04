#pragma once

// A label with the object classes registered and a real design surface
// (grid, undo list), and the format dialog's data the objects fill.

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UDesignerCallbacks.h"
#include "ULabel.h"
#include "ULineObjs.h"
#include "UObjectPool.h"
#include "UPictureObj.h"
#include "UUIHandler.h"

#include <pugixml.hpp>

#include <memory>
#include <sstream>

namespace fmttest {

struct Label {
    Label()
    {
        RegisterObjectClasses();
        doc.Page().Width = 100;
        doc.Page().Height = 50;
        auto h = std::make_unique<TUIHandler>(doc);
        surface = h.get();
        doc.SetDesignSurface(std::move(h));
        GetRedoUndoSteps().Clear();
    }
    template <class T>
    T& add()
    {
        return *dynamic_cast<T*>(doc.Body().Add(std::make_unique<T>(doc.Body())));
    }
    TFormatDialogData& data() { return DesignerCallbacks().FormatDialog(); }
    TGLabel doc;
    TUIHandler* surface = nullptr;
};

// The object as it is stored in a label file.
inline std::string xmlOf(TBasicObject& object)
{
    pugi::xml_document d;
    object.WriteXml(d.append_child("o"));
    std::ostringstream s;
    d.save(s);
    return s.str();
}

} // namespace fmttest
