#include "UPortugueseButtons.h"

#include <cstring>

QString TPortugueseButtons::translate(const char* context, const char* sourceText, const char*, int) const
{
    static const std::pair<const char*, const char*> kButtons[] = {
        {"OK", "OK"},
        {"&OK", "&OK"},
        {"Save", "Salvar"},
        {"&Save", "&Salvar"},
        {"Open", "Abrir"},
        {"&Yes", "&Sim"},
        {"Yes to &All", "Sim para &todos"},
        {"&No", "&Não"},
        {"N&o to All", "Nã&o para todos"},
        {"Abort", "Abortar"},
        {"Retry", "Repetir"},
        {"Ignore", "Ignorar"},
        {"Close", "Fechar"},
        {"Cancel", "Cancelar"},
        {"&Cancel", "&Cancelar"},
        {"Discard", "Descartar"},
        {"Help", "Ajuda"},
        {"Apply", "Aplicar"},
        {"Reset", "Redefinir"},
        {"Restore Defaults", "Restaurar padrões"},
    };
    if (!context || !sourceText)
        return {};
    if (std::strcmp(context, "QPlatformTheme") != 0 && std::strcmp(context, "QDialogButtonBox") != 0
        && std::strcmp(context, "QMessageBox") != 0)
        return {};
    for (const auto& [en, pt] : kButtons)
        if (std::strcmp(sourceText, en) == 0)
            return QString::fromUtf8(pt);
    return {};
}
