// The image preview from the main window: a double click on a file row or the "Outils" item opens the
// full-screen preview of an image with the window busy meanwhile; a file that is not an image gets the
// question first; a double click on a folder row does nothing; the arrow keys of the preview go through
// the list's images, the list's focus following.
#include "Dlg_Frm.h"
#include "FsPreview_Frm.h"
#include "ImageView.h"
#include "Language.h"
#include "MainFind_Frm.h"
#include "PreviewRun.h"
#include "QtTestTools.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "TestImages.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

class TstMainFindPreview : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TFrm_MainFind> FWindow;
    QString FData; // the folder of the listed files, ending with "/"

    // The window with one row for `name` (in FData), focused and selected.
    void Start(const QString& name)
    {
        FWindow = std::make_unique<TFrm_MainFind>(nullptr, FDir->path() + "/VoskFind/");
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        QTRY_VERIFY(FWindow->Idle());
        FWindow->Memd_F->AppendFile(FData, name, 1.0, QDate(2024, 1, 2), QDate(2024, 1, 2));
        FWindow->Dbg_F->FocusFirstFileRow();
        QVERIFY(FWindow->Dbg_F->FocusedTableRow() == 0);
    }

    void DoubleClick(const QModelIndex& index)
    {
        QWidget* viewport = FWindow->Dbg_F->viewport();
        const QPoint at = FWindow->Dbg_F->visualRect(index).center();
        // A first click, then the second press arriving as a double click, as the window system sends them.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        QDir().mkpath(FDir->path() + "/VoskFind/Datas");
        QDir().mkpath(FDir->path() + "/VoskFind/Help");
        FData = FDir->path() + "/data/";
        QDir().mkpath(FData);
        InterfaceLanguage = QStringLiteral("NTV");
        QVERIFY(TestImages::Halves(300, 200).save(FData + "photo.png"));
        QVERIFY(TestImages::WriteBytes(FData + "notes.txt", "text\n"));
    }
    void cleanup()
    {
        FWindow.reset();
        FDir.reset();
    }

    void ImageRowOpensThePreview_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("double click") << "double click";
        QTest::newRow("Outils item") << "Dxb_Preview";
        QTest::newRow("right-click item") << "Dxb_Preview2";
    }
    void ImageRowOpensThePreview()
    {
        QFETCH(QString, way);
        Start("photo.png");
        QSize shown;
        bool busy = false;
        WhenModal<TFrm_FSPreview>([&](TFrm_FSPreview* form) {
            QVERIFY(form);
            busy = FWindow->Busy;
            QVERIFY(QTest::qWaitFor([form] { return !form->Busy(); }, 3000));
            shown = form->View()->ImageSize();
            QTest::keyClick(form->View(), Qt::Key_Q);
        });
        if (way == "double click") {
            DoubleClick(FWindow->Dbg_F->currentIndex());
        } else {
            auto* item = FWindow->findChild<QAction*>(way);
            QVERIFY(item);
            item->trigger();
        }
        QTRY_COMPARE(shown, QSize(300, 200));
        QVERIFY(busy);
        QTRY_VERIFY(FWindow->Idle());
    }

    void TextRowAsksFirst()
    {
        Start("notes.txt");
        QString asked;
        WhenModal<TFrm_Dlg>([&](TFrm_Dlg* d) {
            QVERIFY(d);
            asked = Child<QTextEdit>(d, "Chp_Text")->toPlainText();
            QTest::keyClick(d, Qt::Key_Escape); // "Non"
        });
        DoubleClick(FWindow->Dbg_F->currentIndex());
        QTRY_COMPARE(asked, TPreviewRun::NotImageQuestion());
        QTRY_VERIFY(FWindow->Idle());
    }

    // Down the list across folders, a folded one included, passing over the text file; the list's focus
    // and selection follow the image shown.
    void PreviewArrowsMoveTheListsFocus()
    {
        Start("photo.png");
        const QString other = FDir->path() + "/other/";
        QDir().mkpath(other);
        QVERIFY(TestImages::Halves(120, 90).save(other + "b.png"));
        FWindow->Memd_F->AppendFile(FData, u"notes.txt", 1.0, QDate(2024, 1, 2), QDate(2024, 1, 2));
        FWindow->Memd_F->AppendFile(other, u"b.png", 1.0, QDate(2024, 1, 2), QDate(2024, 1, 2));
        TResultsGrid* grid = FWindow->Dbg_F;
        grid->FocusFirstFileRow();
        const QModelIndex otherFolder = grid->model()->index(1, 0);
        QVERIFY(grid->IsGroupRow(otherFolder));
        grid->collapse(otherFolder);
        QCOMPARE(FWindow->Memd_F->FullName(grid->FocusedTableRow()), FData + "photo.png");
        QList<QSize> shown;
        QList<int> focused;
        QList<int> selected;
        WhenModal<TFrm_FSPreview>([&](TFrm_FSPreview* form) {
            QVERIFY(form);
            QVERIFY(QTest::qWaitFor([form] { return !form->Busy(); }, 3000));
            for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Left}) {
                QTest::keyClick(form->View(), key);
                shown << form->View()->ImageSize();
                focused << grid->FocusedTableRow();
                selected << grid->SelectedCount();
            }
            QTest::keyClick(form->View(), Qt::Key_Escape);
        });
        FWindow->findChild<QAction*>("Dxb_Preview")->trigger();
        QCOMPARE(shown, QList<QSize>({{120, 90}, {120, 90}, {300, 200}}));
        QCOMPARE(focused, QList<int>({2, 2, 0}));
        QCOMPARE(selected, QList<int>({1, 1, 1}));
        QVERIFY(grid->isExpanded(otherFolder));
        QTRY_VERIFY(FWindow->Idle());
        QCOMPARE(grid->SelectedTableRows(), QList<int>({0}));
    }

    void FolderRowDoesNothing()
    {
        Start("photo.png");
        const QModelIndex folder = FWindow->Dbg_F->model()->index(0, 0);
        QVERIFY(FWindow->Dbg_F->IsGroupRow(folder));
        FWindow->Dbg_F->setCurrentIndex(folder);
        DoubleClick(folder);
        QTest::qWait(300);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(TstMainFindPreview)
#include "tst_mainfind_preview.moc"
