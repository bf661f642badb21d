// What screen readers see of the results list and of the thumbnails view: a child per row shown, in the
// list's order, each named by its cells, following the folding, the selection and the current row.
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "ThumbsView.h"
#include "ViewAccess.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two folders: /p/ with three files, /q/ with one.
void Standard(TResultTable& t)
{
    const QList<std::pair<QString, QString>> rows = {
        {"/q/", "zeta"}, {"/p/", "alpha"}, {"/p/", "beta"}, {"/p/", "Bravo"}};
    for (const auto& [path, file] : rows)
        t.AppendFile(path, file, 2, QDate(2020, 1, 2), QDate(2021, 3, 4));
}

// The names of the rows among the children of a view (its own widgets left out).
QStringList ChildNames(QAccessibleInterface* view)
{
    QStringList names;
    for (int i = 0; i < view->childCount(); ++i) {
        const QAccessible::Role role = view->child(i)->role();
        if (role == QAccessible::TreeItem || role == QAccessible::ListItem)
            names << view->child(i)->text(QAccessible::Name);
    }
    return names;
}

} // namespace

class TestViewAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallViewAccess(); }

    // The list is a tree of the rows it shows; the thumbnails view a list of the same rows.
    void RowsAreChildrenNamedByTheirCells_data()
    {
        QTest::addColumn<bool>("thumbs");
        QTest::newRow("list") << false;
        QTest::newRow("thumbnails") << true;
    }
    void RowsAreChildrenNamedByTheirCells()
    {
        QFETCH(bool, thumbs);
        QTemporaryDir cache;
        TResultTable t;
        Standard(t);
        TResultsGrid list(&t);
        list.resize(600, 300);
        list.show();
        list.ExpandAll();
        TThumbsView view(&list, cache.path(), &list); // over the list, as in the window
        view.resize(600, 300);
        if (thumbs) view.show();
        QAbstractItemView* shown = thumbs ? static_cast<QAbstractItemView*>(&view) : &list;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(a);
        QCOMPARE(a->role(), thumbs ? QAccessible::List : QAccessible::Tree);
        // Per folder: heading, files, totals row; then the view's own widgets.
        const int widgets = a->childCount() - (1 + 3 + 1) - (1 + 1 + 1);
        QVERIFY(widgets >= 0);
        const QStringList names = ChildNames(a);
        QVERIFY2(names[0].contains("/p/"), qPrintable(names[0]));
        QVERIFY2(names[1].startsWith("alpha, "), qPrintable(names[1]));
        QVERIFY2(names[1].contains("2.00"), qPrintable(names[1]));
        QVERIFY2(names[5].contains("/q/"), qPrintable(names[5]));
        QVERIFY2(names[6].startsWith("zeta"), qPrintable(names[6]));
        for (const QString& n : names)
            QVERIFY2(!n.trimmed().isEmpty(), qPrintable(names.join(" | ")));
        QCOMPARE(names.size(), (1 + 3 + 1) + (1 + 1 + 1));
        for (int i = 0; i < names.size(); ++i) {
            QAccessibleInterface* row = a->child(i);
            QCOMPARE(row->role(), thumbs ? QAccessible::ListItem : QAccessible::TreeItem);
            QCOMPARE(row->parent()->object(), shown);
            QCOMPARE(a->indexOfChild(row), i);
        }
        // The thumbnails view, a child widget of the list, is reached from the list too.
        QAccessibleInterface* listAccess = QAccessible::queryAccessibleInterface(&list);
        bool viewReached = false;
        for (int i = 0; i < listAccess->childCount(); ++i)
            viewReached = viewReached || listAccess->child(i)->object() == &view;
        QVERIFY(viewReached);

        // A file row on screen has its place, and the point in its middle is that row.
        QAccessibleInterface* alpha = a->child(1);
        QVERIFY(!alpha->state().invisible);
        const QRect r = alpha->rect();
        QVERIFY(r.isValid());
        QCOMPARE(a->childAt(r.center().x(), r.center().y()), alpha);

        // Folding the first folder leaves its heading, which says it is folded.
        list.collapse(list.Model()->GroupIndex(0));
        QCOMPARE(a->childCount() - widgets, 1 + 1 + 2);
        QVERIFY(a->child(0)->state().collapsed);
        QVERIFY(a->child(1)->state().expanded);
        QVERIFY2(a->child(2)->text(QAccessible::Name).startsWith("zeta"),
                 qPrintable(a->child(2)->text(QAccessible::Name)));

        // Selection and the current row show in the states.
        const QModelIndex zeta = list.Model()->index(0, 0, list.Model()->GroupIndex(1));
        shown->setFocus();
        list.setCurrentIndex(zeta);
        list.selectionModel()->select(zeta, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(a->child(2)->state().selected);
        QVERIFY(a->child(2)->state().active);
        QVERIFY(!a->child(1)->state().selected);

        // Rows that go are no longer children; an emptied list has none.
        t.DeleteRows({0});
        QCOMPARE(a->childCount() - widgets, 1);
        t.Empty();
        QCOMPARE(a->childCount() - widgets, 0);
    }
};

QTEST_MAIN(TestViewAccess)
#include "tst_viewaccess.moc"
