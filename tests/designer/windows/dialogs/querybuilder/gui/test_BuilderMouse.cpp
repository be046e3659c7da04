// The builder window under a real X server, driven by the X server's own
// pointer (xdotool): a column dragged onto another table's column relates
// the two tables and the line appears between the windows; a table dragged
// from the palette opens its window.

#include "../BuilderSample.h"

#include "UDBClasses2.h"
#include "UFrmTable.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BuilderMouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed (scripts/install-deps)";
        try {
            sample = std::make_unique<qbsample::TBuilderSample>();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "sample database: " << e.what();
        }
        w().resize(1000, 640);
        w().move(0, 0);
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        w().activateWindow();
    }
    TFrmSqlBuilder& w() const { return sample->window(); }
    TQueryBuilderModel& m() const { return sample->model(); }

    // Presses at `from`, moves in steps to `to` and releases, all through
    // the X server, while this program's event loop keeps running.
    void drag(QPoint from, QPoint to)
    {
        QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                         QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2")};
        for (int i = 1; i <= 8; ++i) {
            const QPoint p = from + (to - from) * i / 8;
            args << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
                 << QStringLiteral("sleep") << QStringLiteral("0.1");
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
        xdo(args);
    }
    void xdo(const QStringList& args)
    {
        QProcess p;
        p.start(xdotool, args);
        ASSERT_TRUE(p.waitForStarted());
        for (int i = 0; i < 100 && p.state() != QProcess::NotRunning; ++i)
            QTest::qWait(50);
        QTest::qWait(300);
    }
    void click(QPoint at)
    {
        xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
             QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")});
    }
    void key(const QString& keys) { xdo({QStringLiteral("key"), keys}); }
    QPoint entryOnScreen(const char* table, const char* field) const
    {
        TFieldList* list = w().TableWindow(QString::fromLatin1(table))->List();
        QListWidgetItem* item = list->findItems(QString::fromLatin1(field), Qt::MatchExactly).first();
        return list->viewport()->mapToGlobal(list->visualItemRect(item).center() + QPoint(20, 0));
    }

    QString xdotool;
    std::unique_ptr<qbsample::TBuilderSample> sample;
};

TEST_F(BuilderMouseTest, DraggingAColumnOntoAnotherTablesColumnRelatesThem)
{
    m().AddTableWindow(QStringLiteral("CLIENTES"), 10, 10);
    m().AddTableWindow(QStringLiteral("PEDIDOS"), 320, 60);
    QTest::qWait(200);
    EXPECT_TRUE(w().TableArea()->Lines().empty());

    // Onto its own list: nothing.
    drag(entryOnScreen("PEDIDOS", "CLIENTE"), entryOnScreen("PEDIDOS", "CODIGO"));
    EXPECT_EQ(m().Structure()->Relations.Count(), 0);

    drag(entryOnScreen("PEDIDOS", "CLIENTE"), entryOnScreen("CLIENTES", "CODIGO"));
    ASSERT_EQ(m().Structure()->Relations.Count(), 1);
    const TRelation* r = m().Structure()->Relations.GetItem(0);
    EXPECT_EQ(r->GetTableName() + u'.' + r->GetFieldName(), QStringLiteral("CLIENTES.CODIGO"));
    EXPECT_EQ(r->GetTargetTableName() + u'.' + r->GetTargetFieldName(), QStringLiteral("PEDIDOS.CLIENTE"));
    TFieldList* clientes = w().TableWindow(QStringLiteral("CLIENTES"))->List();
    EXPECT_EQ(clientes->findItems(QStringLiteral("CODIGO"), Qt::MatchExactly).first()->checkState(), Qt::Checked);
    EXPECT_EQ(w().ConditionRows().size(), 2u);

    // The line runs from the right side of CLIENTES to the left side of
    // PEDIDOS, and is drawn there in the window-text colour.
    const std::vector<TRelationLine> lines = w().TableArea()->Lines();
    ASSERT_EQ(lines.size(), 1u);
    const QRect left = w().SubWindow(QStringLiteral("CLIENTES"))->geometry();
    const QRect right = w().SubWindow(QStringLiteral("PEDIDOS"))->geometry();
    EXPECT_EQ(lines[0].Source.x(), left.left() + left.width());
    EXPECT_EQ(lines[0].Target.x(), right.left() - 2);
    const QImage shot = w().TableArea()->viewport()->grab().toImage();
    const QPoint mid = (lines[0].SourceStub + lines[0].TargetStub) / 2;
    const QColor ink = w().TableArea()->palette().color(QPalette::WindowText);
    bool inked = false;
    for (int dy = -2; dy <= 2 && !inked; ++dy)
        inked = qGray(shot.pixel(mid + QPoint(0, dy))) < qGray(ink.rgb()) + 60;
    EXPECT_TRUE(inked) << "no line at " << mid.x() << "," << mid.y();

    // Moving a window moves its line.
    w().SubWindow(QStringLiteral("PEDIDOS"))->move(right.topLeft() + QPoint(100, 0));
    QTest::qWait(100);
    EXPECT_EQ(w().TableArea()->Lines()[0].Target.x(), right.left() + 100 - 2);
}

TEST_F(BuilderMouseTest, DraggingATableFromThePaletteOpensItsWindowWhereDropped)
{
    QListWidget* palette = w().Palette();
    QListWidgetItem* item = palette->findItems(QStringLiteral("PRODUTOS"), Qt::MatchExactly).first();
    const QPoint from = palette->viewport()->mapToGlobal(palette->visualItemRect(item).center());
    const QPoint to = w().TableArea()->viewport()->mapToGlobal(QPoint(200, 120));
    drag(from, to);
    const int window = m().FindTableWindow(QStringLiteral("PRODUTOS"));
    ASSERT_GE(window, 0);
    EXPECT_NEAR(m().Window(window).Bounds.left(), 200, 3);
    EXPECT_NEAR(m().Window(window).Bounds.top(), 120, 3);
    EXPECT_TRUE(palette->findItems(QStringLiteral("PRODUTOS"), Qt::MatchExactly).isEmpty());

    // Its close box gives the palette its entry back.
    w().SubWindow(QStringLiteral("PRODUTOS"))->close();
    QTest::qWait(100);
    EXPECT_EQ(m().FindTableWindow(QStringLiteral("PRODUTOS")), -1);
    EXPECT_FALSE(palette->findItems(QStringLiteral("PRODUTOS"), Qt::MatchExactly).isEmpty());
}

TEST_F(BuilderMouseTest, TableWindowsCloseByTheirCloseBoxAndByCtrlF4)
{
    m().AddTableWindow(QStringLiteral("CLIENTES"), 10, 10);
    m().AddTableWindow(QStringLiteral("FORNECEDORES"), 320, 40);
    QTest::qWait(200);
    QMdiSubWindow* sub = w().SubWindow(QStringLiteral("FORNECEDORES"));
    ASSERT_TRUE(sub);
    // Its title menu offers the close.
    bool closeOffered = false;
    for (QAction* a : sub->systemMenu()->actions())
        closeOffered = closeOffered || (a->isVisible() && a->isEnabled() && a->shortcut() == QKeySequence::Close);
    EXPECT_TRUE(closeOffered);

    // A click on the close box of its title bar, as the style draws it.
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = int(sub->windowState());
    opt.subControls = QStyle::SC_All;
    opt.text = sub->windowTitle();
    opt.icon = sub->windowIcon();
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub) + 4;
    opt.rect = QRect(border, border, sub->width() - 2 * border, titleHeight);
    const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_TRUE(box.isValid()) << "no close box";
    click(sub->mapToGlobal(box.center()));
    EXPECT_EQ(m().FindTableWindow(QStringLiteral("FORNECEDORES")), -1);
    EXPECT_EQ(m().WindowCount(), 1);
    EXPECT_FALSE(w().Palette()->findItems(QStringLiteral("FORNECEDORES"), Qt::MatchExactly).isEmpty());

    // Ctrl+F4 closes the active table window.
    QMdiSubWindow* last = w().SubWindow(QStringLiteral("CLIENTES"));
    click(last->mapToGlobal(QPoint(last->width() / 2, 8)));
    ASSERT_EQ(w().TableArea()->activeSubWindow(), last);
    key(QStringLiteral("ctrl+F4"));
    EXPECT_EQ(m().WindowCount(), 0);
    EXPECT_EQ(m().Structure()->CacheTables.Count(), 0);
}

} // namespace
