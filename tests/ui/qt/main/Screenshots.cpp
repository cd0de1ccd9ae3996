// Renders the main window's log and the selection dialog to PNG files, for a
// look at them without a display: zrml_screenshots <folder>.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "ui/qt/main/uMainRML.h"
#include "ui/qt/reqmods/uReqModList.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    zrml::ui::TfrmReqMods dialog;
    for (const char* name : {"A-4E-C", "Hercules", "SA342 Gazelle"})
        dialog.model().add(name);
    dialog.show(); // as a run first shows it: nothing checked, "Remove Selected" disabled

    zrml::ui::TfrmMainRML window(&dialog);
    for (const char* line :
         {"7-Zip found: \"/usr/bin/7zz\" :)", "", "Program   : zorvelt-rml " ZRML_PROJECT_VERSION,
          "User      : pilot@hangar", "Mission   : Caucasus Strike.miz", "Size      : 1,234,567 bytes", "",
          "RML entry : A-4E-C (line 1042)", "RML entry : Hercules (line 1043)"})
        window.addLogLine(line);
    window.presenter().setStatusText("Processing 'Caucasus Strike.miz' ... done");
    window.show();

    QTimer::singleShot(100, [&] {
        const bool ok = dialog.grab().save(folder + QStringLiteral("/reqmods.png")) &&
                        window.grab().save(folder + QStringLiteral("/main-log.png"));
        if (!ok)
            std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(folder));
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
