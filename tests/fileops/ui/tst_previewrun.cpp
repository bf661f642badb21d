// Dxb_PreviewClick with a stand-in window: the guards, the missing-file notice, the question for a file
// that is not an image (and the open action on "Oui"), the preview of an image with the window busy.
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
    QWidget FWindow;
    bool FReady = true;
    bool FBusy = false;
    QString FFocused;
    int FExecRuns = 0;
    int FFocusAsked = 0;
    std::unique_ptr<TPreviewRun> FRun;

    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(Halves(800, 600).save(Path("photo.png")));
        QVERIFY(WriteBytes(Path("notes.txt"), "some text\n"));
        FWindow.resize(400, 300);
        FWindow.show();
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
        FFocused = focused.isEmpty() ? QString() : Path(focused);
        FRun->Dxb_PreviewClick();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(FExecRuns, 0);
        QCOMPARE(FBusy, busy);
        if (!ready || busy) QCOMPARE(FFocusAsked, 0);
    }

    void MissingFileGivesATimedNotice()
    {
        FFocused = Path("gone.jpg");
        int kind = -1;
        QString text;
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
            QVERIFY(QTest::qWaitFor([form] { return !form->Busy(); }, 3000));
            zoom = form->View()->Zoom();
            image = form->View()->ImageSize();
            QTest::keyClick(form->View(), Qt::Key_X);
        });
        FRun->Dxb_PreviewClick();
        QVERIFY(busyMeanwhile);
        QVERIFY(!FBusy);
        QCOMPARE(image, QSize(800, 600));
        QCOMPARE(zoom, FitZoomValue({800, 600}, FWindow.screen()->geometry().size(), FitZoomMaximum));
        QCOMPARE(FExecRuns, 0);
    }
};

QTEST_MAIN(TstPreviewRun)
#include "tst_previewrun.moc"
