#include "UActionIcons.h"

#include "UActionCatalog.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

using A = TActionId;

const QColor kGuide(61, 174, 233);

// An icon drawn at each size a tool bar or menu asks for.
QIcon drawnIcon(const std::function<void(QPainter&, int size)>& draw)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QFont boldFont(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// A theme picture with a coloured letter tab in its lower right corner.
QIcon withBadge(const QIcon& base, const QString& letter, const QColor& color)
{
    return drawnIcon([&](QPainter& p, int size) {
        base.paint(&p, QRect(0, 0, size, size));
        const int side = size * 5 / 8;
        const QRectF tab(size - side, size - side, side, side);
        p.setPen(QPen(Qt::white, std::max(1.0, size / 16.0)));
        p.setBrush(color);
        p.drawRoundedRect(tab.adjusted(0.5, 0.5, -0.5, -0.5), size / 8.0, size / 8.0);
        p.setFont(boldFont(std::max(7, side - 2)));
        p.setPen(Qt::white);
        p.drawText(tab, Qt::AlignCenter, letter);
    });
}

// A bold "A" turned as the objects turn: 0º reads normally, 90º from the
// bottom up, 180º upside down, 270º from the top down; the line marks
// the letter's foot.
QIcon turnedLetter(int degrees, const QColor& ink)
{
    return drawnIcon([&](QPainter& p, int size) {
        p.translate(size / 2.0, size / 2.0);
        p.rotate(-degrees);
        p.setFont(boldFont(size * 13 / 16));
        p.setPen(ink);
        p.drawText(QRectF(-size / 2.0, -size / 2.0, size, size), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(QPen(kGuide, std::max(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(-size * 0.40, size * 0.44), QPointF(size * 0.40, size * 0.44));
    });
}

// Two boxes made alike: of the same width (stacked, with guides at both
// ends), the same height (side by side) or the same size.
enum class TSameKind { Width, Height, Size };

QIcon sameSize(TSameKind kind, const QColor& ink)
{
    // On a 16-pixel grid: the two boxes and the two guides.
    struct TShape {
        QRectF First, Second;
        QLineF Guide1, Guide2;
    };
    static const TShape shapes[] = {
        {{3.5, 2.5, 9, 4}, {3.5, 9.5, 9, 4}, {1.5, 1, 1.5, 15}, {14.5, 1, 14.5, 15}},
        {{2.5, 3.5, 4, 9}, {9.5, 3.5, 4, 9}, {1, 1.5, 15, 1.5}, {1, 14.5, 15, 14.5}},
        {{2.5, 2.5, 5, 5}, {8.5, 8.5, 5, 5}, {1, 14.5, 7.5, 14.5}, {14.5, 1, 14.5, 7.5}},
    };
    const TShape& shape = shapes[int(kind)];
    return drawnIcon([&](QPainter& p, int size) {
        p.scale(size / 16.0, size / 16.0);
        p.setBrush(QColor(ink.red(), ink.green(), ink.blue(), 60));
        p.setPen(QPen(ink, 1.0));
        p.drawRect(shape.First);
        p.drawRect(shape.Second);
        p.setPen(QPen(kGuide, 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(shape.Guide1);
        p.drawLine(shape.Guide2);
    });
}

QIcon theme(const char* name) { return QIcon::fromTheme(QString::fromLatin1(name)); }

struct THint {
    A Id;
    const char* Short; // the tooltip
    const char* Long;  // the status bar
};

// clang-format off
const THint kHints[] = {
    {A::ActionPageSettings, "Configurar página", "Tamanho da página, margens e quantidade de etiquetas por folha"},
    {A::actionInfoEtiqueta, "Informações da etiqueta", "Mostra as informações da etiqueta aberta"},
    {A::ActionNewFile, "Nova etiqueta", "Cria uma nova etiqueta"},
    {A::ActionCloseFile, "Fechar etiqueta", "Fecha a etiqueta aberta"},
    {A::ActionSaveFile, "Salvar", "Salva a etiqueta no arquivo atual"},
    {A::ActionSaveFileAs, "Salvar como", "Salva a etiqueta em um novo arquivo"},
    {A::ActionFileOpen, "Abrir etiqueta", "Abre um arquivo de etiqueta"},
    {A::ActionFormatObject, "Formatar objeto", "Abre a formatação do objeto selecionado"},
    {A::ActionDelSelObjects, "Remover objetos selecionados", "Remove todos os objetos selecionados da etiqueta"},
    {A::ActionObjCut, "Recortar", "Copia os objetos selecionados e os remove da etiqueta"},
    {A::ActionObjCopy, "Copiar", "Copia os objetos selecionados"},
    {A::ActionObjPaste, "Colar", "Cola os objetos copiados na etiqueta"},
    {A::ActionDelSingleobj, "Remover objeto", "Remove o objeto em foco da etiqueta"},
    {A::ActionCancelSel, "Cancelar seleção", "Desfaz a seleção de objetos"},
    {A::ActionObjPasteStyle, "Colar estilo", "Aplica aos objetos selecionados o estilo do objeto copiado"},
    {A::ActionSelAllObj, "Selecionar tudo", "Seleciona todos os objetos da etiqueta"},
    {A::ActionUndo, "Desfazer", "Desfaz a última alteração"},
    {A::ActionRedo, "Refazer", "Refaz a alteração desfeita"},
    {A::ActionAlignToGrid, "Alinhar à grade", "Encaixa os objetos selecionados na grade"},
    {A::ActionZoomIn, "Mais zoom", "Aumenta o zoom da página"},
    {A::ActionZoomOut, "Menos zoom", "Diminui o zoom da página"},
    {A::ActionBringToFront, "Trazer para frente", "Coloca os objetos selecionados à frente de todos os outros"},
    {A::ActionBringUp, "Um nível acima", "Coloca os objetos selecionados um nível acima"},
    {A::ActionSendDown, "Um nível abaixo", "Coloca os objetos selecionados um nível abaixo"},
    {A::ActionSendToBack, "Enviar para trás", "Coloca os objetos selecionados atrás de todos os outros"},
    {A::ActionAlignLeft, "Alinhar à esquerda", "Alinha as bordas esquerdas dos objetos selecionados"},
    {A::ActionAlignRight, "Alinhar à direita", "Alinha as bordas direitas dos objetos selecionados"},
    {A::ActionAlignTop, "Alinhar ao topo", "Alinha as bordas superiores dos objetos selecionados"},
    {A::ActionAlignBottom, "Alinhar à base", "Alinha as bordas inferiores dos objetos selecionados"},
    {A::ActionAlignCenterHorz, "Centralizar na horizontal", "Alinha os centros horizontais dos objetos selecionados"},
    {A::ActionAlignCenterVert, "Centralizar na vertical", "Alinha os centros verticais dos objetos selecionados"},
    {A::ActionAlignSizes, "Mesmo tamanho", "Dá aos objetos selecionados a mesma largura e altura"},
    {A::ActionAlignWidths, "Mesma largura", "Dá aos objetos selecionados a mesma largura"},
    {A::ActionAlignHeights, "Mesma altura", "Dá aos objetos selecionados a mesma altura"},
    {A::ActionScreenShot, "Capturar imagem", "Salva a imagem da página como figura"},
    {A::ActionLabelSettings, "Configurações da etiqueta", "Repetição, direção, salto e empilhamento da etiqueta"},
    {A::ActionPrint, "Imprimir", "Imprime a etiqueta em uma impressora comum"},
    {A::ActionPreview, "Previsualizar", "Mostra a impressão antes de imprimir"},
    {A::ActionPrintEPL, "Imprimir em EPL2", "Imprime a etiqueta em uma impressora térmica de linguagem EPL2"},
    {A::actionPrintZpl2, "Imprimir em ZPL II", "Imprime a etiqueta em uma impressora térmica de linguagem ZPL II"},
    {A::ActionPrintPPLA, "Imprimir em PPLA", "Imprime a etiqueta em uma impressora térmica de linguagem PPLA"},
    {A::ActionCheckPictures, "Verificar imagens", "Verifica se as imagens da etiqueta podem ser encontradas"},
    {A::ActionGlobalConsts, "Constantes", "Edita as constantes da etiqueta"},
    {A::ActionTryConnect, "Conectar", "Conecta ao banco de dados da etiqueta"},
    {A::ActionDisconnect, "Desconectar", "Encerra a conexão com o banco de dados"},
    {A::ActionSetupConnection, "Configurar conexão", "Escolhe e configura a conexão da etiqueta"},
    {A::ActionGetDB, "Atualizar dados", "Lê novamente as tabelas e campos do banco de dados"},
    {A::ActionGeneralSettings, "Configurações gerais", "Configurações do programa"},
    {A::ActionConvertDB, "Gerenciador de banco de dados", "Abre o gerenciador de bancos de dados Interbase / Firebird"},
    {A::ActionConfigDrivers, "Configurar drivers", "Configura os drivers de conexão"},
    {A::ActionSqlBuilder, "Consulta SQL", "Monta a consulta SQL da etiqueta"},
    {A::ActionExecSQL, "Executar consulta SQL", "Executa a consulta SQL da etiqueta"},
    {A::ActionSingleTableQuery, "Conectar e gerar consulta", "Gera a consulta de uma tabela inteira"},
    {A::ActionDragRight, "Mover para a direita", "Move os objetos selecionados para a direita"},
    {A::ActionDragLeft, "Mover para a esquerda", "Move os objetos selecionados para a esquerda"},
    {A::ActionDragTop, "Mover para cima", "Move os objetos selecionados para cima"},
    {A::ActionDragBottom, "Mover para baixo", "Move os objetos selecionados para baixo"},
    {A::ActionRotateZero, "Girar para 0º", "Deixa os objetos selecionados sem rotação"},
    {A::ActionRotate90, "Girar para 90º", "Gira os objetos selecionados para 90 graus"},
    {A::ActionRotate180, "Girar para 180º", "Gira os objetos selecionados para 180 graus"},
    {A::ActionRotate270, "Girar para 270º", "Gira os objetos selecionados para 270 graus"},
    {A::ActionDesignPreview, "Prever em design", "Mostra o registro atual da consulta na página"},
    {A::actionDPNextRecord, "Próximo registro", "Mostra o próximo registro da consulta na página"},
    {A::actionDPPrevRecord, "Registro anterior", "Mostra o registro anterior da consulta na página"},
    {A::ActionUpdate, "Procurar atualizações", "Procura uma versão mais nova do programa"},
    {A::ActionUpdateSettings, "Configurações de atualização", "Configura a procura de atualizações"},
    {A::ActionLabelObjects, "Objetos da etiqueta", "Lista os objetos da etiqueta"},
    {A::ActionAbout, "Sobre", "Informações sobre o programa"},
    {A::ActionExit, "Sair", "Encerra o programa"},
};
// clang-format on

static_assert(std::size(kHints) == size_t(kActionCount), "one hint per action");

} // namespace

void GiveActionsTheirLooks(TActionCatalog& actions)
{
    // Images the icon theme lacks under the catalogue's names.
    const std::pair<A, const char*> substitutes[] = {{A::ActionPageSettings, "page-simple"},
                                                     {A::ActionAlignToGrid, "show-grid"},
                                                     {A::ActionSqlBuilder, "insert-table"}};
    for (const auto& [id, icon] : substitutes) {
        QAction* a = actions.Action(id);
        if (a->icon().isNull() || !QIcon::hasThemeIcon(QString::fromLatin1(ActionDef(id).Icon)))
            a->setIcon(theme(icon));
    }
    // Commands that would share a picture get one of their own.
    const QIcon printer = theme("printer");
    actions.Action(A::ActionPrintEPL)->setIcon(withBadge(printer, QStringLiteral("E"), QColor(41, 128, 185)));
    actions.Action(A::actionPrintZpl2)->setIcon(withBadge(printer, QStringLiteral("Z"), QColor(211, 84, 0)));
    actions.Action(A::ActionPrintPPLA)->setIcon(withBadge(printer, QStringLiteral("P"), QColor(39, 174, 96)));
    const QColor ink(35, 38, 41);
    actions.Action(A::ActionRotateZero)->setIcon(turnedLetter(0, ink));
    actions.Action(A::ActionRotate90)->setIcon(turnedLetter(90, ink));
    actions.Action(A::ActionRotate180)->setIcon(turnedLetter(180, ink));
    actions.Action(A::ActionRotate270)->setIcon(turnedLetter(270, ink));
    actions.Action(A::ActionAlignWidths)->setIcon(sameSize(TSameKind::Width, ink));
    actions.Action(A::ActionAlignHeights)->setIcon(sameSize(TSameKind::Height, ink));
    actions.Action(A::ActionAlignSizes)->setIcon(sameSize(TSameKind::Size, ink));
    actions.Action(A::ActionDelSelObjects)->setIcon(theme("edit-delete"));
    actions.Action(A::ActionDelSingleobj)->setIcon(theme("list-remove"));
    actions.Action(A::ActionConvertDB)->setIcon(theme("application-vnd.oasis.opendocument.database"));
    actions.Action(A::ActionLabelSettings)->setIcon(theme("document-edit"));

    for (const THint& h : kHints) {
        QAction* a = actions.Action(h.Id);
        const QString shortText = QString::fromUtf8(h.Short);
        const QString longText = QString::fromUtf8(h.Long);
        a->setToolTip(shortText);
        a->setStatusTip(longText);
        a->setProperty("hint", shortText + QLatin1Char('|') + longText);
    }
}
