#include "UConnectionsModel.h"

#include "UCoClasses.h"

TConnectionEdits TConnectionEdits::From(const TRptConnection& c)
{
    return {c.Database, c.User_Name, c.Password, c.SchemaName, c.driver ? c.driver->parameters : QStringList()};
}

void StoreConnectionEdits(const TConnectionEdits& edits, const TConDriver* selectedDriver, TRptConnection& into)
{
    into.Database = edits.Database;
    into.User_Name = edits.User;
    into.Password = edits.Password;
    into.SchemaName = edits.Schema;
    if (!into.driver)
        into.driver = std::make_unique<TConDriver>();
    into.driver->parameters = edits.Params;
    if (selectedDriver) {
        into.driver->name = selectedDriver->name;
        into.driver->GetDriverFunc = selectedDriver->GetDriverFunc;
        into.driver->LibraryName = selectedDriver->LibraryName;
        into.driver->VendorLib = selectedDriver->VendorLib;
    }
}

TDriverEdits TDriverEdits::From(const TConDriver& d) { return {d.GetDriverFunc, d.LibraryName, d.VendorLib, d.parameters}; }

bool TDriverEdits::Complete() const
{
    return !DriverFunc.isEmpty() && !LibraryName.isEmpty() && !VendorLib.isEmpty();
}

void StoreDriverEdits(const TDriverEdits& edits, TConDriver& into)
{
    into.GetDriverFunc = edits.DriverFunc;
    into.LibraryName = edits.LibraryName;
    into.VendorLib = edits.VendorLib;
    into.parameters = edits.Params;
}
