// The name-conflict dialog: the message, the size and date of both files, the focus on the incoming
// choice, each answer with and without "apply to all", abandoning, the hints in the status panel.
#include "DateText.h"
#include "QtTestTools.h"
#include "QueFaire_Frm.h"
#include "TestImages.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

class TestQueFaire : public QObject
{
    Q_OBJECT

private slots:
    void FocusOnIncomingChoice_data()
    {
        QTest::addColumn<int>("incoming");
        QTest::addColumn<QString>("button");
        QTest::newRow("1 skip") << 1 << "Nbt_Sauter";
        QTest::newRow("2 replace") << 2 << "Nbt_Replace";
        QTest::newRow("3 copy") << 3 << "Nbt_Rename";
        QTest::newRow("0 other") << 0 << "Nbt_Rename";
    }
    // Enter answers with the incoming choice; the message names the file without its folder.
    void FocusOnIncomingChoice()
    {
        QFETCH(int, incoming);
        QFETCH(QString, button);
        QString focused, message, status;
        WhenModal<TFrm_QueFaire>([&](TFrm_QueFaire* dlg) {
            QVERIFY(dlg);
            QTRY_VERIFY(QApplication::focusWidget());
            focused = QApplication::focusWidget()->objectName();
            message = Child<QLabel>(dlg, "Lab_Mess")->text();
            status = Child<QStatusBar>(dlg, "Stb_1")->currentMessage();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        int choice = incoming;
        QVERIFY(AskConflict(nullptr, "/d/A/photo.jpg", "/d/B/photo.jpg", choice));
        QCOMPARE(focused, button);
        QCOMPARE(message,
                 QString("Le fichier \" photo.jpg \" \nexiste déjà dans le dossier de destination..."));
        QCOMPARE(status, QString("  Confirmation..."));
        QCOMPARE(choice, incoming == 1 || incoming == 2 ? incoming : 3);
    }

    // Both files are described: size in kilobytes written the program's way, modification date and time
    // in the short patterns; a file that cannot be read leaves its line blank.
    void ShowsTheFactsOfBothFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString incoming = dir.filePath("new/photo.jpg");
        const QString existing = dir.filePath("old/photo.jpg");
        QVERIFY(QDir().mkpath(dir.filePath("new")) && QDir().mkpath(dir.filePath("old")));
        QVERIFY(TestImages::WriteBytes(incoming, QByteArray(1264485, 'n'))); // 1 234.85 Ko
        QVERIFY(TestImages::WriteBytes(existing, QByteArray(512, 'o')));     // 0.50 Ko
        const auto stamp = [](const QString& file, const QDateTime& when) {
            QFile f(file);
            return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
        };
        QVERIFY(stamp(incoming, QDateTime(QDate(2026, 3, 9), QTime(8, 5))));
        QVERIFY(stamp(existing, QDateTime(QDate(2019, 12, 24), QTime(23, 59))));
        // Patterns of their own, whatever the locale the test runs under.
        const TFormatSettings saved = FormatSettings();
        const auto restore = qScopeGuard([saved] { SetFormatSettings(saved); });
        TFormatSettings fs;
        fs.ShortDateFormat = "dd/mm/yyyy";
        fs.ShortTimeFormat = "hh:nn";
        SetFormatSettings(fs);
        QStringList texts;
        WhenModal<TFrm_QueFaire>([&](TFrm_QueFaire* dlg) {
            QVERIFY(dlg);
            for (const char* name : {"Lab_Existing", "Lab_ExistingSize", "Lab_ExistingDate", "Lab_Incoming",
                                     "Lab_IncomingSize", "Lab_IncomingDate"}) {
                auto* label = Child<QLabel>(dlg, name);
                QVERIFY(label && label->isVisible());
                texts << label->text();
            }
            Child<QPushButton>(dlg, "Nbt_Sauter")->click();
        });
        int choice = 3;
        QVERIFY(AskConflict(nullptr, incoming, existing, choice));
        QCOMPARE(texts, QStringList({"Fichier existant :", "0.50 Ko", "modifié le 24/12/2019 23:59",
                                     "Nouveau fichier :", "1 234.85 Ko", "modifié le 09/03/2026 08:05"}));
        QCOMPARE(choice, 1);

        // The file in place vanished meanwhile: its facts are blank, the other's stay.
        TFrm_QueFaire dlg;
        dlg.SetFiles(incoming, dir.filePath("old/gone.jpg"));
        QCOMPARE(Child<QLabel>(&dlg, "Lab_ExistingSize")->text(), QString());
        QCOMPARE(Child<QLabel>(&dlg, "Lab_ExistingDate")->text(), QString());
        QCOMPARE(Child<QLabel>(&dlg, "Lab_IncomingSize")->text(), QString("1 234.85 Ko"));
    }

    void Answers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("expected");
        QTest::newRow("skip") << "Nbt_Sauter" << false << 1;
        QTest::newRow("replace") << "Nbt_Replace" << false << 2;
        QTest::newRow("copy") << "Nbt_Rename" << false << 3;
        QTest::newRow("replace for all") << "Nbt_Replace" << true << 12;
        QTest::newRow("skip for all") << "Nbt_Sauter" << true << 11;
    }
    void Answers()
    {
        QFETCH(QString, button);
        QFETCH(bool, all);
        QFETCH(int, expected);
        WhenModal<TFrm_QueFaire>([&](TFrm_QueFaire* dlg) {
            QVERIFY(dlg);
            if (all) QTest::mouseClick(Child<QCheckBox>(dlg, "Chp_Tous"), Qt::LeftButton);
            Child<QPushButton>(dlg, button.toLatin1().constData())->click();
        });
        int choice = 3;
        QVERIFY(AskConflict(nullptr, "/tmp/x.txt", "/tmp/y/x.txt", choice, "Ma question"));
        QCOMPARE(choice, expected);
    }

    // ESC, "Abandonner" and closing the window leave the choice as it came in.
    void AbandonLeavesChoice_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("ESC") << 0;
        QTest::newRow("Abandonner") << 1;
        QTest::newRow("close") << 2;
    }
    void AbandonLeavesChoice()
    {
        QFETCH(int, how);
        QString caption;
        WhenModal<TFrm_QueFaire>([&](TFrm_QueFaire* dlg) {
            QVERIFY(dlg);
            caption = dlg->windowTitle();
            QTest::mouseClick(Child<QCheckBox>(dlg, "Chp_Tous"), Qt::LeftButton);
            if (how == 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            if (how == 1) Child<QPushButton>(dlg, "Nbt_Cancel")->click();
            if (how == 2) dlg->close();
        });
        int choice = 2;
        QVERIFY(!AskConflict(nullptr, "/tmp/x.txt", "/tmp/y/x.txt", choice, "Autre titre"));
        QCOMPARE(choice, 2);
        QCOMPARE(caption, QString("Autre titre"));
    }

    // Hovering a control shows its hint in the status panel; leaving it shows the caption again.
    void HintsInStatusPanel()
    {
        TFrm_QueFaire dlg;
        dlg.SetFileName("/a/b.txt");
        dlg.show();
        auto* bar = Child<QStatusBar>(&dlg, "Stb_1");
        QStatusTipEvent tip(Child<QPushButton>(&dlg, "Nbt_Replace")->statusTip());
        QCoreApplication::sendEvent(Child<QPushButton>(&dlg, "Nbt_Replace"), &tip);
        QCOMPARE(bar->currentMessage(),
                 QString("Mettre le fichier existant à la corbeille et le remplacer par le nouveau fichier"));
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(&dlg, &none);
        QCOMPARE(bar->currentMessage(), dlg.windowTitle());
        QVERIFY(!Child<QCheckBox>(&dlg, "Chp_Tous")->toolTip().isEmpty());
    }

    // The copy choice names the copy as it will be written: the suffix before the extension, whose case
    // follows the settings.
    void CopyHintNamesTheCopyMade()
    {
        TFrm_QueFaire dlg;
        dlg.SetFileName("/photos/IMG_0002.JPG");
        const QString hint = Child<QPushButton>(&dlg, "Nbt_Rename")->statusTip();
        QVERIFY2(hint.contains(QString("\" IMG_0002 - Copie.jpg \"")), qPrintable(hint));
        QVERIFY(!hint.contains(QString("Copie de")));
        QVERIFY(TFrm_QueFaire::CopyHint("notes").contains(QString("\" notes - Copie \"")));
        // A long name is cut short before the suffix, which stays whole.
        const QString longHint = TFrm_QueFaire::CopyHint(QString(60, u'v') + ".JPG");
        QVERIFY2(longHint.contains(QString(23, u'v') + QChar(0x2026) + " - Copie.jpg \""), qPrintable(longHint));
    }
};

QTEST_MAIN(TestQueFaire)
#include "tst_quefaire.moc"
