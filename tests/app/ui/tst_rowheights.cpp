// Rows of every list and tree of the program are as tall as their font's real line: in a large font
// with long descenders the bottoms of g, j, p, y and the underscores stay inside the row.
#include "AppFolders.h"
#include "CritWidgets.h"
#include "DirTree.h"
#include "ExFind_Frm.h"
#include "HistoDirs_Frm.h"
#include "OpenWith_Frm.h"
#include "Rename_Frm.h"
#include "ResultList.h"
#include "ResultTable.h"
#include "SelDir_Frm.h"
#include "TestFiles.h"
#include "ToolsImg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// A face with long descenders, large: a row height fixed for a small font, or estimated without the
// descent, falls short of it.
QFont LargeFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif")});
    f.setPixelSize(30);
    return f;
}

struct TViewCase
{
    const char* Name;
    const char* View; // object name of the list or tree
    std::function<QWidget*()> Make;
};
} // namespace

class TestRowHeights : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<TImgTools> FTools;
    std::vector<TViewCase> FCases;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        const QString app = FDir.path() + QStringLiteral("/VoskFind/");
        QDir().mkpath(app + QStringLiteral("Datas"));
        QDir().mkpath(app + QStringLiteral("Find"));
        BuildAppFolders(app);
        // A saved list for the browser, a prefix for the rename window.
        TResultTable t;
        t.AppendFile(QStringLiteral("/tmp/"), QStringLiteral("page_jpg.txt"), 1, QDate(2024, 1, 2),
                     QDate(2024, 1, 3));
        QVERIFY(SaveResultList(t, FindDir + QStringLiteral("gypsy_jog.Txf")).Ok);
        QVERIFY(WriteAll(DatasDir + QStringLiteral("Prefix.txt"), "Pref;Idx\r\nplage_gpj;3\r\n"));
        FTools = std::make_unique<TImgTools>(DatasDir, QString());
        // An application for text files, for the Open-with list.
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        QDir().mkpath(data + QStringLiteral("/applications"));
        QVERIFY(WriteAll(data + QStringLiteral("/applications/vosk-rows.desktop"),
                         "[Desktop Entry]\nType=Application\nName=Typography jpg_q\nExec=/bin/true %f\n"
                         "MimeType=text/plain;\n"));
        const QString text = DocumentsDir + QStringLiteral("query.txt");
        QVERIFY(WriteAll(text, "text"));

        FCases = {
            {"folder tree", "FolderTree",
             [] {
                 auto* tree = new TDirTree;
                 tree->setObjectName(QStringLiteral("FolderTree"));
                 return tree;
             }},
            {"destination chooser", "Dir_T",
             [] {
                 auto* d = new TFrm_seldir;
                 d->Setup(QStringLiteral("VOSKFINDGES"), DocumentsDir, true);
                 return d;
             }},
            {"folder history", "Lbx_Dir",
             [] {
                 auto* d = new TFrm_HistoDirs;
                 d->SetFolders({QStringLiteral("/gypsy/jog_py"), DocumentsDir});
                 return d;
             }},
            {"saved lists", "Dbg_Ex",
             [] {
                 auto* d = new TFrm_ExFind;
                 d->FormCreate(FindDir);
                 return d;
             }},
            {"rename prefixes", "Dbg_1",
             [] {
                 auto* d = new TFrm_Rename;
                 d->Setup(QString());
                 return d;
             }},
            {"mask history", "",
             [] {
                 auto* combo = new TMaskCombo;
                 combo->SetItems({QStringLiteral("*_jpg.gpj"), QStringLiteral("page_y*")});
                 return combo;
             }},
            {"open with", "Lbx_Apps",
             [text] {
                 auto* d = new TFrm_OpenWith;
                 d->SetFile(text);
                 return d;
             }},
        };
    }
    void cleanupTestCase() { FTools.reset(); }

    // The font is given after the view is built and filled: its rows follow the change.
    void RowsHoldTheFontsLine_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < FCases.size(); ++i)
            QTest::addRow("%s", FCases[i].Name) << int(i);
    }
    void RowsHoldTheFontsLine()
    {
        QFETCH(int, index);
        const TViewCase& c = FCases[size_t(index)];
        std::unique_ptr<QWidget> window(c.Make());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QAbstractItemView* view = nullptr;
        if (auto* combo = qobject_cast<QComboBox*>(window.get())) {
            // The history drops down in the combo box's font.
            combo->setFont(LargeFont());
            combo->showPopup();
            view = combo->view();
        } else {
            view = qobject_cast<QAbstractItemView*>(window->objectName() == QLatin1String(c.View)
                                                        ? window.get()
                                                        : window->findChild<QWidget*>(QLatin1String(c.View)));
            QVERIFY(view);
            view->setFont(LargeFont());
        }
        QVERIFY(view);
        QTRY_VERIFY(view->model() && view->model()->rowCount() > 0);
        QApplication::processEvents();
        const QModelIndex first = view->model()->index(0, 0);
        QFont font = LargeFont();
        if (const QVariant own = first.data(Qt::FontRole); own.canConvert<QFont>())
            font = qvariant_cast<QFont>(own).resolve(font);
        const QFontMetrics metrics(font);
        const int height = view->visualRect(first).height();
        QVERIFY2(height >= metrics.lineSpacing(), qPrintable(QStringLiteral("row %1 px, line %2 px (%3 + %4)")
                                                                 .arg(height)
                                                                 .arg(metrics.lineSpacing())
                                                                 .arg(metrics.ascent())
                                                                 .arg(metrics.descent())));
    }
};

QTEST_MAIN(TestRowHeights)
#include "tst_rowheights.moc"
