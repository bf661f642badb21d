// Every window of the program at its minimum size, in French and in English: no label, button, check or
// radio box, or group box title is cut, and no number loses a digit.
#include "AppFolders.h"
#include "CreaDos_Frm.h"
#include "Dlg_Frm.h"
#include "ExFind_Frm.h"
#include "FsPreview_Frm.h"
#include "HistoDirs_Frm.h"
#include "ImageView.h"
#include "Language.h"
#include "MainFind_Frm.h"
#include "New_Frm.h"
#include "OpenWith_Frm.h"
#include "QueFaire_Frm.h"
#include "Rename_Frm.h"
#include "SelDate_Frm.h"
#include "SelDir_Frm.h"
#include "TextFit.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
using TMaker = std::function<QWidget*(QWidget* owner)>;

// A row of the data table: its name becomes part of the row's label, and its maker builds the
// window with the main window as owner and hands it back to the test, which deletes it.
struct TWindowCase
{
    const char* Name;
    TMaker Make;
};

// The image that initTestCase saves in the data folder; the windows that open or show a file are
// given this one.
QString Probe()
{
    return DatasDir + QStringLiteral("probe.png");
}

// A file name of the length cameras and downloads give.
QString LongName()
{
    // Over a hundred characters, so every window that shows this name is checked for cut text with
    // it; initTestCase saves the probe image under this name too, so the file really exists.
    return DocumentsDir +
           QStringLiteral("Vacances en Bretagne - juillet 2023 - plage de Pen Hir au coucher du "
                          "soleil avec toute la famille (version retouchée) 0042.jpg");
}

// Built once and kept; a data row holds only the index into this vector, so _data and the test
// function must see the same order.
const std::vector<TWindowCase>& Windows()
{
    static const std::vector<TWindowCase> windows = {
        {"date dialog, creation",
         [](QWidget* owner) {
             auto* d = new TFrm_SelDate(owner);
             d->SetKind(0);
             return d;
         }},
        {"date dialog, modification",
         [](QWidget* owner) {
             auto* d = new TFrm_SelDate(owner);
             d->SetKind(1);
             return d;
         }},
        {"question",
         [](QWidget* owner) {
             auto* d = new TFrm_Dlg(owner);
             d->SetupDialog(QStringLiteral("Voulez-vous continuer ?"), QString(), dkQuestion, 1, -1, 0, 0);
             d->SetupBand();
             return d;
         }},
        {"notice",
         [](QWidget* owner) {
             auto* d = new TFrm_Dlg(owner);
             // Eight digits: a label too narrow for the count would drop a digit and be reported.
             d->SetupDialog(QStringLiteral("12345678 fichiers"), QString(), dkNotice, 0, -1, 0, 0);
             d->SetupNoticeBand(true);
             return d;
         }},
        {"notice closing by itself",
         [](QWidget* owner) {
             auto* d = new TFrm_Dlg(owner);
             d->SetupDialog(QStringLiteral("..."), QString(), dkNotice, -1, 600, 0, 0);
             d->SetupNoticeBand(false);
             return d;
         }},
        {"progress",
         [](QWidget* owner) {
             auto* d = new TFrm_Dlg(owner);
             d->SetupDialog(QStringLiteral("Travail en cours...\nESC pour abandonner"), QString(), dkProgress,
                            0, -1, 0, 0);
             return d;
         }},
        {"new folder",
         [](QWidget* owner) {
             auto* d = new TFrm_CreaDos(owner);
             d->SetBase(DocumentsDir);
             return d;
         }},
        {"saved lists",
         [](QWidget* owner) {
             auto* d = new TFrm_ExFind(owner);
             d->FormCreate(FindDir);
             return d;
         }},
        {"folder history",
         [](QWidget* owner) {
             auto* d = new TFrm_HistoDirs(owner);
             d->SetFolders({DocumentsDir, PicturesDir});
             return d;
         }},
        {"name",
         [](QWidget* owner) {
             auto* d = new TFrm_New(owner);
             d->SetName(QString(), true);
             return d;
         }},
        {"destination chooser",
         [](QWidget* owner) {
             auto* d = new TFrm_seldir(owner);
             d->Setup(QStringLiteral("VOSKFINDGES"), DocumentsDir, true);
             // Starts the listing of folders; the test then waits for Pan_Start to hide before it
             // measures.
             d->StartTimer();
             return d;
         }},
        {"open with",
         [](QWidget* owner) {
             auto* d = new TFrm_OpenWith(owner);
             d->SetFile(Probe());
             return d;
         }},
        {"conflict",
         [](QWidget* owner) {
             auto* d = new TFrm_QueFaire(owner);
             d->SetFileName(Probe());
             d->SetChoice(3);
             d->FitToText();
             return d;
         }},
        {"conflict, long name",
         [](QWidget* owner) {
             auto* d = new TFrm_QueFaire(owner);
             d->SetFileName(LongName());
             d->SetChoice(3);
             // The size is fitted after the long name is set, so the measure sees the name as it
             // is shown.
             d->FitToText(); // as the question is shown
             return d;
         }},
        {"open with, long name",
         [](QWidget* owner) {
             auto* d = new TFrm_OpenWith(owner);
             d->SetFile(LongName());
             return d;
         }},
        {"rename, one file with a long name",
         [](QWidget* owner) {
             auto* d = new TFrm_Rename(owner);
             d->Setup(LongName());
             return d;
         }},
        {"rename, several files",
         [](QWidget* owner) {
             auto* d = new TFrm_Rename(owner);
             d->Setup(QString());
             return d;
         }},
        {"rename, one file",
         [](QWidget* owner) {
             auto* d = new TFrm_Rename(owner);
             d->Setup(Probe());
             return d;
         }},
        {"preview",
         [](QWidget* owner) {
             // Static, so the image still exists after the maker returns, while the preview is
             // open.
             static TImageView image;
             LoadImage(&image, Probe(), true);
             auto* d = new TFrm_FSPreview(owner);
             d->Prepare(image, pmFit);
             return d;
         }},
    };
    return windows;
}
} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    // The program's folder inside FDir, ending with a slash, filled in once by initTestCase.
    QString FApp;

private slots:
    // Lays out the Datas and Find folders, points the program's folders there, saves a 40x30 image
    // under both names and copies the two language files from the build folder so SwitchLanguage
    // can load them.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FApp = FDir.path() + QStringLiteral("/VoskFind/");
        QDir().mkpath(FApp + QStringLiteral("Datas"));
        QDir().mkpath(FApp + QStringLiteral("Find"));
        BuildAppFolders(FApp);
        QImage probe(40, 30, QImage::Format_RGB32);
        probe.fill(Qt::darkCyan);
        QVERIFY(probe.save(Probe()));
        QVERIFY(probe.save(LongName()));
        for (const char* file : {"VoskFind.Eng.lng", "VoskFind.ntv.lng"})
            QVERIFY(QFile::copy(QStringLiteral(VOSK_BUILD_APP_DIR) + QLatin1String(file),
                                FApp + QLatin1String(file)));
    }
    // Switches back to NTV after each row, so the next row does not depend on the language the
    // previous one left behind.
    void cleanup()
    {
        SwitchLanguage(QStringLiteral("NTV"));
        InterfaceLanguage = QStringLiteral("NTV");
    }

    // For each language, one row for the main window and one for each of the 19 windows: 2 × (1 +
    // 19) = 40 rows.
    void EveryTextFitsAtTheMinimumSize_data()
    {
        QTest::addColumn<int>("window"); // index in Windows(), -1: the main window
        QTest::addColumn<QString>("language");
        for (const char* language : {"NTV", "ENG"}) {
            QTest::addRow("main window, %s", language) << -1 << QString::fromLatin1(language);
            for (size_t i = 0; i < Windows().size(); ++i)
                QTest::addRow("%s, %s", Windows()[i].Name, language)
                    << int(i) << QString::fromLatin1(language);
        }
    }
    void EveryTextFitsAtTheMinimumSize()
    {
        QFETCH(int, window);
        QFETCH(QString, language);
        // A new main window for each row; it is the owner of the dialog under test and is tested
        // itself when the index is -1.
        auto owner = std::make_unique<TFrm_MainFind>(nullptr, FApp);
        InitTranslator(FApp);
        QVERIFY(SwitchLanguage(language));
        InterfaceLanguage = language;
        // Lets the events of the language switch be handled before any window is shown.
        QApplication::processEvents();
        // Declared after the owner, so the dialog is destroyed before the main window that owns
        // it.
        std::unique_ptr<QWidget> made;
        QWidget* w = owner.get();
        if (window >= 0) {
            made.reset(Windows()[size_t(window)].Make(owner.get()));
            w = made.get();
        }
        w->show();
        // Texts are measured only once the window is on screen and its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The preview loads its image while it is busy; measuring earlier could see a panel
        // without its content.
        if (auto* preview = qobject_cast<TFrm_FSPreview*>(w))
            QVERIFY(QTest::qWaitFor([preview] { return !preview->Busy(); }, 5000));
        // As small as the window lets itself be made; the preview covers the screen, its panel sized to
        // its content.
        if (!qobject_cast<TFrm_FSPreview*>(w)) w->resize(1, 1);
        // The folder chooser shows its tree once the folders are listed.
        if (auto* start = w->findChild<QWidget*>(QStringLiteral("Pan_Start"));
            start && qobject_cast<TFrm_seldir*>(w))
            QTRY_VERIFY(!start->isVisible());
        // The resize and the layout it triggers are settled before the texts are checked.
        QApplication::processEvents();
        QTest::qWait(30);
        // One line for each cut text; the message starts with the size reached, such as "at
        // 320x200:", because resize(1, 1) stops at the window's minimum.
        const QStringList clipped = ClippedTexts(w);
        QVERIFY2(
            clipped.isEmpty(),
            qPrintable(QStringLiteral("at %1x%2:\n").arg(w->width()).arg(w->height()) + clipped.join(u'\n')));
    }
};

// A full application, since the windows are shown and measured on screen.
QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
