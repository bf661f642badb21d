// The results list `Dbg_F`: the model as views see it, selection rules, keys, incremental search, copy,
// sorting by the headers, the right click, the grid footer and the look of the rows.
#include "ResultsGrid.h"
#include "ResultTable.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

void Fill(TResultTable& t, const QList<std::tuple<QString, QString, double>>& rows)
{
    for (const auto& [path, file, size] : rows)
        t.AppendFile(path, file, size, QDate(2020, 1, 2), QDate(2021, 3, 4));
}

// Two folders: /p/ with three files, /q/ with one.
void Standard(TResultTable& t)
{
    Fill(t, {{"/q/", "zeta", 4}, {"/p/", "alpha", 3}, {"/p/", "beta", 1}, {"/p/", "Bravo", 2}});
}

// A long list: folders "/d00/", "/d01/"... of files "f0", "f1"... (of as many kilobytes as their number).
void FillFolders(TResultTable& t, int folders, int files)
{
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < files; ++i)
            t.AppendFile(QStringLiteral("/d%1/").arg(f, 2, 10, QLatin1Char('0')),
                         QStringLiteral("f%1").arg(i), i, QDate(2020, 1, 2), QDate(2021, 3, 4));
}

// Shows the grid at 600 × 300 with every folder open.
void ShowOpen(TResultsGrid& g)
{
    g.resize(600, 300);
    g.show();
    g.ExpandAll();
}

} // namespace

class TestResultsGrid : public QObject
{
    Q_OBJECT

private slots:
    void modelHoldsTogetherThroughChanges()
    {
        TResultTable t;
        Standard(t);
        TResultsModel m(&t);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Fill(t, {{"/a/", "new", 1}, {"/p/", "gamma", 1}, {"/z/", "last", 1}});
        m.sort(TResultsModel::ColSize, Qt::DescendingOrder);
        Fill(t, {{"/p/", "delta", 2.5}});
        t.DeleteRows({0, 2, 5});
        m.sort(TResultsModel::ColFile, Qt::AscendingOrder);
        t.DeleteRows({0, 1, 2, 3, 4});
        t.DisableControls();
        Fill(t, {{"/b/", "x", 1}});
        t.EnableControls();
        t.Empty();
        QCOMPARE(m.rowCount(), 0);
    }

    void selectionRules()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        g.resize(600, 300);
        g.show();
        TResultsModel* m = g.Model();
        g.ExpandAll();
        g.FocusFirstFileRow();
        const QModelIndex p = m->GroupIndex(0), q = m->GroupIndex(1);
        QCOMPARE(g.currentIndex(), m->index(0, 0, p));
        QCOMPARE(g.SelectedCount(), 1);
        QCOMPARE(t.RecNo(), 1); // the table follows the focused file row

        // Clear-selection with the focus on a file row: the timer selects it again.
        g.DeselectAll();
        QCOMPARE(g.SelectedCount(), 0);
        g.Tmr_SelTimer();
        QCOMPARE(g.SelectedCount(), 1);
        QCOMPARE(g.Footer()->CellText(TResultsModel::ColFile), "4 Fichiers ( 1 sélectionné )");

        // Select-all takes every file row of folded folders too, never a group or footer row.
        g.collapse(q);
        g.SelectAllFiles();
        QCOMPARE(g.SelectedCount(), 4);
        QCOMPARE(g.SelectedTableRows(), QList<int>({1, 2, 3, 0}));
        QVERIFY(!g.selectionModel()->isSelected(p));
        QVERIFY(!g.selectionModel()->isSelected(m->index(3, 0, p)));
        // The focus on a folder row: that row is not selected, its files keep their selection.
        g.selectionModel()->setCurrentIndex(p, QItemSelectionModel::NoUpdate);
        g.Tmr_SelTimer();
        QVERIFY(!g.selectionModel()->isSelected(p));
        QCOMPARE(g.SelectedCount(), 4);
        // Clear-selection with the focus on a folder row moves it to the row after it.
        g.DeselectAll();
        QCOMPARE(g.SelectedCount(), 0);
        QCOMPARE(g.currentIndex().parent(), p);
        QCOMPARE(g.currentIndex().row(), 0);

        // While the window is busy the timer leaves the selection alone.
        bool idle = false;
        g.IsIdle = [&] { return idle; };
        g.Tmr_SelTimer();
        QCOMPARE(g.SelectedCount(), 0);
        idle = true;
        g.Tmr_SelTimer();
        QCOMPARE(g.SelectedCount(), 1);

        // Shift and Ctrl clicks extend the selection.
        g.ExpandAll();
        const QRect first = g.visualRect(m->index(0, 0, p));
        const QRect third = g.visualRect(m->index(2, 0, p));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, third.center());
        QCOMPARE(g.SelectedCount(), 3);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          g.visualRect(m->index(0, 0, q)).center());
        QCOMPARE(g.SelectedCount(), 4);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
        QCOMPARE(g.SelectedCount(), 3);

        // Collapse and expand every folder.
        g.CollapseAll();
        QVERIFY(!g.isExpanded(p) && !g.isExpanded(q));
        g.ExpandAll();
        QVERIFY(g.isExpanded(p) && g.isExpanded(q));
    }

    void windowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("consumed");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "Delete" << true;
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << "Delete" << true;
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << "Search" << false;
        const struct
        {
            Qt::Key Key;
            const char* Action;
        } letters[] = {{Qt::Key_A, "SelectAll"}, {Qt::Key_D, "Move"},    {Qt::Key_E, "Exec"},
                       {Qt::Key_F, "Collapse"},  {Qt::Key_H, "History"}, {Qt::Key_K, "Copy"},
                       {Qt::Key_N, "Rename"},    {Qt::Key_O, "Expand"},  {Qt::Key_R, "Deselect"},
                       {Qt::Key_S, "SaveList"}};
        for (const auto& l : letters)
            QTest::newRow(qPrintable(QStringLiteral("Ctrl+") + QChar(l.Key)))
                << int(l.Key) << ctrl << l.Action << true;
        QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << int(ctrl | Qt::AltModifier) << "SaveList" << true;
        QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << int(ctrl | Qt::ShiftModifier) << "Expand" << true;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "" << false;
        QTest::newRow("S alone") << int(Qt::Key_S) << 0 << "" << false;
        QTest::newRow("F3") << int(Qt::Key_F3) << 0 << "" << false;
        QTest::newRow("F11") << int(Qt::Key_F11) << 0 << "" << false;
    }

    void windowKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        QFETCH(bool, consumed);
        QStringList ran;
        TResultsKeyActions a;
        const std::pair<std::function<void()>*, QString> all[] = {
            {&a.Delete, "Delete"},   {&a.Search, "Search"},     {&a.SelectAll, "SelectAll"},
            {&a.Move, "Move"},       {&a.Exec, "Exec"},         {&a.Collapse, "Collapse"},
            {&a.History, "History"}, {&a.Copy, "Copy"},         {&a.Rename, "Rename"},
            {&a.Expand, "Expand"},   {&a.Deselect, "Deselect"}, {&a.SaveList, "SaveList"}};
        for (const auto& [f, name] : all) {
            const QString n = name;
            *f = [&ran, n] { ran << n; };
        }
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(ResultsKeyDown(&e, a), consumed);
        QCOMPARE(ran, action.isEmpty() ? QStringList() : QStringList{action});
    }

    // The cursor keys go from file to file in both directions, Shift extends the selection over a folder
    // change, Home and End reach the first and the last file; a folded folder is a stop of its own.
    void cursorKeysGoFromFileToFile_data()
    {
        QTest::addColumn<bool>("foldSecond");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QString>("at");   // where the cursor ends: "g<folder>r<row>" or "g<folder>"
        QTest::addColumn<int>("selected"); // file rows selected then
        const auto k = [](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
            return QKeyCombination(mods, key);
        };
        // /p/: alpha, beta, Bravo (rows 0-2, totals row 3); /q/: zeta (row 0, totals row 1).
        QTest::newRow("down over the totals and the next heading")
            << false << QList{k(Qt::Key_Down), k(Qt::Key_Down), k(Qt::Key_Down)} << "g1r0" << 1;
        QTest::newRow("down at the last file stays")
            << false << QList{k(Qt::Key_End), k(Qt::Key_Down)} << "g1r0" << 1;
        QTest::newRow("up back over the heading and the totals")
            << false << QList{k(Qt::Key_End), k(Qt::Key_Up)} << "g0r2" << 1;
        QTest::newRow("up at the first file stays") << false << QList{k(Qt::Key_Up)} << "g0r0" << 1;
        QTest::newRow("shift down across folders extends")
            << false
            << QList{k(Qt::Key_Down, Qt::ShiftModifier), k(Qt::Key_Down, Qt::ShiftModifier),
                     k(Qt::Key_Down, Qt::ShiftModifier)}
            << "g1r0" << 4;
        QTest::newRow("shift up across folders extends")
            << false
            << QList{k(Qt::Key_End), k(Qt::Key_Up, Qt::ShiftModifier), k(Qt::Key_Up, Qt::ShiftModifier)}
            << "g0r1" << 3;
        QTest::newRow("end then home") << false << QList{k(Qt::Key_End), k(Qt::Key_Home)} << "g0r0" << 1;
        // Ctrl moves the cursor and keeps the selection; the row under the cursor joins it.
        QTest::newRow("ctrl end reaches the last file")
            << false << QList{k(Qt::Key_End, Qt::ControlModifier)} << "g1r0" << 2;
        QTest::newRow("page down ends on the last file")
            << false << QList{k(Qt::Key_PageDown), k(Qt::Key_PageDown)} << "g1r0" << 1;
        QTest::newRow("page up ends on the first file")
            << false << QList{k(Qt::Key_End), k(Qt::Key_PageUp), k(Qt::Key_PageUp)} << "g0r0" << 1;
        QTest::newRow("a folded folder is a stop") << true << QList{k(Qt::Key_End)} << "g1" << 0;
        QTest::newRow("down from the last open file to a folded folder")
            << true << QList{k(Qt::Key_Down), k(Qt::Key_Down), k(Qt::Key_Down)} << "g1" << 0;
        QTest::newRow("left goes up to the heading") << false << QList{k(Qt::Key_Left)} << "g0" << 0;
    }
    void cursorKeysGoFromFileToFile()
    {
        QFETCH(bool, foldSecond);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QString, at);
        QFETCH(int, selected);
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        if (foldSecond) g.collapse(m->GroupIndex(1));
        g.FocusFirstFileRow();
        g.Tmr_SelTimer();
        for (const QKeyCombination& key : keys) {
            QTest::keyClick(&g, key.key(), key.keyboardModifiers());
            g.Tmr_SelTimer();
        }
        const QModelIndex c = g.currentIndex();
        QVERIFY(c.isValid());
        const QString where = c.parent().isValid() ? QString("g%1r%2").arg(c.parent().row()).arg(c.row())
                                                   : QString("g%1").arg(c.row());
        QCOMPARE(where, at);
        QCOMPARE(g.SelectedCount(), selected);
    }

    void incrementalSearchOnTheFileName()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        ShowOpen(g);
        g.FocusFirstFileRow(); // alpha
        QTest::keyClick(&g, Qt::Key_B);
        QCOMPARE(t.File(g.FocusedTableRow()), "beta");
        QTest::keyClick(&g, Qt::Key_R); // "br", typed quickly: Bravo, case ignored
        QCOMPARE(t.File(g.FocusedTableRow()), "Bravo");
        QCOMPARE(g.SelectedCount(), 1);
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(&g, Qt::Key_Z); // a new search, into the next folder
        QCOMPARE(t.File(g.FocusedTableRow()), "zeta");
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(&g, Qt::Key_B); // wraps round to the first match
        QCOMPARE(t.File(g.FocusedTableRow()), "beta");
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(&g, Qt::Key_Q); // no match: the focus stays
        QCOMPARE(t.File(g.FocusedTableRow()), "beta");
    }

    void copiesTheSelectedRows()
    {
        TResultTable t;
        Standard(t);
        t.SetDate(0, TResultTable::FCreated, QDate());
        TResultsGrid g(&t);
        g.show();
        g.ExpandAll();
        g.SelectAllFiles();
        g.selectionModel()->select(g.Model()->FileIndex(1),
                                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QTest::keyClick(&g, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 "/p/\tbeta\t1.00\t04/03/2021\t02/01/2020\n/p/\tBravo\t2.00\t04/03/2021\t02/01/2020\n"
                 "/q/\tzeta\t4.00\t04/03/2021\t\n");
    }

    void headerClickSortsFilesWithinFolders()
    {
        TResultTable t;
        Standard(t);
        Fill(t, {{"/q/", "eta", 9}});
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        auto names = [&](int group) {
            QStringList out;
            for (int r = 0; r < m->GroupFileCount(group); ++r)
                out << m->data(m->index(r, 0, m->GroupIndex(group))).toString();
            return out;
        };
        const QPoint size(g.header()->sectionViewportPosition(TResultsModel::ColSize) + 5, 5);
        QTest::mouseClick(g.header()->viewport(), Qt::LeftButton, {}, size);
        QCOMPARE(names(0), QStringList({"beta", "Bravo", "alpha"}));
        QCOMPARE(names(1), QStringList({"zeta", "eta"}));
        QTest::mouseClick(g.header()->viewport(), Qt::LeftButton, {}, size);
        QCOMPARE(names(0), QStringList({"alpha", "Bravo", "beta"}));
        QCOMPARE(m->GroupPath(0), "/p/"); // folders stay in order
        QCOMPARE(g.header()->sortIndicatorSection(), int(TResultsModel::ColSize));
        QCOMPARE(g.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void rightClickAsksForTheMenu()
    {
        TResultTable t;
        TResultsGrid g(&t);
        g.resize(600, 300);
        g.show();
        QSignalSpy spy(&g, &TResultsGrid::ContextMenuWanted);
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, QPoint(20, 10));
        QCOMPARE(spy.count(), 0); // empty list: inert
        Standard(t);
        g.ExpandAll();
        bool idle = false;
        g.IsIdle = [&] { return idle; };
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, QPoint(20, 10));
        QCOMPARE(spy.count(), 0); // busy: inert
        idle = true;
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, QPoint(20, 10));
        QCOMPARE(spy.count(), 1);
    }

    // The keyboard's ways: the menu key and Shift+F10 ask for the menu beside the focused row, Enter on a
    // file row does what a double click does; on a folder row Enter does not open anything.
    void keysAskForTheMenuAndOpenTheFile()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        ShowOpen(g);
        QSignalSpy menu(&g, &TResultsGrid::ContextMenuWanted);
        QSignalSpy opened(&g, &QAbstractItemView::doubleClicked);
        g.FocusFirstFileRow();
        const QRect row = g.visualRect(g.currentIndex());
        QTest::keyClick(&g, Qt::Key_Menu);
        QTest::keyClick(&g, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(menu.count(), 2);
        for (const auto& call : menu) {
            const QPoint at = g.viewport()->mapFromGlobal(call.at(0).toPoint());
            QVERIFY(at.y() >= row.top() && at.y() <= row.bottom() + 1);
        }
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toModelIndex(), g.currentIndex());
        QCOMPARE(g.Model()->TableRow(g.currentIndex()), g.FocusedTableRow());

        g.setCurrentIndex(g.Model()->GroupIndex(0));
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        bool idle = false;
        g.IsIdle = [&] { return idle; };
        g.FocusFirstFileRow();
        QTest::keyClick(&g, Qt::Key_Menu);
        QTest::keyClick(&g, Qt::Key_Enter);
        QCOMPARE(menu.count(), 2);
        QCOMPARE(opened.count(), 1);
    }

    void footerFollowsTheColumns()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        g.show();
        for (const QSize size : {QSize(600, 300), QSize(900, 400)}) {
            g.resize(size);
            QApplication::processEvents();
            TGridFooter* f = g.Footer();
            QVERIFY(f->isVisible());
            QCOMPARE(f->geometry().top(), g.viewport()->geometry().bottom() + 1);
            for (int c = 0; c < TResultsModel::ColCount; ++c) {
                QCOMPARE(f->CellRect(c).left(), g.header()->sectionViewportPosition(c));
                QCOMPARE(f->CellRect(c).width(), g.header()->sectionSize(c));
            }
            QCOMPARE(g.header()->sectionSize(TResultsModel::ColSize), 90);
            QCOMPARE(g.header()->sectionSize(TResultsModel::ColCreated), 80);
            QVERIFY(g.header()->sectionSize(TResultsModel::ColFile) >= 195);
        }
        QCOMPARE(g.Footer()->CellText(TResultsModel::ColSize), "10.00");
        QCOMPARE(g.Footer()->CellText(TResultsModel::ColFile), "4 Fichiers ( 0 sélectionné )");
    }

    void rowsLookAndHeaderRule()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        TResultsViewModel::TColors colors;
        colors.GroupRow = QColor(10, 200, 30);
        colors.AlternateRow = QColor(250, 240, 200);
        g.SetColors(colors);
        ShowOpen(g);
        TResultsViewModel* m = g.Model();
        const QModelIndex p = m->GroupIndex(0), q = m->GroupIndex(1);
        // Alternate rows within a folder of three; a lone file keeps the normal background.
        QCOMPARE(m->data(m->index(0, 0, p), Qt::BackgroundRole).value<QColor>(), colors.AlternateRow);
        QVERIFY(!m->data(m->index(1, 0, p), Qt::BackgroundRole).isValid());
        QCOMPARE(m->data(m->index(2, 0, p), Qt::BackgroundRole).value<QColor>(), colors.AlternateRow);
        QVERIFY(!m->data(m->index(0, 0, q), Qt::BackgroundRole).isValid());
        // Footer rows: dark red on very light yellow under the name and the size.
        const QModelIndex footer = m->index(3, TResultsModel::ColSize, p);
        QCOMPARE(m->data(footer, Qt::ForegroundRole).value<QColor>(), QColor(213, 0, 0));
        QCOMPARE(m->data(footer, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 240));
        QCOMPARE(m->data(m->index(0, TResultsModel::ColSize, p), Qt::ForegroundRole).value<QColor>(),
                 QColor(0, 0, 111));
        // The group row is painted across the row in the group colour.
        g.clearSelection();
        g.setCurrentIndex(QModelIndex());
        const QImage shot = g.viewport()->grab().toImage();
        const QRect groupRow = g.visualRect(p);
        QCOMPARE(QColor(shot.pixel(g.viewport()->width() - 10, groupRow.center().y())), colors.GroupRow);
        // Bold file-name header for anything but a fresh search result.
        QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        g.SetFileCaption(QStringLiteral(" Fichiers trouvés avant abandon"));
        QVERIFY(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QVERIFY(!m->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        g.SetFileCaption(QStringLiteral(" Fichiers trouvés"));
        QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        // A caption too long for its column gives way with "...", bold or not, and fits in bold.
        const QString longCaption = u' ' + QStringLiteral("Résultat des photos de vacances ").repeated(8);
        g.SetFileCaption(longCaption);
        const QString shown = g.ShownFileCaption();
        QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < longCaption.size(), qPrintable(shown));
        const QFont bold = m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>();
        QVERIFY(bold.bold());
        QVERIFY(QFontMetrics(bold).horizontalAdvance(shown) <= g.header()->sectionSize(0));
        g.SetFileCaption(QStringLiteral(" Fichiers trouvés"));
        QCOMPARE(g.ShownFileCaption(), QStringLiteral(" Fichiers trouvés"));
    }

    void bulkDeleteKeepsFoldedFoldersAndFocus()
    {
        TResultTable t;
        for (int i = 0; i < 30; ++i)
            Fill(t, {{QStringLiteral("/f%1/").arg(i % 3),
                      QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')), 1}});
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        g.collapse(m->GroupIndex(2));
        const int keep = 27; // in /f0/ (focusing a row opens its folder)
        g.selectionModel()->setCurrentIndex(m->FileIndex(keep), QItemSelectionModel::ClearAndSelect);
        const qint64 rec = t.RecId(keep);
        t.DeleteRows({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}); // many ranges: the table resets its views
        QCOMPARE(m->FileCount(), 19);
        QVERIFY(g.isExpanded(m->GroupIndex(0)));
        QVERIFY(g.isExpanded(m->GroupIndex(1)));
        QVERIFY(!g.isExpanded(m->GroupIndex(2)));
        QCOMPARE(t.RecId(g.FocusedTableRow()), rec);
        QCOMPARE(g.Footer()->CellText(TResultsModel::ColFile), "19 Fichiers ( 0 sélectionné )");
    }

    // A folded folder keeps its count and size in sight on its heading; an open one shows them on its
    // totals row only. The heading is drawn with them.
    void foldedFolderShowsItsTotals()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        const QModelIndex p = m->GroupIndex(0);
        QCOMPARE(m->GroupPath(0), "/p/");
        QVERIFY(g.FoldedTotals(p).isEmpty());
        QVERIFY(g.FoldedTotals(m->FileIndex(1)).isEmpty());
        // Right of the folding mark, which changes anyway.
        const QRect heading(g.indentation() + 1, g.visualRect(p).y(),
                            g.viewport()->width() - g.indentation() - 1, g.visualRect(p).height());
        const QImage open = g.viewport()->grab(heading).toImage();
        g.collapse(p);
        QCOMPARE(g.FoldedTotals(p), QStringList({"3 Fichier(s)", "6.00"}));
        QVERIFY(g.viewport()->grab(heading).toImage() != open);
        g.CollapseAll();
        QCOMPARE(g.FoldedTotals(m->GroupIndex(1)), QStringList({"1 Fichier(s)", "4.00"}));
    }

    void focusingTheFirstFileShowsTheListFromItsTop()
    {
        // Seen from the end and scrolled sideways, a long list comes back to its first folder at the top,
        // with the folder's first file focused and selected.
        TResultTable t;
        FillFolders(t, 30, 5);
        TResultsGrid g(&t);
        ShowOpen(g);
        g.header()->resizeSection(TResultsModel::ColSize, 2000);
        TResultsModel* m = g.Model();
        QTRY_VERIFY(g.horizontalScrollBar()->maximum() > 0);
        g.scrollToBottom();
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QVERIFY(g.verticalScrollBar()->value() > 0);
        QVERIFY(g.horizontalScrollBar()->value() > 0);
        g.FocusFirstFileRow();
        QCOMPARE(g.currentIndex(), m->index(0, 0, m->GroupIndex(0)));
        QCOMPARE(g.SelectedCount(), 1);
        QCOMPARE(g.verticalScrollBar()->value(), 0);
        QCOMPARE(g.horizontalScrollBar()->value(), 0);
        QCOMPARE(g.visualRect(m->GroupIndex(0)).top(), 0);
    }

    void aNewListTakesNothingOfTheOldOne()
    {
        // A table emptied for a new list (a search, a list read): the folding and focus of the old list
        // are not put back when the table returns; the caller opens and focuses the new list itself.
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        g.collapse(m->GroupIndex(0));
        g.selectionModel()->setCurrentIndex(m->FileIndex(0), QItemSelectionModel::ClearAndSelect);
        t.Empty();
        g.ForgetLayout();
        t.DisableControls();
        Standard(t);
        t.EnableControls();
        QVERIFY(!g.isExpanded(m->GroupIndex(0)));
        QVERIFY(!g.isExpanded(m->GroupIndex(1)));
        g.ExpandAll();
        g.FocusFirstFileRow();
        QVERIFY(g.isExpanded(m->GroupIndex(0)));
        QVERIFY(g.isExpanded(m->GroupIndex(1)));
        QCOMPARE(g.FocusedTableRow(), 1); // /p/alpha
    }

    void rowsAndFooterFollowTheFontMetrics()
    {
        // Descenders and underscores need the font's full height (ascent + descent), at any screen
        // resolution: the group rows and the file rows use different fonts.
        TResultTable t;
        Fill(t, {{"/g_p/", "jpg_gyp_q", 1}, {"/g_p/", "p_g", 2}});
        TResultsGrid g(&t);
        ShowOpen(g);
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        TResultsModel* m = g.Model();
        const QModelIndex group = m->GroupIndex(0);
        const QModelIndex file = m->FileIndex(0);
        for (const QModelIndex& idx : {group, file}) {
            const QFont font = m->data(idx, Qt::FontRole).value<QFont>();
            const QFontMetrics fm(font, &g);
            QVERIFY2(
                g.visualRect(idx).height() >= fm.height() + 2,
                qPrintable(QStringLiteral("%1 < %2 + 2").arg(g.visualRect(idx).height()).arg(fm.height())));
        }
        QVERIFY(g.Footer()->height() >= QFontMetrics(g.Footer()->font()).height() + 2);
        // The larger of the two fonts decides (a point size and a pixel size scale apart).
        QCOMPARE(g.visualRect(file).height(), g.visualRect(group).height());
    }

    void footerTextsFitAtTheMinimumWidth()
    {
        TResultTable t;
        Fill(t, {{"/a/", "x", 25344715.25}, {"/a/", "y", 999999999.5}});
        TResultsGrid g(&t);
        g.resize(g.minimumWidth(), 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        TGridFooter* f = g.Footer();
        const QFontMetrics fm = f->fontMetrics();
        // The total size (a number) is never cut, and the file cell has room for millions of files.
        QVERIFY2(f->CellRect(TResultsModel::ColSize).width() >=
                     fm.horizontalAdvance(f->CellText(TResultsModel::ColSize)) + 8,
                 qPrintable(f->CellText(TResultsModel::ColSize)));
        QVERIFY(f->CellRect(TResultsModel::ColFile).width() >=
                fm.horizontalAdvance(TResultsModel::GridFooterText(9999999, 9999999)) + 8);
        // Every header caption fits too.
        for (int c = 0; c < TResultsModel::ColCount; ++c)
            QVERIFY2(g.header()->sectionSize(c) >= g.header()->sectionSizeHint(c),
                     qPrintable(QString::number(c)));
    }

    // Removing the rows of a folder while its group row has the focus moves the focus to the next row in
    // tree order; removing every row leaves nothing focused.
    void removingRowsMovesFocusOffAGroupRow()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        const int p = m->GroupPath(0) == "/p/" ? 0 : 1;
        g.selectionModel()->setCurrentIndex(m->GroupIndex(p), QItemSelectionModel::NoUpdate);
        g.RemoveTableRows({1, 2}); // alpha and beta of /p/: Bravo stays
        QVERIFY(g.IsFileRow(g.currentIndex()));
        QCOMPARE(t.File(g.FocusedTableRow()), QString("Bravo"));
        g.selectionModel()->setCurrentIndex(m->GroupIndex(0), QItemSelectionModel::NoUpdate);
        QVERIFY(g.IsGroupRow(g.currentIndex()));
        g.RemoveTableRows({0, 1});
        QCOMPARE(t.RecordCount(), 0);
        QCOMPARE(g.FocusedTableRow(), -1);
    }

    // The rows are laid out from the folders alone: folding one moves the rows below it up, and the
    // mouse, the scroll bar and the keys find the rows where they are drawn.
    void foldingMovesTheRowsBelow()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        const QModelIndex p = m->GroupIndex(0), q = m->GroupIndex(1);
        const QRect heading = g.visualRect(p);
        const QModelIndex zeta = m->index(0, 0, q);
        QCOMPARE(g.visualRect(q).top(), heading.top() + 5 * heading.height()); // 3 files and the totals

        // A click on the folding mark folds /p/ and leaves the selection alone.
        const QPoint mark(g.indentation() / 2, heading.center().y());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, mark);
        QVERIFY(!g.isExpanded(p));
        QCOMPARE(g.SelectedCount(), 0);
        QVERIFY(!g.visualRect(m->index(0, 0, p)).isValid());
        QCOMPARE(g.visualRect(q).top(), heading.top() + heading.height());
        QCOMPARE(g.indexAt(g.visualRect(zeta).center()), zeta);
        QCOMPARE(g.indexBelow(p), q);
        QCOMPARE(g.indexAbove(q), p);
        // A click on the file below selects that file, not one of the folded folder.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(zeta).center());
        QCOMPARE(g.SelectedTableRows(), QList<int>({0}));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, mark);
        QVERIFY(g.isExpanded(p));
        QCOMPARE(g.indexAt(g.visualRect(zeta).center()), zeta);

        // On a heading, - folds and + opens; Right goes from an open heading to its first file.
        g.setFocus();
        g.selectionModel()->setCurrentIndex(q, QItemSelectionModel::NoUpdate);
        QTest::keyClick(&g, Qt::Key_Minus);
        QVERIFY(!g.isExpanded(q));
        QTest::keyClick(&g, Qt::Key_Plus);
        QVERIFY(g.isExpanded(q));
        QTest::keyClick(&g, Qt::Key_Right);
        QCOMPARE(g.currentIndex(), zeta);
        QTest::keyClick(&g, Qt::Key_Left);
        QCOMPARE(g.currentIndex(), q);
        QTest::keyClick(&g, Qt::Key_Left);
        QVERIFY(!g.isExpanded(q));
        QTest::keyClick(&g, Qt::Key_Right);
        QVERIFY(g.isExpanded(q));
        // Where there is no folder to go into or out of, Right and Left move a wide list sideways.
        g.header()->resizeSection(TResultsModel::ColSize, 2000);
        QTRY_VERIFY(g.horizontalScrollBar()->maximum() > 0);
        g.selectionModel()->setCurrentIndex(zeta, QItemSelectionModel::NoUpdate);
        g.horizontalScrollBar()->setValue(0);
        QTest::keyClick(&g, Qt::Key_Right);
        QVERIFY(g.horizontalScrollBar()->value() > 0);
        QCOMPARE(g.currentIndex(), zeta);
        g.collapse(q);
        g.selectionModel()->setCurrentIndex(q, QItemSelectionModel::NoUpdate);
        const int far = g.horizontalScrollBar()->maximum();
        g.horizontalScrollBar()->setValue(far);
        QTest::keyClick(&g, Qt::Key_Left);
        QVERIFY(g.horizontalScrollBar()->value() < far);
        QCOMPARE(g.currentIndex(), q);
        g.header()->resizeSection(TResultsModel::ColSize, 90);
        g.expand(q);

        // A focused file of a folded folder is brought into sight: its folder opens.
        g.collapse(p);
        g.setCurrentIndex(m->index(2, 0, p));
        QVERIFY(g.isExpanded(p));
        QVERIFY(g.viewport()->rect().contains(g.visualRect(m->index(2, 0, p))));

        // A folder that comes into the shown list comes folded, and the others keep their folding, also
        // when it goes again.
        g.collapse(q);
        Fill(t, {{"/a/", "new", 1}});
        QCOMPARE(m->GroupPath(0), "/a/");
        QVERIFY(!g.isExpanded(m->GroupIndex(0)));
        QVERIFY(g.isExpanded(m->GroupIndex(1)));
        QVERIFY(!g.isExpanded(m->GroupIndex(2)));
        QCOMPARE(g.visualRect(m->GroupIndex(1)).top(), heading.top() + heading.height());
        t.DeleteRows({t.RecordCount() - 1});
        QCOMPARE(m->GroupPath(0), "/p/");
        QVERIFY(g.isExpanded(m->GroupIndex(0)));
        QVERIFY(!g.isExpanded(m->GroupIndex(1)));
        QCOMPARE(g.visualRect(m->GroupIndex(1)).top(), heading.top() + 5 * heading.height());
    }

    // A long list scrolls row by row: the last row can be brought to the bottom of the area and the
    // rows there are the ones the mouse finds.
    void aLongListScrollsToItsLastRow()
    {
        TResultTable t;
        FillFolders(t, 40, 3);
        TResultsGrid g(&t);
        ShowOpen(g);
        TResultsModel* m = g.Model();
        g.collapse(m->GroupIndex(5));
        const QModelIndex lastTotals = m->index(3, 0, m->GroupIndex(39));
        const int rows = 39 * 5 + 1;
        const int h = g.visualRect(m->GroupIndex(0)).height();
        QCOMPARE(g.verticalScrollBar()->maximum(), rows - g.viewport()->height() / h);
        g.scrollToBottom();
        const QRect last = g.visualRect(lastTotals);
        QVERIFY(g.viewport()->rect().contains(last));
        QVERIFY(last.bottom() + h > g.viewport()->height());
        QCOMPARE(g.indexAt(last.center()), lastTotals);
        g.scrollTo(m->index(0, 0, m->GroupIndex(6)), QAbstractItemView::PositionAtTop);
        QCOMPARE(g.indexAt(QPoint(100, 1)), m->index(0, 0, m->GroupIndex(6)));
    }

    void selectedFilesDragOutAsFileUrls()
    {
        TResultTable t;
        Standard(t);
        TResultsGrid g(&t);
        g.show();
        g.ExpandAll();
        TResultsModel* m = g.Model();
        QVERIFY(g.dragEnabled());
        QVERIFY(m->flags(m->FileIndex(0)) & Qt::ItemIsDragEnabled);
        QVERIFY(!(m->flags(m->GroupIndex(0)) & Qt::ItemIsDragEnabled));
        // Two files of /p/ selected (every cell of their rows), a folder row among them.
        g.selectionModel()->select(m->FileIndex(1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        g.selectionModel()->select(m->FileIndex(3), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QModelIndexList cells = g.selectionModel()->selectedIndexes();
        cells << m->GroupIndex(0);
        std::unique_ptr<QMimeData> mime(m->mimeData(cells));
        QVERIFY(mime);
        QCOMPARE(mime->urls(),
                 (QList<QUrl>{QUrl::fromLocalFile("/p/alpha"), QUrl::fromLocalFile("/p/Bravo")}));
        QVERIFY(m->supportedDragActions() & Qt::CopyAction);
        QVERIFY(m->mimeTypes().contains("text/uri-list"));
    }
};

QTEST_MAIN(TestResultsGrid)
#include "tst_results_grid.moc"
