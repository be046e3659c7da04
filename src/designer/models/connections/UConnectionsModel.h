#pragma once

// The connection and driver windows' rules without widgets: the edits a
// connection is shown in and stored from, and the messages both windows
// answer with.

#include "UFuncs.h"

#include <QString>
#include <QStringList>

#include <exception>

class TConDriver;
class TRptConnection;

inline constexpr char kNewConnectionItem[] = "< nova >";
inline constexpr char kNewDriverItem[] = "< novo >";
inline constexpr char kNoDatabase[] = "Especifique o Banco de Dados.";
inline constexpr char kSelectSavedConnection[] = "Selecione uma conexão salva para se conectar.";
inline constexpr char kNoBaseDriver[] = "A conexão não possui um driver base.";
inline constexpr char kDriverFieldsNeeded[] =
    "Ambas \"Função do Driver\", \"Biblioteca Interna\" e \"Biblioteca Cliente\" devem ser especificadas.";

// What the connection window's edits and grid hold. Parameters are
// "key=value" lines.
struct TConnectionEdits {
    QString Database;
    QString User;
    QString Password;
    QString Schema;
    QStringList Params;

    static TConnectionEdits From(const TRptConnection& connection);
};

// Stores the edits into the connection; with a selected driver its name,
// entry function and libraries are copied into the connection's entry.
void StoreConnectionEdits(const TConnectionEdits& edits, const TConDriver* selectedDriver, TRptConnection& into);

struct TDriverEdits {
    QString DriverFunc;
    QString LibraryName;
    QString VendorLib;
    QStringList Params;

    static TDriverEdits From(const TConDriver& driver);
    // The driver window saves only with all three filled.
    bool Complete() const;
};

void StoreDriverEdits(const TDriverEdits& edits, TConDriver& into);

// Writes a list that just took `added` in. A name the file refuses
// (repeated, or one it cannot hold) or a failed write takes the entry out
// again and says why: the list in memory stays what the file holds, and
// the window keeps its edits for another try.
template <class List, class Item>
bool SaveWithNewEntry(List& list, Item* added)
{
    try {
        list.SaveToFile();
        return true;
    } catch (const std::exception& e) {
        list.Remove(added);
        ShowMessageBox(QString::fromUtf8(e.what()), {}, plat::MB_ICONERROR);
        return false;
    }
}
