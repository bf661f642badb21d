// Dxb_PreviewClick with a stand-in window: the guards, the missing-file notice, the question for a file
// that is not an image (and the open action on "Oui"), the preview of an image with the window busy, and
// the way through the list's other images from the preview.
#include "Dlg_Frm.h"
#include "FsPreview_Frm.h"
#include "ImageView.h"
#include "PreviewRun.h"
#include "QtTestTools.h"
#include "TestImages.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace TestImages;

class TstPreviewRun : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    // FWindow is the window given to the preview as its owner; it is shown before use, and its
    // screen's size is what the fitted zoom is checked against.
    QWidget FWindow;
    // FReady and FBusy answer the host's Ready and Busy calls, and SetBusy writes FBusy, so a test
    // can read back the busy state the run set.
    bool FReady = true;
    bool FBusy = false;
    QString FFocused;
    // FExecRuns counts ExecFile calls and FFocusAsked counts FocusedFile calls; the guard test
    // uses the second to show the run stopped before asking which file is focused.
    int FExecRuns = 0;
    int FFocusAsked = 0;
    // The stand-in list: its files in order and the focused one.
    QStringList FList;
    // The index into FList of the focused entry, -1 until a test sets it; the neighbour search
    // starts one step away from it.
    int FListFocus = -1;
    // Built once and shared by every test; init only resets the flags and counters, so FFocused,
    // FList and FListFocus carry over unless a test sets them.
    std::unique_ptr<TPreviewRun> FRun;

    // Names never written here, such as gone.jpg and gone.png, give paths to files that do not
    // exist.
    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    // Writes an 800x600 image, a text file and a 300x500 image; the two sizes let the tests tell
    // from ImageSize which image the preview shows.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(Halves(800, 600).save(Path("photo.png")));
        QVERIFY(WriteBytes(Path("notes.txt"), "some text\n"));
        QVERIFY(Halves(300, 500).save(Path("tall.png")));
        FWindow.resize(400, 300);
        FWindow.show();
        // Every callback captures `this`, so it reads the fields as they are at call time and not
        // as they were when the host was built.
        TPreviewHost host;
        host.Window = &FWindow;
        host.Ready = [this] { return FReady; };
        host.Busy = [this] { return FBusy; };
        host.SetBusy = [this](bool busy) { FBusy = busy; };
        host.FocusedFile = [this] {
            ++FFocusAsked;
            return FFocused;
        };
        host.ExecFile = [this] { ++FExecRuns; };
        // Walks FList from the focused index in steps of `step` and returns the first entry `take`
        // accepts, moving FListFocus onto it; it returns an empty string and leaves the focus
        // alone when it runs off either end. From focus 0 with step 1, notes.txt and gone.png are
        // refused and tall.png at index 3 is taken.
        host.FocusNeighbourFile = [this](int step, const std::function<bool(const QString&)>& take) {
            for (int i = FListFocus + step; i >= 0 && i < FList.size(); i += step)
                if (take(FList[i])) {
                    FListFocus = i;
                    return FList[i];
                }
            return QString();
        };
        FRun = std::make_unique<TPreviewRun>(host, this);
    }

    void init()
    {
        FReady = true;
        FBusy = false;
        FExecRuns = 0;
        FFocusAsked = 0;
    }

    void GuardsDoNothing_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("focused");
        QTest::newRow("not ready") << false << false << "photo.png";
        QTest::newRow("busy") << true << true << "photo.png";
        QTest::newRow("focus on a folder row") << true << false << "";
    }
    void GuardsDoNothing()
    {
        QFETCH(bool, ready);
        QFETCH(bool, busy);
        QFETCH(QString, focused);
        FReady = ready;
        FBusy = busy;
        // An empty row value stays an empty path, which is how the focused folder row is
        // represented.
        FFocused = focused.isEmpty() ? QString() : Path(focused);
        FRun->Dxb_PreviewClick();
        // No dialog may be left open once the call returns.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(FExecRuns, 0);
        QCOMPARE(FBusy, busy);
        // The focused file is asked only when the readiness and busy guards both pass, so the
        // folder-row case may still ask.
        if (!ready || busy) QCOMPARE(FFocusAsked, 0);
    }

    void MissingFileGivesATimedNotice()
    {
        FFocused = Path("gone.jpg");
        int kind = -1;
        QString text;
        // The handler leaves the notice open, so Dxb_PreviewClick can return only after the notice
        // closes by itself.
        WhenModal<TFrm_Dlg>([&](TFrm_Dlg* d) {
            QVERIFY(d);
            kind = d->Kind();
            text = Child<QTextEdit>(d, "Chp_Text")->toPlainText();
            // It closes by itself.
        });
        QElapsedTimer clock;
        clock.start();
        FRun->Dxb_PreviewClick();
        QCOMPARE(kind, int(dkNotice));
        QCOMPARE(text, QString("Ce fichier n'est pas accessible !\nIl a été supprimé ou déplacé..."));
        // The elapsed time between 1.5 and 6 seconds shows that the notice's own timer closed it.
        QVERIFY(clock.elapsed() >= 1500 && clock.elapsed() < 6000);
        QCOMPARE(FExecRuns, 0);
    }

    void NotAnImageAsksToOpen_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Oui opens it") << true;
        QTest::newRow("Non leaves it") << false;
    }
    void NotAnImageAsksToOpen()
    {
        QFETCH(bool, yes);
        FFocused = Path("notes.txt");
        QString text;
        WhenModal<TFrm_Dlg>([&](TFrm_Dlg* d) {
            QVERIFY(d);
            text = Child<QTextEdit>(d, "Chp_Text")->toPlainText();
            // Nbt_1 answers "Oui"; Return on the dialog takes its default button.
            if (yes)
                QTest::mouseClick(Child<QPushButton>(d, "Nbt_1"), Qt::LeftButton);
            else
                QTest::keyClick(d, Qt::Key_Return); // the default button is "Non"
        });
        FRun->Dxb_PreviewClick();
        QCOMPARE(text, TPreviewRun::NotImageQuestion());
        QCOMPARE(FExecRuns, yes ? 1 : 0);
        QVERIFY(!FBusy); // the open action finds the window idle
    }

    void ImageOpensTheFittedPreview()
    {
        FFocused = Path("photo.png");
        bool busyMeanwhile = false;
        double zoom = 0.0;
        QSize image;
        WhenModal<TFrm_FSPreview>([&](TFrm_FSPreview* form) {
            QVERIFY(form);
            busyMeanwhile = FBusy;
            // Waits up to 3 s for the form to finish loading, so the zoom and size it reads belong
            // to the loaded image.
            QVERIFY(QTest::qWaitFor([form] { return !form->Busy(); }, 3000));
            zoom = form->View()->Zoom();
            image = form->View()->ImageSize();
            // The handler must end the preview here; otherwise Dxb_PreviewClick would never
            // return.
            QTest::keyClick(form->View(), Qt::Key_X);
        });
        FRun->Dxb_PreviewClick();
        QVERIFY(busyMeanwhile);
        QVERIFY(!FBusy);
        QCOMPARE(image, QSize(800, 600));
        QCOMPARE(zoom, FitZoomValue({800, 600}, FWindow.screen()->geometry().size(), FitZoomMaximum));
        QCOMPARE(FExecRuns, 0);
    }

    // Right and Left go through the images of the list, passing over a text file and an image that is
    // gone; the list's focus follows; the window stays busy until the preview closes.
    void ArrowsGoThroughTheListsImages()
    {
        // Traced through the neighbour search: Right from 0 reaches tall.png at 3, Right from 3
        // finds only notes.txt and stops, Left from 3 passes gone.png and notes.txt to photo.png
        // at 0, and a second Left finds nothing.
        FList = {Path("photo.png"), Path("notes.txt"), Path("gone.png"), Path("tall.png"), Path("notes.txt")};
        FListFocus = 0;
        FFocused = FList[0];
        QList<QSize> shown;
        QList<int> focus;
        bool busyMeanwhile = false;
        WhenModal<TFrm_FSPreview>([&](TFrm_FSPreview* form) {
            QVERIFY(form);
            QVERIFY(QTest::qWaitFor([form] { return !form->Busy(); }, 3000));
            for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
                QTest::keyClick(form->View(), key);
                shown << form->View()->ImageSize();
                focus << FListFocus;
            }
            busyMeanwhile = FBusy;
            QTest::keyClick(form->View(), Qt::Key_Escape);
        });
        FRun->Dxb_PreviewClick();
        QCOMPARE(shown, QList<QSize>({{300, 500}, {300, 500}, {800, 600}, {800, 600}}));
        QCOMPARE(focus, QList<int>({3, 3, 0, 0}));
        QVERIFY(busyMeanwhile);
        QVERIFY(!FBusy);
        QCOMPARE(FExecRuns, 0);
    }

    void PreviewableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("previewable");
        QTest::newRow("image") << "photo.png" << true;
        QTest::newRow("text") << "notes.txt" << false;
        QTest::newRow("image gone") << "gone.png" << false;
    }
    // Only an image that exists counts as previewable: a text file and a missing image both give
    // false.
    void PreviewableFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, previewable);
        QCOMPARE(TPreviewRun::IsPreviewable(Path(name)), previewable);
    }
};

QTEST_MAIN(TstPreviewRun)
#include "tst_previewrun.moc"
