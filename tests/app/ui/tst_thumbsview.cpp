// The thumbnails view over the results list: the list's order and folding, the shared selection and
// keys, thumbnails, icons and broken images, removed rows, the size steps, what stays decoded, and the
// switch with its remembered choice.
#include "IniFile.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "ThumbCache.h"
#include "ThumbsChoice.h"
#include "ThumbsRun.h"
#include "ThumbsView.h"

#include "TestImages.h"
#include "TestRaw.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestImages;

namespace {

struct TFixture
{
    QTemporaryDir Tmp;
    QString A, B; // two folders of files
    TResultTable Table;

    // Folder a/: three JPEGs, a text file, a cut JPEG; folder b/: `extra` PNGs.
    explicit TFixture(int extra = 2)
    {
        A = Tmp.path() + "/a/";
        B = Tmp.path() + "/b/";
        QDir().mkpath(A);
        QDir().mkpath(B);
        const QByteArray jpeg = Encoded(Halves(320, 240), "jpeg");
        for (const char* n : {"p1.jpg", "p2.jpg", "p3.jpg"})
            Add(A, n, jpeg);
        Add(A, "notes.txt", "text");
        Add(A, "cut.jpg", jpeg.left(jpeg.size() / 2));
        for (int i = 0; i < extra; ++i)
            Add(B, QString("q%1.png").arg(i, 3, 10, QLatin1Char('0')), Encoded(Halves(64, 48), "png"));
    }
    void Add(const QString& dir, const QString& name, const QByteArray& bytes)
    {
        QVERIFY(WriteBytes(dir + name, bytes));
        Table.AppendFile(dir, name, bytes.size() / 1024.0, QDate(2020, 1, 2), QDate(2021, 3, 4));
    }
};

QModelIndex FileIndex(TResultsGrid& list, int group, int pos)
{
    return list.Model()->index(pos, 0, list.Model()->GroupIndex(group));
}

void Settle(TThumbsView& view)
{
    QSignalSpy settled(&view, &TThumbsView::ThumbsSettled);
    for (int i = 0; i < 100 && (view.PendingCount() > 0 || !view.LastWanted().isEmpty()); ++i) {
        settled.wait(200);
        if (view.PendingCount() == 0) break;
    }
    QTest::qWait(50);
}

} // namespace

// The list of the fixture's table, all folders open, and the thumbnails view over it, both shown.
struct TShownViews
{
    TShownViews(TFixture& f, QSize listSize, QSize viewSize, const QString& cache = QString())
        : List(&f.Table), View(&List, cache.isEmpty() ? f.Tmp.path() + "/cache" : cache)
    {
        List.resize(listSize);
        List.show();
        List.ExpandAll();
        View.resize(viewSize);
        View.show();
    }
    TResultsGrid List;
    TThumbsView View;
};

class TestThumbsView : public QObject
{
    Q_OBJECT

private slots:
    void CellsFollowTheListOrderAndFolding()
    {
        TFixture f;
        TShownViews views(f, QSize(700, 500), QSize(700, 500));
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Every file's cell gives back its row; cells go left to right in the list's order.
        QRect previous;
        for (int g = 0; g < 2; ++g)
            for (int pos = 0; pos < list.Model()->GroupFileCount(g); ++pos) {
                const QModelIndex index = FileIndex(list, g, pos);
                const QRect r = view.visualRect(index);
                QVERIFY(r.isValid());
                QCOMPARE(view.indexAt(r.center()), index);
                if (pos > 0) QVERIFY(r.left() > previous.left() || r.top() > previous.top());
                previous = r;
            }
        const QModelIndex groupA = list.Model()->GroupIndex(0);
        QCOMPARE(view.indexAt(view.visualRect(groupA).center()), groupA);
        // Folded in the list: no cells in the view, the next folder's heading moves up.
        const int headingB = view.visualRect(list.Model()->GroupIndex(1)).top();
        list.collapse(groupA);
        QVERIFY(!view.visualRect(FileIndex(list, 0, 0)).isValid());
        QVERIFY(view.visualRect(list.Model()->GroupIndex(1)).top() < headingB);
        // A click on the heading in the view opens it in the list.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(groupA).center());
        QVERIFY(list.isExpanded(groupA));
        QVERIFY(view.visualRect(FileIndex(list, 0, 0)).isValid());
    }

    void SelectionFocusAndKeysAreShared()
    {
        TFixture f(6);
        TShownViews views(f, QSize(400, 600), QSize(3 * 144 + 20, 600)); // three columns at 128 pixels
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.selectionModel(), list.selectionModel());
        view.setFocus();
        // A click selects the file in the list as well.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(FileIndex(list, 0, 1)).center());
        QCOMPARE(list.FocusedTableRow(), list.Model()->TableRow(FileIndex(list, 0, 1)));
        QCOMPARE(list.SelectedTableRows(), QList<int>{list.FocusedTableRow()});
        // Right: the next file; Down: a row of the grid further (3 columns); Down past the folder: the
        // next folder's first row.
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.currentIndex(), FileIndex(list, 0, 2));
        QTest::keyClick(&view, Qt::Key_Left);
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.currentIndex(), FileIndex(list, 0, 4));
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.currentIndex(), FileIndex(list, 1, 1));
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.currentIndex(), FileIndex(list, 0, 4));
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(view.currentIndex(), FileIndex(list, 1, 5));
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(view.currentIndex(), FileIndex(list, 0, 0));
        // Shift extends the selection, seen by the list's handlers.
        QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(list.SelectedCount(), 3);
        // A selection made by the list shows in the view.
        list.SelectAllFiles();
        QVERIFY(view.selectionModel()->isSelected(FileIndex(list, 1, 5)));
        // Enter and a double click on a file ask for the preview; the right button for the menu.
        QSignalSpy dbl(&view, &QAbstractItemView::doubleClicked);
        QSignalSpy menu(&view, &TThumbsView::ContextMenuWanted);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(dbl.count(), 1);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {},
                           view.visualRect(FileIndex(list, 0, 2)).center());
        QCOMPARE(dbl.count(), 2);
        QCOMPARE(dbl.last().at(0).toModelIndex(), FileIndex(list, 0, 2));
        QTest::mouseClick(view.viewport(), Qt::RightButton, {},
                          view.visualRect(FileIndex(list, 0, 0)).center());
        QCOMPARE(menu.count(), 1);
        // Not idle: neither.
        view.IsIdle = [] { return false; };
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::mouseClick(view.viewport(), Qt::RightButton, {},
                          view.visualRect(FileIndex(list, 0, 0)).center());
        QCOMPARE(dbl.count(), 2);
        QCOMPARE(menu.count(), 1);
    }

    void ThumbnailsIconsAndBrokenImages()
    {
        TFixture f;
        const QString cache = f.Tmp.path() + "/cache";
        TShownViews views(f, QSize(700, 500), QSize(700, 500), cache);
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Settle(view);
        auto kindOf = [&](const QString& name) {
            for (int g = 0; g < 2; ++g)
                for (int pos = 0; pos < list.Model()->GroupFileCount(g); ++pos)
                    if (view.FilePath(FileIndex(list, g, pos)).endsWith("/" + name))
                        return view.CellKind(FileIndex(list, g, pos));
            return TThumbsView::TCellKind(-1);
        };
        QCOMPARE(kindOf("p1.jpg"), TThumbsView::tkImage);
        QCOMPARE(kindOf("q000.png"), TThumbsView::tkImage);
        QCOMPARE(kindOf("notes.txt"), TThumbsView::tkIcon);
        QCOMPARE(kindOf("cut.jpg"), TThumbsView::tkBroken);
        // Made into the cache given, at the size shown; nothing written beside the photos.
        QCOMPARE(TThumbCache(cache).Lookup(ThumbSourceOf(f.A + "p1.jpg"), 128).State, tsValid);
        QCOMPARE(QDir(f.A).entryList(QDir::Files).size(), 5);
        // The painted cell holds the thumbnail (left red, right blue).
        const QImage shot = view.viewport()->grab().toImage();
        const QRect cell = view.visualRect(FileIndex(list, 0, 1));
        const QColor left = shot.pixelColor(cell.left() + 8 + 20, cell.top() + 8 + 48);
        const QColor right = shot.pixelColor(cell.left() + 8 + 108, cell.top() + 8 + 48);
        QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
        QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    }

    void RawFilesShowTheirPreviewOrTheBrokenIcon()
    {
        TFixture f(0);
        // A camera raw file whose embedded preview is red over blue, turned a quarter clockwise by the
        // file's orientation (red on the right); the same file with a preview of noise.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 255));
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 400; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        TestRaw::TDngParts parts;
        parts.Jpeg = Encoded(picture, "jpeg", 92);
        parts.JpegSize = picture.size();
        parts.Orientation = 6;
        f.Add(f.B, "good.dng", TestRaw::Dng(parts));
        parts.Jpeg = parts.Jpeg.left(2) + QByteArray(parts.Jpeg.size() - 4, '\x5a') + parts.Jpeg.right(2);
        f.Add(f.B, "noise.dng", TestRaw::Dng(parts));
        const QString cache = f.Tmp.path() + "/cache";
        TShownViews views(f, QSize(700, 500), QSize(700, 500), cache);
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Settle(view);
        const int b = list.Model()->GroupCount() - 1;
        QCOMPARE(list.Model()->GroupFileCount(b), 2);
        const QModelIndex good = FileIndex(list, b, 0), noise = FileIndex(list, b, 1);
        QVERIFY(view.FilePath(good).endsWith("/good.dng"));
        QCOMPARE(view.CellKind(good), TThumbsView::tkImage);
        QCOMPARE(view.CellKind(noise), TThumbsView::tkBroken);
        QVERIFY(QFile::exists(TThumbCache(cache).FailPath(ThumbSourceOf(view.FilePath(noise)))));
        // The cell shows the preview turned: 96 x 128, red on the right, blue on the left.
        const QImage shot = view.viewport()->grab().toImage();
        const QRect cell = view.visualRect(good);
        const QColor left = shot.pixelColor(cell.left() + 8 + 16 + 10, cell.top() + 8 + 64);
        const QColor right = shot.pixelColor(cell.left() + 8 + 16 + 86, cell.top() + 8 + 64);
        QVERIFY2(left.blue() > 200 && left.red() < 60, qPrintable(left.name()));
        QVERIFY2(right.red() > 200 && right.blue() < 60, qPrintable(right.name()));
    }

    void RemovedRowsLeaveBothViews()
    {
        TFixture f;
        TShownViews views(f, QSize(700, 500), QSize(700, 500));
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Settle(view);
        const QString gone = view.FilePath(FileIndex(list, 0, 1));
        const QString next = view.FilePath(FileIndex(list, 0, 2));
        list.RemoveTableRows({list.Model()->TableRow(FileIndex(list, 0, 1))});
        QCOMPARE(list.Model()->GroupFileCount(0), 4);
        QCOMPARE(view.FilePath(FileIndex(list, 0, 1)), next);
        QCOMPARE(view.indexAt(view.visualRect(FileIndex(list, 0, 1)).center()), FileIndex(list, 0, 1));
        for (int pos = 0; pos < 4; ++pos)
            QVERIFY(view.FilePath(FileIndex(list, 0, pos)) != gone);
        // A whole folder removed: its heading goes too, and painting holds.
        QList<int> rows;
        for (int pos = 0; pos < list.Model()->GroupFileCount(1); ++pos)
            rows << list.Model()->TableRow(FileIndex(list, 1, pos));
        list.RemoveTableRows(rows);
        QCOMPARE(list.Model()->GroupCount(), 1);
        view.viewport()->repaint();
        QVERIFY(!view.indexAt(QPoint(10, view.viewport()->height() - 5)).isValid());
    }

    void SizeStepsWithWheelAndKeys()
    {
        TFixture f;
        TShownViews views(f, QSize(700, 500), QSize(900, 700));
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy changed(&view, &TThumbsView::ThumbPixelsChanged);
        const QPoint at = view.viewport()->rect().center();
        auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
            QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          mods, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &e);
        };
        wheel(120, Qt::ControlModifier);
        QCOMPARE(view.ThumbPixels(), 256);
        wheel(120, Qt::ControlModifier);
        wheel(120, Qt::ControlModifier);
        QCOMPARE(view.ThumbPixels(), 512);
        QCOMPARE(changed.count(), 2);
        QTest::keyClick(&view, Qt::Key_Minus);
        QCOMPARE(view.ThumbPixels(), 256);
        QTest::keyClick(&view, Qt::Key_Minus);
        QTest::keyClick(&view, Qt::Key_Minus);
        QCOMPARE(view.ThumbPixels(), 128);
        QTest::keyClick(&view, Qt::Key_Plus);
        QCOMPARE(view.ThumbPixels(), 256);
        // The cells follow the size; the thumbnails are made at the cache's size.
        QCOMPARE(view.visualRect(FileIndex(list, 0, 0)).width(), 256 + 16);
        Settle(view);
        QCOMPARE(TThumbCache(f.Tmp.path() + "/cache").Lookup(ThumbSourceOf(f.A + "p2.jpg"), 256).State,
                 tsValid);
        // A wheel without Ctrl scrolls and keeps the size.
        wheel(-120, Qt::NoModifier);
        QCOMPARE(view.ThumbPixels(), 256);
    }

    void PlusAndMinusFoldOnAHeadingAsInTheList_data()
    {
        QTest::addColumn<bool>("onHeading"); // the current row: folder a/'s heading, or its first file
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("openAfter");
        QTest::addColumn<int>("pixelsAfter"); // from 256
        const int none = Qt::NoModifier, pad = Qt::KeypadModifier, shift = Qt::ShiftModifier,
                  ctrl = Qt::ControlModifier;
        QTest::newRow("- folds a heading") << true << true << int(Qt::Key_Minus) << none << false << 256;
        QTest::newRow("+ opens a heading") << true << false << int(Qt::Key_Plus) << none << true << 256;
        QTest::newRow("keypad - folds") << true << true << int(Qt::Key_Minus) << pad << false << 256;
        QTest::newRow("keypad + opens") << true << false << int(Qt::Key_Plus) << pad << true << 256;
        QTest::newRow("* opens") << true << false << int(Qt::Key_Asterisk) << none << true << 256;
        QTest::newRow("shifted + opens") << true << false << int(Qt::Key_Plus) << shift << true << 256;
        QTest::newRow("+ on an open heading") << true << true << int(Qt::Key_Plus) << none << true << 256;
        QTest::newRow("ctrl + on a heading: size")
            << true << true << int(Qt::Key_Plus) << ctrl << true << 512;
        QTest::newRow("ctrl - on a heading: size")
            << true << false << int(Qt::Key_Minus) << ctrl << false << 128;
        QTest::newRow("= on a heading: size") << true << true << int(Qt::Key_Equal) << none << true << 512;
        QTest::newRow("+ on a file: size") << false << true << int(Qt::Key_Plus) << none << true << 512;
        QTest::newRow("keypad - on a file: size")
            << false << true << int(Qt::Key_Minus) << pad << true << 128;
    }
    void PlusAndMinusFoldOnAHeadingAsInTheList()
    {
        QFETCH(bool, onHeading);
        QFETCH(bool, openBefore);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, openAfter);
        QFETCH(int, pixelsAfter);
        TFixture f;
        TShownViews views(f, QSize(700, 500), QSize(900, 700));
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex heading = list.Model()->GroupIndex(0);
        const auto prepare = [&] {
            if (openBefore)
                list.expand(heading);
            else
                list.collapse(heading);
            list.selectionModel()->setCurrentIndex(onHeading ? heading : FileIndex(list, 0, 0),
                                                   QItemSelectionModel::NoUpdate);
        };
        const auto press = [&](QWidget* w) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(mods));
        };
        // The list is the reference for the folding of a heading.
        if (onHeading) {
            prepare();
            press(&list);
            QCOMPARE(list.isExpanded(heading), openAfter);
        }
        view.SetThumbPixels(256);
        prepare();
        QSignalSpy sized(&view, &TThumbsView::ThumbPixelsChanged);
        press(&view);
        QCOMPARE(list.isExpanded(heading), openAfter);
        QCOMPARE(view.ThumbPixels(), pixelsAfter);
        QCOMPARE(sized.count(), pixelsAfter == 256 ? 0 : 1);
        // The cells follow the folding.
        QCOMPARE(view.visualRect(FileIndex(list, 0, 0)).isValid(), openAfter);
    }

    void AFoldersFirstRowShowsItsHeading()
    {
        TFixture f(12);
        TShownViews views(f, QSize(400, 300), QSize(3 * 144 + 20, 260)); // three columns, a row and a half
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        const auto headingShown = [&](int group) {
            const QRect r = view.visualRect(list.Model()->GroupIndex(group));
            return r.top() >= 0 && r.bottom() <= view.viewport()->height();
        };
        QTest::keyClick(&view, Qt::Key_End);
        QVERIFY(!headingShown(0));
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(view.currentIndex(), FileIndex(list, 0, 0));
        QVERIFY(headingShown(0));
        // Up into folder b's first row from below.
        QTest::keyClick(&view, Qt::Key_End);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.currentIndex(), FileIndex(list, 1, 2));
        QVERIFY(headingShown(1));
        const QRect cell = view.visualRect(view.currentIndex());
        QVERIFY(cell.top() >= 0 && cell.bottom() <= view.viewport()->height());
    }

    void OnlyTheVisibleAndAMarginStayDecoded()
    {
        TFixture f(240);
        TShownViews views(f, QSize(400, 300), QSize(3 * 144 + 20, 400));
        TResultsGrid& list = views.List;
        TThumbsView& view = views.View;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        Settle(view);
        // Three columns, about three rows on screen: the screen and a screen above and below at most.
        const int perScreen = 3 * (400 / 160 + 2);
        QVERIFY2(view.DecodedCount() > 0 && view.DecodedCount() <= 3 * perScreen,
                 qPrintable(QString::number(view.DecodedCount())));
        // Far down: the thumbnails at the top are dropped, those shown are made, the visible first.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        QTest::qWait(20);
        const QStringList wanted = view.LastWanted();
        QVERIFY(!wanted.isEmpty());
        const QModelIndex shown = view.indexAt(QPoint(10, 200));
        QVERIFY(shown.isValid());
        QVERIFY(wanted.indexOf(view.FilePath(shown)) >= 0 &&
                wanted.indexOf(view.FilePath(shown)) < perScreen);
        Settle(view);
        QCOMPARE(view.CellKind(shown), TThumbsView::tkImage);
        QVERIFY(view.DecodedCount() <= 3 * perScreen);
        QCOMPARE(view.CellKind(FileIndex(list, 1, 0)), TThumbsView::tkWaiting);
    }

    void SwitchIsRememberedAndTheListKeepsItsFooter()
    {
        TFixture f;
        SetIniFileName(f.Tmp.path() + "/Vosk.Ini");
        QWidget window;
        window.resize(700, 500);
        auto* list = new TResultsGrid(&f.Table, &window);
        list->setGeometry(0, 0, 700, 450);
        QAction action;
        QPushButton button(&window);
        TThumbsHost host;
        host.Window = &window;
        host.List = list;
        host.Dxb_Thumbs = &action;
        host.Nbt_Thumbs = &button;
        host.Idle = [] { return true; };
        int menus = 0, previews = 0;
        host.ContextMenu = [&](const QPoint&) { ++menus; };
        host.DoubleClick = [&] { ++previews; };
        host.CacheRoot = f.Tmp.path() + "/cache";
        TThumbsRun run(host);
        run.LoadChoice();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->ExpandAll();
        QVERIFY(!run.Shown());
        list->setFocus();
        action.trigger();
        QVERIFY(run.Shown());
        QVERIFY(action.isChecked() && button.isChecked());
        QVERIFY(run.View()->hasFocus());
        QVERIFY(list->hasFocus()); // through its focus proxy: the handlers that focus the list still work
        QVERIFY(run.View()->geometry().bottom() < list->Footer()->geometry().top());
        QVERIFY(list->Footer()->isVisible());
        QCOMPARE(IniReadString("GENERAL", KeyThumbsView), "1");
        QTest::mouseDClick(run.View()->viewport(), Qt::LeftButton, {},
                           run.View()->visualRect(FileIndex(*list, 0, 0)).center());
        QCOMPARE(previews, 1);
        // On a file, + changes the size (on a heading it opens the folder).
        QTest::mouseClick(run.View()->viewport(), Qt::LeftButton, {},
                          run.View()->visualRect(FileIndex(*list, 0, 0)).center());
        QTest::keyClick(run.View(), Qt::Key_Plus);
        QCOMPARE(IniReadString("GENERAL", KeyThumbPixels), "256");
        button.click();
        QVERIFY(!run.Shown());
        QVERIFY(!action.isChecked());
        QVERIFY(list->hasFocus());
        QCOMPARE(IniReadString("GENERAL", KeyThumbsView), "0");
        // A new start finds the thumbnails at their size.
        WriteThumbsView(true);
        TThumbsRun again(host);
        again.LoadChoice();
        QVERIFY(again.Shown());
        QCOMPARE(again.View()->ThumbPixels(), 256);
        SetIniFileName({});
    }
};

QTEST_MAIN(TestThumbsView)
#include "tst_thumbsview.moc"
