// Vosk Find: one instance per user; a second start brings the running window back and ends.
#include "AccessNames.h"
#include "FolderReadAhead.h"
#include "Language.h"
#include "MainFind_Frm.h"
#include "MemData.h"
#include "SingleInstance.h"
#include "ViewAccess.h"
#include "WinTools.h"
#include "ZQTools.h"

#include <exception>
#include <memory>
#include <QApplication>

int main(int argc, char* argv[])
{
    KeepLargeBlocksSeparate();
    ReserveHandleRoom(); // before any other thread runs
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vosk Find"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vosk Find"));
    InstallSystemQtTexts();
    InstallAccessibleNames();
    InstallViewAccess();

    TSingleInstance instance;
    if (instance.FindInstance()) return 0;

    try {
        InstallKeyStateTracker();
        auto window = std::make_unique<TFrm_MainFind>();
        QObject::connect(&instance, &TSingleInstance::ShowRequested, window.get(),
                         &TFrm_MainFind::BringToFront);
        window->show();
        const int code = QApplication::exec();
        window.reset();
        return code;
    } catch (...) {
        // Nothing sensible is left to do: end this program at once.
        KillProcessByName(QStringLiteral("VoskFind"));
        return 1;
    }
}
