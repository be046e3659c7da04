#include "UDesignerUi.h"

#include "UFuncs.h"
#include "UPreviewDedicatePrint.h"
#include "UThermalPrint.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
unsigned iconFlag(TMessageIcon icon)
{
    switch (icon) {
    case TMessageIcon::Error: return plat::MB_ICONERROR;
    case TMessageIcon::Question: return plat::MB_ICONQUESTION;
    case TMessageIcon::Warning: return plat::MB_ICONWARNING;
    case TMessageIcon::Information: return plat::MB_ICONINFORMATION;
    }
    return 0;
}
} // namespace

THeadlessDesignerUi::THeadlessDesignerUi() : FPages(std::make_unique<TPreviewPageList>()) {}

THeadlessDesignerUi::~THeadlessDesignerUi() = default;

void THeadlessDesignerUi::Message(const QString& text, const QString& caption, TMessageIcon icon)
{
    ShowMessageBox(text, caption, iconFlag(icon), plat::MB_OK, plat::MB_DEFBUTTON1, 0, caption.isEmpty());
}

TAskAnswer THeadlessDesignerUi::AskYesNoCancel(const QString& text, const QString& caption, TAskAnswer defaultButton)
{
    const unsigned def = defaultButton == TAskAnswer::Yes ? plat::MB_DEFBUTTON1
        : defaultButton == TAskAnswer::No                 ? plat::MB_DEFBUTTON2
                                                          : plat::MB_DEFBUTTON3;
    const int r = ShowMessageBox(text, caption, plat::MB_ICONQUESTION, plat::MB_YESNOCANCEL, def, 0, caption.isEmpty());
    return r == plat::IDYES ? TAskAnswer::Yes : r == plat::IDNO ? TAskAnswer::No : TAskAnswer::Cancel;
}

std::unique_ptr<TQueryBuilderLink> THeadlessDesignerUi::CreateQueryBuilder(TResultSetManager* manager)
{
    return std::make_unique<TStoredQueryBuilder>(manager);
}

void THeadlessDesignerUi::ProcessEvents() { QCoreApplication::processEvents(); }

void THeadlessDesignerUi::StartDetached(const QString& program, const QStringList& arguments)
{
    QProcess::startDetached(program, arguments);
}

TThermalPrintServices THeadlessDesignerUi::ThermalServices() { return DefaultThermalPrintServices(); }

TPreviewPageSink& THeadlessDesignerUi::PreviewPages() { return *FPages; }

void THeadlessDesignerUi::ClearPreviewPages() { FPages = std::make_unique<TPreviewPageList>(); }
