// Opening files through the desktop's applications, with an application and two content types the test
// installs in its own home: the default application opens a file, a program file is started, a file of a
// type without application leads to the Open-with dialog, which lists the recommended application first
// and starts the chosen one (or a typed program) with the file.
#include "AppFolders.h"
#include "DesktopApps.h"
#include "DlgAnswers.h"
#include "FileOpsRun.h"
#include "OpenWith_Frm.h"
#include "QtTestTools.h"
#include "ResultTable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
const char* TestType = "application/x-vosktest";
const char* AppId = "vosktest-viewer.desktop";
const char* TermId = "vosktest-term.desktop"; // a terminal program, registered for no content type

void Write(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// Waits until `file` holds a line; returns it.
QString WaitForLine(const QString& file)
{
    for (int i = 0; i < 100; ++i) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QString line = QString::fromUtf8(f.readAll()).trimmed();
            if (!line.isEmpty()) return line;
        }
        QTest::qWait(50);
    }
    return {};
}
} // namespace

class TestOpenWith : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir Tmp;
    QString Root, Marker, Doc, Orphan, Icon;

private slots:
    void initTestCase()
    {
        QVERIFY(Tmp.isValid());
        Root = Tmp.path() + "/";
        Marker = Root + "opened.txt";
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY(!data.isEmpty());
        // Two content types of the test: one with an application, one without.
        Write(data + "/mime/packages/vosktest.xml",
              "<?xml version='1.0'?>\n"
              "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
              " <mime-type type='application/x-vosktest'><comment>Vosk test</comment>"
              "<glob pattern='*.vosktest'/></mime-type>\n"
              " <mime-type type='application/x-vosknone'><comment>Vosk none</comment>"
              "<glob pattern='*.vosknone'/></mime-type>\n"
              "</mime-info>\n");
        QCOMPARE(QProcess::execute("update-mime-database", {data + "/mime"}), 0);
        // The application: a script that writes the file it was given to the marker.
        const QString viewer = Root + "viewer.sh";
        Write(viewer, "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + Marker.toUtf8() + "'\n", true);
        // Its icon is a file (the test home has no icon theme).
        Icon = Root + "viewer.png";
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(Icon));
        Write(data + "/applications/" + AppId,
              "[Desktop Entry]\nType=Application\nName=Vosk Test Viewer\nExec=" + viewer.toUtf8() +
                  " %f\nIcon=" + Icon.toUtf8() + "\nMimeType=application/x-vosktest;\n");
        Write(data + "/applications/" + TermId,
              "[Desktop Entry]\nType=Application\nName=Vosk Test Terminal\nExec=" + viewer.toUtf8() +
                  " %f\nTerminal=true\n");
        Write(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
              QByteArray("[Default Applications]\n") + TestType + "=" + AppId + "\n");
        Doc = Root + "docs/report one.vosktest";
        Write(Doc, "text");
        Orphan = Root + "docs/lonely.vosknone";
        Write(Orphan, "text");
        QDir().mkpath(Root + "app");
        BuildAppFolders(Root + "app/");
    }
    void init() { QFile::remove(Marker); }

    void ListsRecommendedFirst()
    {
        QCOMPARE(FileContentType(Doc), QString(TestType));
        const QList<TDesktopApp> apps = ApplicationsForFile(Doc);
        QVERIFY(!apps.isEmpty());
        QCOMPARE(apps.first().Id, QString(AppId));
        QCOMPARE(apps.first().Name, QString("Vosk Test Viewer"));
        QVERIFY(apps.first().Recommended);
        QCOMPARE(apps.first().IconFile, Icon);
        // Recommended ones come first, each application once.
        bool others = false;
        QStringList ids;
        for (const TDesktopApp& app : apps) {
            if (!app.Recommended) others = true;
            QVERIFY(!(others && app.Recommended));
            QVERIFY(!ids.contains(app.Id));
            ids << app.Id;
        }
        // A type without application has none recommended.
        for (const TDesktopApp& app : ApplicationsForFile(Orphan))
            QVERIFY(!app.Recommended || app.Id != AppId);
    }

    void ExecuteOpensWithDefaultApplication()
    {
        QVERIFY(ExecuteFile(Doc));
        QCOMPARE(WaitForLine(Marker), Doc);
        QVERIFY(!ExecuteFile(Root + "docs/missing.vosktest"));
    }

    void ExecuteStartsProgramFile()
    {
        const QString program = Root + "tool/run me.sh";
        Write(program, "#!/bin/sh\npwd > '" + Marker.toUtf8() + "'\n", true);
        QVERIFY(IsProgramFile(program));
        QVERIFY(!IsProgramFile(Doc));
        QVERIFY(ExecuteFile(program));
        QCOMPARE(WaitForLine(Marker), Root + "tool"); // started in its own folder
    }

    void DialogLaunchesChosenApplication()
    {
        QString firstSection, firstApp;
        bool hasIcon = false;
        WhenModal<TFrm_OpenWith>([&](TFrm_OpenWith* dlg) {
            QVERIFY(dlg);
            auto* list = Child<QListWidget>(dlg, "Lbx_Apps");
            firstSection = list->item(0)->text();
            firstApp = list->item(1)->text();
            hasIcon = !list->item(1)->icon().isNull();
            list->setCurrentRow(1);
            Child<QPushButton>(dlg, "Nbt_Ok")->click();
        });
        QVERIFY(AskOpenWith(nullptr, Doc));
        QCOMPARE(firstSection, QString("Applications recommandées"));
        QCOMPARE(firstApp, QString("Vosk Test Viewer"));
        QVERIFY(hasIcon);
        QCOMPARE(WaitForLine(Marker), Doc);
    }

    void DialogLaunchesTypedProgram()
    {
        const QString program = Root + "other.sh";
        Write(program, "#!/bin/sh\nprintf 'other %s\\n' \"$1\" > '" + Marker.toUtf8() + "'\n", true);
        WhenModal<TFrm_OpenWith>([&](TFrm_OpenWith* dlg) {
            QVERIFY(dlg);
            // A failed check below must not leave the dialog open for ever.
            QTimer::singleShot(10000, dlg, &QDialog::reject);
            auto* field = Child<QLineEdit>(dlg, "Chp_Program");
            field->setFocus();
            // The path is pasted whole: typing it would race the path completion's pop-up list for F12.
            field->setText(program);
            QCOMPARE(dlg->ChosenApp(), QString());
            // F12 is a shortcut of the dialog's window: it answers once that window is the active one.
            dlg->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            QTest::keyClick(field, Qt::Key_F12);
        });
        QVERIFY(AskOpenWith(nullptr, Orphan));
        QCOMPARE(WaitForLine(Marker), "other " + Orphan);
    }

    void DialogCancelStartsNothing()
    {
        WhenModal<TFrm_OpenWith>([&](TFrm_OpenWith* dlg) {
            QVERIFY(dlg);
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QVERIFY(!AskOpenWith(nullptr, Doc));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(Marker));
    }

    // A program that cannot start (here a terminal program, with no terminal on the path) is reported
    // with the desktop's reason, in the dialog's message too; nothing runs.
    void FailedLaunchSaysWhy()
    {
        const QByteArray path = qgetenv("PATH");
        QVERIFY(QDir().mkpath(Root + "noterminal"));
        qputenv("PATH", (Root + "noterminal").toUtf8());
        QString why;
        const bool launched = LaunchApplication(TermId, Orphan, &why);
        QStringList notices;
        WhenModal<TFrm_OpenWith>([&](TFrm_OpenWith* dlg) {
            QVERIFY(dlg);
            auto* list = Child<QListWidget>(dlg, "Lbx_Apps");
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->text() == "Vosk Test Terminal") list->setCurrentRow(row);
            const auto collect = CollectNotices(&notices);
            Child<QPushButton>(dlg, "Nbt_Ok")->click();
            dlg->reject();
        });
        const bool started = AskOpenWith(nullptr, Orphan);
        qputenv("PATH", path);
        QVERIFY(!launched);
        QVERIFY2(why.contains("terminal", Qt::CaseInsensitive), qPrintable(why));
        QVERIFY(!started);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().startsWith(
                     "Impossible de démarrer le programme choisi pour \" lonely.vosknone \"."),
                 qPrintable(notices.first()));
        QVERIFY2(notices.first().endsWith(why), qPrintable(notices.first()));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(Marker));
    }

    // The exec command: a file of a type without application opens the Open-with dialog on it; a file of
    // a known type opens directly; a missing file is said to be gone and nothing is started.
    void ExecCommandFallsBackToOpenWith()
    {
        QWidget window;
        auto* table = new TResultTable(&window);
        int focused = 0;
        TFileOpsHost host;
        host.Window = &window;
        host.Memd_F = table;
        host.Grid = new QWidget(&window);
        host.Ready = [] { return true; };
        host.Busy = [] { return false; };
        host.SetBusy = [](bool) {};
        host.RefreshListButtons = [] {};
        host.SelectedCount = [] { return 1; };
        host.SelectedRows = [&] { return QList<int>{focused}; };
        host.FocusedRow = [&] { return focused; };
        host.RemoveRows = [](const QList<int>&) {};
        host.ShowsSearchResult = [] { return true; };
        host.TreeFolder = [] { return QString(); };
        host.StoreDirState = [](const TDirState&) {};
        host.SelectFolder = [](QWidget*, QString&, const QString&, const QString&, int, bool) {
            return false;
        };
        TFileOpsRun run(host);
        QStringList offered;
        run.OpenWithHook = [&](QWidget*, const QString& file) {
            offered << file;
            return false;
        };
        for (const QString& f : {Orphan, Doc, Root + "docs/gone.vosknone"}) {
            const QFileInfo info(f);
            table->AppendFile(info.path() + '/', info.fileName(), 1, QDate(2020, 1, 1), QDate(2020, 1, 1));
        }
        focused = 0;
        run.Dxb_ExecClick();
        focused = 1;
        run.Dbg_FDblClick();
        QStringList notices;
        {
            const auto collect = CollectNotices(&notices);
            focused = 2;
            run.Dxb_ExecClick();
        }
        QCOMPARE(notices,
                 QStringList({"Ce fichier n'est pas accessible !\nIl a été supprimé ou déplacé..."}));
        QCOMPARE(offered, QStringList({Orphan}));
        QCOMPARE(WaitForLine(Marker), Doc);
    }
};

QTEST_MAIN(TestOpenWith)
#include "tst_openwith.moc"
