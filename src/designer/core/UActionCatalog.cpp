#include "UActionCatalog.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

#include <stdexcept>

namespace {

using A = TActionId;

// clang-format off
constexpr std::array<TActionDef, kActionCount> kTable{{
    {A::ActionPageSettings, "ActionPageSettings", "Arquivo", "Configurar &Página", "Ctrl+M", 0, 0x0001, "document-page-setup"},
    {A::actionInfoEtiqueta, "actionInfoEtiqueta", "Arquivo", "Informações da Etiqueta", "", 107, 0x0001, "document-properties"},
    {A::ActionNewFile, "ActionNewFile", "Arquivo", "&Nova etiqueta", "Ctrl+N", 34, 0x0002, "document-new"},
    {A::ActionCloseFile, "ActionCloseFile", "Arquivo", "&Fechar", "", 35, 0x0001, "document-close"},
    {A::ActionSaveFile, "ActionSaveFile", "Arquivo", "Salva&r", "Ctrl+S", 69, 0x0001, "document-save"},
    {A::ActionSaveFileAs, "ActionSaveFileAs", "Arquivo", "Salvar c&omo...", "Ctrl+B", 70, 0x0001, "document-save-as"},
    {A::ActionFileOpen, "ActionFileOpen", "Arquivo", "A&brir", "Ctrl+O", 36, 0x0002, "document-open"},
    {A::ActionFormatObject, "ActionFormatObject", "Editar", "Formatar Objeto", "Ctrl+D", 3, 0x0021, "format-text-bold"},
    {A::ActionDelSelObjects, "ActionDelSelObjects", "Editar", "Remover Objetos", "Shift+Del", 42, 0x0021, "edit-delete"},
    {A::ActionObjCut, "ActionObjCut", "Editar", "Cortar", "Ctrl+X", 37, 0x0021, "edit-cut"},
    {A::ActionObjCopy, "ActionObjCopy", "Editar", "Copiar", "Ctrl+C", 38, 0x0021, "edit-copy"},
    {A::ActionObjPaste, "ActionObjPaste", "Editar", "Colar", "Ctrl+V", 39, 0x0081, "edit-paste"},
    {A::ActionDelSingleobj, "ActionDelSingleobj", "Editar", "Remover Objeto", "Del", 43, 0x0021, "edit-delete"},
    {A::ActionCancelSel, "ActionCancelSel", "Editar", "Cancelar Seleção", "Ctrl+U", 47, 0x0001, "edit-select-none"},
    {A::ActionObjPasteStyle, "ActionObjPasteStyle", "Editar", "Colar Estilo", "Ctrl+E", 40, 0x00A1, "format-stroke-color"},
    {A::ActionSelAllObj, "ActionSelAllObj", "Editar", "Selecionar Tudo", "Ctrl+H", 46, 0x0001, "edit-select-all"},
    {A::ActionUndo, "ActionUndo", "Editar", "Desfazer", "Ctrl+Z", 44, 0x0400, "edit-undo"},
    {A::ActionRedo, "ActionRedo", "Editar", "Refazer", "Ctrl+Q", 45, 0x0800, "edit-redo"},
    {A::ActionAlignToGrid, "ActionAlignToGrid", "Editar", "Alinhar á Grade", "Ctrl+I", 41, 0x1021, "snap-to-grid"},
    {A::ActionZoomIn, "ActionZoomIn", "UI", "Mais Zoom", "F3", 1, 0x0001, "zoom-in"},
    {A::ActionZoomOut, "ActionZoomOut", "UI", "Menos Zoom", "F2", 2, 0x0001, "zoom-out"},
    {A::ActionBringToFront, "ActionBringToFront", "Ordem", "Trazer para Frente", "Shift+H", 48, 0x0021, "go-top"},
    {A::ActionBringUp, "ActionBringUp", "Ordem", "Um Nível Acima", "Shift+J", 49, 0x0021, "go-up"},
    {A::ActionSendDown, "ActionSendDown", "Ordem", "Um Nível Abaixo", "Shift+K", 50, 0x0021, "go-down"},
    {A::ActionSendToBack, "ActionSendToBack", "Ordem", "Enviar para Trás", "Shift+L", 51, 0x0021, "go-bottom"},
    {A::ActionAlignLeft, "ActionAlignLeft", "Alinhar", "Alinhar à Esquerda", "Shift+Q", 31, 0x0021, "align-horizontal-left"},
    {A::ActionAlignRight, "ActionAlignRight", "Alinhar", "Alinhar à Direita", "Shift+E", 32, 0x0021, "align-horizontal-right"},
    {A::ActionAlignTop, "ActionAlignTop", "Alinhar", "Alinhar ao Topo", "Shift+A", 29, 0x0021, "align-vertical-top"},
    {A::ActionAlignBottom, "ActionAlignBottom", "Alinhar", "Alinhar à Base", "Shift+D", 30, 0x0021, "align-vertical-bottom"},
    {A::ActionAlignCenterHorz, "ActionAlignCenterHorz", "Alinhar", "Alinhar ao Centro Horizontal", "Shift+W", 52, 0x0021, "align-horizontal-center"},
    {A::ActionAlignCenterVert, "ActionAlignCenterVert", "Alinhar", "Alinhar ao Centro Vertical", "Shift+S", 53, 0x0021, "align-vertical-center"},
    {A::ActionAlignSizes, "ActionAlignSizes", "Alinhar", "Mesmo Tamanho", "Shift+X", 55, 0x0021, "zoom-fit-best"},
    {A::ActionAlignWidths, "ActionAlignWidths", "Alinhar", "Mesma Largura", "Shift+Z", 54, 0x0021, "zoom-fit-width"},
    {A::ActionAlignHeights, "ActionAlignHeights", "Alinhar", "Mesma Altura", "Shift+C", 56, 0x0021, "zoom-fit-height"},
    {A::ActionScreenShot, "ActionScreenShot", "UI", "ScreenShot", "F9", 6, 0x0001, "camera-photo"},
    {A::ActionLabelSettings, "ActionLabelSettings", "Etiqueta", "Configurações", "Ctrl+J", 57, 0x0001, "configure"},
    {A::ActionPrint, "ActionPrint", "Etiqueta", "Imprimir", "Ctrl+F5", 71, 0x0001, "document-print"},
    {A::ActionPreview, "ActionPreview", "Etiqueta", "Previsualizar", "Ctrl+R", 77, 0x0001, "document-print-preview"},
    {A::ActionPrintEPL, "ActionPrintEPL", "Etiqueta", "Imprimir em EPL2", "Ctrl+F6", 110, 0x0001, "printer"},
    {A::actionPrintZpl2, "actionPrintZpl2", "Etiqueta", "Imprimir em ZPL II", "Ctrl+F7", 109, 0x0001, "printer"},
    {A::ActionPrintPPLA, "ActionPrintPPLA", "Etiqueta", "Imprimir em PPLA", "Ctrl+F8", 111, 0x0001, "printer"},
    {A::ActionCheckPictures, "ActionCheckPictures", "Etiqueta", "Verificar Imagens", "", 108, 0x0001, "image-x-generic"},
    {A::ActionGlobalConsts, "ActionGlobalConsts", "Etiqueta", "Constantes", "Ctrl+Y", 14, 0x0001, "format-list-unordered"},
    {A::ActionTryConnect, "ActionTryConnect", "Banco de Dados", "&Conectar", "", 72, 0x0009, "network-connect"},
    {A::ActionDisconnect, "ActionDisconnect", "Banco de Dados", "&Desconectar", "", 74, 0x0005, "network-disconnect"},
    {A::ActionSetupConnection, "ActionSetupConnection", "Banco de Dados", "Con&figurar Conexão", "", 73, 0x0009, "network-server-database"},
    {A::ActionGetDB, "ActionGetDB", "Banco de Dados", "Atualizar", "", 76, 0x0004, "view-refresh"},
    {A::ActionGeneralSettings, "ActionGeneralSettings", "Ferramentas", "Config&urações", "Ctrl+K", 58, 0x0000, "preferences-system"},
    {A::ActionConvertDB, "ActionConvertDB", "Ferramentas", "&Gerenciador Interbase / Firebird", "", 102, 0x0000, "server-database"},
    {A::ActionConfigDrivers, "ActionConfigDrivers", "Ferramentas", "Configurar &Drivers", "", 75, 0x0000, "preferences-other"},
    {A::ActionSqlBuilder, "ActionSqlBuilder", "Banco de Dados", "Consulta S&QL", "Ctrl+L", 82, 0x0005, "view-form-table"},
    {A::ActionExecSQL, "ActionExecSQL", "Etiqueta", "Executar consulta SQL", "", 83, 0x0005, "system-run"},
    {A::ActionSingleTableQuery, "ActionSingleTableQuery", "Banco de Dados", "Conectar e Gerar consulta", "", 80, 0x0005, "view-list-details"},
    {A::ActionDragRight, "ActionDragRight", "Mover", "Mover para a direita", "Right", -1, 0x0021, ""},
    {A::ActionDragLeft, "ActionDragLeft", "Mover", "Mover para a esquerda", "Left", -1, 0x0021, ""},
    {A::ActionDragTop, "ActionDragTop", "Mover", "Mover para cima", "Up", -1, 0x0021, ""},
    {A::ActionDragBottom, "ActionDragBottom", "Mover", "Mover para baixo", "Down", -1, 0x0021, ""},
    {A::ActionRotateZero, "ActionRotateZero", "Girar", "0º", "Shift+0", 115, 0x0021, "object-rotate-left"},
    {A::ActionRotate90, "ActionRotate90", "Girar", "90º", "Shift+9", 112, 0x0021, "object-rotate-right"},
    {A::ActionRotate180, "ActionRotate180", "Girar", "180º", "Shift+8", 113, 0x0021, "object-flip-vertical"},
    {A::ActionRotate270, "ActionRotate270", "Girar", "270º", "Shift+7", 114, 0x0021, "object-rotate-left"},
    {A::ActionDesignPreview, "ActionDesignPreview", "Etiqueta", "P&rever em Design", "", 104, 0x0005, "view-preview"},
    {A::actionDPNextRecord, "actionDPNextRecord", "Etiqueta", "Próximo Registro", "", 87, 0x0005, "go-next"},
    {A::actionDPPrevRecord, "actionDPPrevRecord", "Etiqueta", "Registro Anterior", "", 86, 0x0005, "go-previous"},
    {A::ActionUpdate, "ActionUpdate", "Ajuda", "&Procurar atualizações...", "", 105, 0x0000, "system-software-update"},
    {A::ActionUpdateSettings, "ActionUpdateSettings", "Ferramentas", "Configurações de &Atualização", "", 106, 0x0000, "preferences-system-network"},
    {A::ActionLabelObjects, "ActionLabelObjects", "Etiqueta", "Objetos", "", 116, 0x0001, "view-list-tree"},
    {A::ActionAbout, "ActionAbout", "Ajuda", "&Sobre...", "", 94, 0x0000, "help-about"},
    {A::ActionExit, "ActionExit", "Arquivo", "Sai&r", "", 33, 0x0000, "application-exit"},
}};
// clang-format on

constexpr bool tableInIdOrder()
{
    for (int i = 0; i < kActionCount; ++i)
        if (int(kTable[size_t(i)].Id) != i)
            return false;
    return true;
}
static_assert(tableInIdOrder(), "action table rows must follow TActionId");

} // namespace

const std::array<TActionDef, kActionCount>& ActionTable() { return kTable; }

const TActionDef& ActionDef(TActionId id) { return kTable.at(size_t(id)); }

TActionCatalog::TActionCatalog(QObject* parent)
    : QObject(parent)
{
    for (const TActionDef& d : kTable) {
        auto* a = new QAction(QString::fromUtf8(d.Caption), this);
        a->setObjectName(QString::fromLatin1(d.Name));
        a->setProperty("category", QString::fromUtf8(d.Category));
        a->setProperty("imageIndex", d.Image);
        if (*d.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut), QKeySequence::PortableText));
        if (*d.Icon)
            a->setIcon(QIcon::fromTheme(QString::fromLatin1(d.Icon)));
        FActions[size_t(d.Id)] = a;
    }
}

TActionCatalog::~TActionCatalog() = default;

QAction* TActionCatalog::Find(const QString& name) const
{
    for (QAction* a : FActions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

TActionId TActionCatalog::IdOf(const QAction* action) const
{
    for (int i = 0; i < kActionCount; ++i)
        if (FActions[size_t(i)] == action)
            return TActionId(i);
    throw std::invalid_argument("action is not part of the catalogue");
}

void TActionsNeedsList::Add(QAction* action, uint16_t needs)
{
    FItems.push_back(std::make_unique<TActionNeeds>(TActionNeeds{action, needs}));
}
